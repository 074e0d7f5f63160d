/*
 * Reads a release description from JSON and decides whether it is newer than the running version.
 * parse accepts the document whole or not at all, and versionParts is the one test of version text
 * for both parse and compareVersions. A version that cannot be read therefore never counts as
 * newer.
 */
#include "app/ReleaseFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace {

std::optional<QList<qint64>> versionParts(const QString &text) {
    // One to four numeric parts. The limit of nine digits keeps each part within qint64, so
    // toLongLong cannot overflow.
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{1,9}(\\.[0-9]{1,9}){0,3}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QList<qint64> parts;
    for (const QString &part : text.split(QLatin1Char('.')))
        parts.append(part.toLongLong());
    return parts;
}

} // namespace

namespace ReleaseFeed {

std::optional<ReleaseInfo> parse(const QByteArray &json) {
    if (json.size() > maximumSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !versionParts(version.toString()))
        return std::nullopt;

    const QJsonValue build = object.value(QLatin1String("build"));
    const double buildNumber = build.toDouble(-1);
    // A missing or non-number build is refused here. Up to 1e15 a double holds every whole number
    // exactly, so the later cast to qint64 loses nothing; 12.5 fails the floor test.
    if (!build.isDouble() || buildNumber < 0 || buildNumber > 1e15 || std::floor(buildNumber) != buildNumber)
        return std::nullopt;

    // The page is opened in the user's browser, so nothing but a web page may come from the network.
    const QUrl page(object.value(QLatin1String("downloadPage")).toString(), QUrl::StrictMode);
    const QString scheme = page.scheme().toLower();
    if (!page.isValid() || page.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;

    return ReleaseInfo{version.toString(), qint64(buildNumber), page};
}

std::optional<std::strong_ordering> compareVersions(const QString &a, const QString &b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        // A missing part counts as 0, so 1.2 equals 1.2.0; parts compare as numbers, so 1.10 is
        // above 1.9.
        const qint64 l = left->value(i, 0);
        const qint64 r = right->value(i, 0);
        if (l != r)
            return l <=> r;
    }
    return std::strong_ordering::equal;
}

bool isNewer(const ReleaseInfo &release, const QString &currentVersion, const QString &currentBuild) {
    const auto order = compareVersions(release.version, currentVersion);
    if (!order)
        return false;
    // The build only breaks a tie: 2.0 build 5 is newer than 1.9 build 80.
    if (*order != std::strong_ordering::equal)
        return *order == std::strong_ordering::greater;
    bool numeric = false;
    const qint64 build = currentBuild.toLongLong(&numeric);
    // With equal versions, a current build that is not a number gives no update.
    return numeric && release.build > build;
}

// An absent or empty part shows as a question mark, as in "2.1 (?)".
QString versionText(const std::optional<QString> &version, const std::optional<QString> &build) {
    const auto shown = [](const std::optional<QString> &text) {
        return text && !text->isEmpty() ? *text : QStringLiteral("?");
    };
    return shown(version) + QStringLiteral(" (") + shown(build) + QLatin1Char(')');
}

} // namespace ReleaseFeed
