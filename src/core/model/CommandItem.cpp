/*
 * Gives the command tree its value semantics and its reading from Qt's JSON. Parsed values pass
 * through QtJson, an adapter that answers the questions Decoder asks, and fromJson() and
 * commandItemsFromJson() turn a DecodeError into one line of text. Ids have two strict readers,
 * one for QString and one for UTF-8 bytes, that accept the same 36-character form. Equality and
 * qHash() cover the same twelve fields and descend into subcommands, so a field added to one
 * belongs in the other.
 */
#include "core/model/CommandItem.h"

#include "core/model/CommandItemDecoding.h"
#include "core/model/TerminalCatalogue.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>

#include <array>

namespace {

std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isCanonicalUuid(QStringView text) {
    // The length comes first, since the loop indexes 36 characters unchecked. A braced id has 38
    // and stops here.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        const char16_t c = text[i].unicode();
        if (dashPosition ? c != u'-' : !isHexDigit(c))
            return false;
    }
    return true;
}

// Qt's own JSON values, for callers that hold a parsed document rather than the file's bytes.
struct QtJson {
    using Value = QJsonValue;
    using Array = QJsonArray;

    // QJsonObject::value() answers undefined for a missing key, so a missing field and an explicit
    // null are treated alike.
    static bool isAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }
    static bool isString(const QJsonValue &value) { return value.isString(); }
    static QString text(const QJsonValue &value) { return value.toString(); }
    static QString raw(const QJsonValue &value) { return value.toString(); }
    static std::optional<QUuid> uuid(const QJsonValue &value) { return uuidFromText(value.toString()); }
    static bool isBool(const QJsonValue &value) { return value.isBool(); }
    static bool boolean(const QJsonValue &value) { return value.toBool(); }
    static bool isArray(const QJsonValue &value) { return value.isArray(); }
    static QJsonArray array(const QJsonValue &value) { return value.toArray(); }
    static qsizetype size(const QJsonArray &array) { return array.size(); }
    static bool isObject(const QJsonValue &value) { return value.isObject(); }
    static std::array<QJsonValue, CommandItemDecoding::keyCount> fields(const QJsonValue &value) {
        const QJsonObject object = value.toObject();
        std::array<QJsonValue, CommandItemDecoding::keyCount> cells;
        // Cells are filled in Key order, because Decoder picks them by the number of the Key. A
        // key the object lacks leaves an undefined value for isAbsent().
        for (std::size_t i = 0; i < cells.size(); ++i)
            cells[i] = object.value(CommandItemDecoding::keyText(CommandItemDecoding::Key(i)));
        return cells;
    }
};

using QtDecoder = CommandItemDecoding::Decoder<QtJson>;

size_t mix(size_t seed, size_t value) {
    // The running hash is shifted into each step, so order counts: the same two texts swapped
    // between name and command normally hash differently.
    return seed ^ (value + 0x9e3779b9 + (seed << 6) + (seed >> 2));
}

// Presence is hashed too, so that an absent text and an empty one differ.
size_t mixOptional(size_t hash, const std::optional<QString> &value, size_t seed) {
    return value ? mix(mix(hash, 1), qHash(*value, seed)) : mix(hash, 0);
}

size_t mixOptional(size_t hash, const std::optional<CommandColorTag> &value, size_t seed) {
    return value ? mix(mix(hash, 1), qHash(static_cast<int>(*value), seed)) : mix(hash, 0);
}

} // namespace

std::optional<QUuid> CommandItemDecoding::uuidFromText(std::string_view utf8) {
    // One pass without branches per digit, checking and reading at once: a large file holds many ids.
    static constexpr auto digits = [] {
        std::array<qint8, 256> table{};
        // -1 marks a byte that is no hexadecimal digit; its sign bit is what the check after the
        // loop looks for.
        table.fill(-1);
        for (int c = '0'; c <= '9'; ++c)
            table[std::size_t(c)] = qint8(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) {
            table[std::size_t(c)] = qint8(c - 'a' + 10);
            table[std::size_t(c - 'a' + 'A')] = qint8(c - 'a' + 10);
        }
        return table;
    }();
    // Where each byte's two digits start in the 8-4-4-4-12 form.
    static constexpr std::array<std::size_t, 16> starts{0,  2,  4,  6,  9,  11, 14, 16,
                                                        19, 21, 24, 26, 28, 30, 32, 34};
    // The length test must stay first: it guards the four dash lookups and, with starts ending at
    // 34, the highest index read is 35.
    if (utf8.size() != 36 || utf8[8] != '-' || utf8[13] != '-' || utf8[18] != '-' || utf8[23] != '-')
        return std::nullopt;
    std::array<uchar, 16> bytes{};
    int invalid = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = digits[static_cast<unsigned char>(utf8[starts[i]])];
        const int low = digits[static_cast<unsigned char>(utf8[starts[i] + 1])];
        // Valid digits are 0 to 15 and never set the sign bit, while a single -1 sets it for good,
        // so one test after the loop covers all 32 digits.
        invalid |= high | low;
        // For "a7" this is 10 << 4 | 7, or 167.
        bytes[i] = uchar(high << 4 | low);
    }
    if (invalid < 0)
        return std::nullopt;
    // The bytes are in the order of the text, which is the big-endian order RFC 4122 uses.
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

const CommandItem &CommandItemDecoding::blankItem() {
    // Copies start out with this one item's id, so each must be given its own before use; Decoder
    // does so before it fills any other field.
    static const CommandItem blank;
    return blank;
}

QString uuidText(const QUuid &id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text) {
    if (!isCanonicalUuid(QStringView(text)))
        return std::nullopt;
    return QUuid::fromString(text);
}

std::optional<QString> CommandItem::trimmedWorkingDirectory() const {
    return trimmedOrAbsent(workingDirectory);
}

std::optional<QString> CommandItem::trimmedTmuxTarget() const {
    return trimmedOrAbsent(tmuxTarget);
}

CommandItem CommandItem::duplicated() const {
    CommandItem copy = *this;
    copy.id = QUuid::createUuid();
    // Walking the list by non-const reference detaches it from the original's shared data, so the
    // source tree keeps its ids. The recursion ends at items without children.
    for (CommandItem &child : copy.subcommands)
        child = child.duplicated();
    return copy;
}

QList<CommandItem> CommandItem::sampleCommands(TargetTerminal targetTerminal) {
    // The id is not set here: each CommandItem draws a random one as it is created, so two calls
    // give trees with different ids.
    const auto item = [](QString name, QString command, TargetTerminal terminal, ExecutionMode mode,
                         bool keepCurrentDirectory, QString iconName, CommandColorTag colorTag) {
        CommandItem result;
        result.name = std::move(name);
        result.command = std::move(command);
        result.targetTerminal = terminal;
        result.executionMode = mode;
        result.keepCurrentDirectory = keepCurrentDirectory;
        result.iconName = std::move(iconName);
        result.colorTag = colorTag;
        return result;
    };

    CommandItem workspace =
        item(QStringLiteral("Dev Workspace"), QStringLiteral("echo \"Workspace ready\""), targetTerminal,
             ExecutionMode::newTab, false, QStringLiteral("hammer"), CommandColorTag::blue);
    workspace.subcommands = {
        item(QStringLiteral("Start Dev Server"), QStringLiteral("npm run dev"), targetTerminal,
             ExecutionMode::activeWindow, true, QStringLiteral("play.fill"), CommandColorTag::green),
        item(QStringLiteral("Git Pull & Status"), QStringLiteral("git pull && git status"), targetTerminal,
             ExecutionMode::activeWindow, true, QStringLiteral("arrow.triangle.branch"),
             CommandColorTag::teal),
    };
    return {
        workspace,
        item(QStringLiteral("Docker Logs"), QStringLiteral("docker logs -f --tail 100 {{container:api}}"),
             targetTerminal, ExecutionMode::newTab, false, QStringLiteral("shippingbox"),
             CommandColorTag::purple),
        // The release file is where every Linux distribution names itself.
        item(QStringLiteral("System Info"), QStringLiteral("uname -a && cat /etc/os-release"),
             TargetTerminal::background, ExecutionMode::activeWindow, false, QStringLiteral("bolt.fill"),
             CommandColorTag::orange),
    };
}

bool operator==(const CommandItem &a, const CommandItem &b) {
    // The id takes part, so a duplicated() tree is unequal to its source although the rest
    // matches.
    return a.id == b.id && a.name == b.name && a.command == b.command &&
           a.workingDirectory == b.workingDirectory && a.targetTerminal == b.targetTerminal &&
           a.executionMode == b.executionMode && a.keepCurrentDirectory == b.keepCurrentDirectory &&
           a.subcommands == b.subcommands && a.requiresConfirmation == b.requiresConfirmation &&
           a.iconName == b.iconName && a.colorTag == b.colorTag && a.tmuxTarget == b.tmuxTarget;
}

std::expected<CommandItem, QString> CommandItem::fromJson(const QJsonValue &value) {
    auto item = QtDecoder::item(value);
    // The text names the failing cell: a second child without a name passes up as "name",
    // "[1].name" and "subcommands[1].name", and ends as "subcommands[1].name: missing value".
    if (!item)
        return std::unexpected(item.error().text());
    return std::move(*item);
}

size_t qHash(const CommandItem &item, size_t seed) noexcept {
    size_t hash = seed;
    hash = mix(hash, qHash(item.id, seed));
    hash = mix(hash, qHash(item.name, seed));
    hash = mix(hash, qHash(item.command, seed));
    hash = mixOptional(hash, item.workingDirectory, seed);
    hash = mix(hash, qHash(static_cast<int>(item.targetTerminal), seed));
    hash = mix(hash, qHash(static_cast<int>(item.executionMode), seed));
    hash = mix(hash, qHash(static_cast<int>(item.keepCurrentDirectory), seed));
    // The count goes in ahead of the children, so the hash also records where the list ends and
    // the next fields begin.
    hash = mix(hash, qHash(item.subcommands.size(), seed));
    for (const CommandItem &child : item.subcommands)
        hash = mix(hash, qHash(child, seed));
    hash = mix(hash, qHash(static_cast<int>(item.requiresConfirmation), seed));
    hash = mixOptional(hash, item.iconName, seed);
    hash = mixOptional(hash, item.colorTag, seed);
    hash = mixOptional(hash, item.tmuxTarget, seed);
    return hash;
}

std::expected<ExecutionMode, QString> executionModeFromJson(QAnyStringView raw) {
    // Decoder replaces a failure with newTab through value_or(), so the error text reaches only
    // callers that use this function directly.
    if (raw == QLatin1StringView("newWindowOrTab"))
        return ExecutionMode::newTab;
    if (const auto mode = executionModeFromRaw(raw))
        return *mode;
    return std::unexpected(QStringLiteral("Unsupported ExecutionMode rawValue: ") + raw.toString());
}

std::expected<QList<CommandItem>, QString> commandItemsFromJson(const QJsonArray &array) {
    // Paths start with the element's index, as in "[0].id: expected a UUID string", and nothing
    // decoded before the failure is returned.
    auto items = QtDecoder::items(array);
    if (!items)
        return std::unexpected(items.error().text());
    return std::move(*items);
}
