/*
 * Turns a link into a request in steps: the scheme is checked, the verb is taken from the link,
 * and the query is split once into decoded items that the selector, the flags and the variables
 * all read. A run needs a usable selector, otherwise no request results. Key names are matched in
 * lower case, while variable names keep the case the link gives them.
 */
#include "app/ExternalRunRequest.h"

#include "core/model/CommandItem.h"

#include <QUrl>

namespace {

// Splits the still-encoded query itself: decoding first would let an escaped "&" or "=" cut an item, and
// the grammar needs to tell "key" from "key=", which a decoded query loses. A plus sign stays a plus sign.
QList<ExternalRunRequest::QueryItem> queryItems(const QUrl &url) {
    QList<ExternalRunRequest::QueryItem> items;
    if (!url.hasQuery())
        return items;
    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    // Splitting an empty array still yields one empty piece, which would become an item with an
    // empty name.
    if (query.isEmpty())
        return items;
    for (const QByteArray &item : query.split('&')) {
        // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = item.indexOf('=');
        if (equals < 0) {
            items.append({QUrl::fromPercentEncoding(item), std::nullopt});
        } else {
            items.append({QUrl::fromPercentEncoding(item.left(equals)),
                          QUrl::fromPercentEncoding(item.mid(equals + 1))});
        }
    }
    return items;
}

// The host wins; the path is read only when there is none, as in "zorvane:run", where the first
// non-empty segment is the verb.
QString verbOf(const QUrl &url) {
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        return host.toLower();
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.first().toLower();
}

std::optional<ExternalRunRequest::Selector> selectorOf(const QList<ExternalRunRequest::QueryItem> &items) {
    // An id that does not parse falls through to the name, so a link that carries both can still
    // select a command.
    if (const auto idText = ExternalRunRequest::queryValue(QStringLiteral("id"), items)) {
        if (const auto id = uuidFromText(*idText))
            return ExternalRunRequest::Id{*id};
    }
    const auto nameText = ExternalRunRequest::queryValue(QStringLiteral("name"), items);
    if (!nameText)
        return std::nullopt;
    // The value is already decoded here, so an escaped slash separates names too. "Tools / Build/"
    // gives "Tools" and "Build"; a value of only slashes and blanks selects nothing.
    QStringList names;
    for (const QString &piece : nameText->split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    if (names.isEmpty())
        return std::nullopt;
    return ExternalRunRequest::NamePath{names};
}

QHash<QString, QString> variablesOf(const QList<ExternalRunRequest::QueryItem> &items) {
    QHash<QString, QString> variables;
    // When a name is repeated the last non-empty value wins, unlike queryValue, which stops at the
    // first item. Items with no value or an empty one are skipped and so never erase an earlier
    // value.
    for (const auto &[name, value] : items) {
        if (ExternalRunRequest::reservedQueryKeys().contains(name.toLower()))
            continue;
        if (value && !value->isEmpty())
            variables.insert(name, *value);
    }
    return variables;
}

} // namespace

const QStringList &ExternalRunRequest::reservedQueryKeys() {
    static const QStringList keys{QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("chain"),
                                  QStringLiteral("all"), QStringLiteral("search")};
    return keys;
}

std::optional<QString> ExternalRunRequest::queryValue(const QString &lowerKey,
                                                      const QList<QueryItem> &items) {
    for (const auto &[name, value] : items) {
        if (name.toLower() == lowerKey)
            return value;
    }
    return std::nullopt;
}

bool ExternalRunRequest::queryFlag(const QString &lowerKey, const QList<QueryItem> &items) {
    if (const auto value = queryValue(lowerKey, items)) {
        const QString lower = value->toLower();
        return lower.isEmpty() || lower == QLatin1String("1") || lower == QLatin1String("true") ||
               lower == QLatin1String("yes");
    }
    // An absent value means either no such item or a bare "key"; this loop tells the two apart.
    for (const auto &item : items) {
        if (item.first.toLower() == lowerKey)
            return true;
    }
    return false;
}

std::optional<ExternalRunRequest> ExternalRunRequest::fromUrl(const QUrl &url) {
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("zorvane"))
        return std::nullopt;

    const QString verb = verbOf(url);
    const QList<QueryItem> items = queryItems(url);

    // A link without a verb counts as "open". A search text of blanks only is treated as none.
    if (verb.isEmpty() || verb == QLatin1String("open")) {
        std::optional<QString> search;
        if (const auto value = queryValue(QStringLiteral("search"), items)) {
            const QString trimmed = value->trimmed();
            if (!trimmed.isEmpty())
                search = trimmed;
        }
        return ExternalRunRequest{Open{search}, Source::link};
    }

    if (verb == QLatin1String("run")) {
        const auto selector = selectorOf(items);
        if (!selector)
            return std::nullopt;
        CommandRunKind kind = CommandRunKind::single;
        // "all" takes precedence when a link sets both flags.
        if (queryFlag(QStringLiteral("all"), items))
            kind = CommandRunKind::all;
        else if (queryFlag(QStringLiteral("chain"), items))
            kind = CommandRunKind::chain;
        return ExternalRunRequest{Run{*selector, kind, variablesOf(items)}, Source::link};
    }

    return std::nullopt;
}
