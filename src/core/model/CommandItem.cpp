#include "core/model/CommandItem.h"

#include "core/model/TerminalCatalogue.h"

#include <QHashFunctions>
#include <QJsonValue>

namespace {

std::optional<QString> trimmedOrAbsent(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Where in a tree a cell failed ("subcommands[1].name") and why, so that an unreadable file can be
// reported precisely.
struct DecodeError {
    QString path;
    QString reason;

    DecodeError inside(const QString &parent) const {
        if (path.isEmpty())
            return {parent, reason};
        const QString separator = path.startsWith(u'[') ? QString() : QStringLiteral(".");
        return {parent + separator + path, reason};
    }
    QString text() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }
};

template <typename T> using Decoded = std::expected<T, DecodeError>;

const QString missingValue = QStringLiteral("missing value");

bool isAbsent(const QJsonValue &value) {
    return value.isUndefined() || value.isNull();
}

// An optional text cell: absent when missing or null; any other non-string fails.
Decoded<std::optional<QString>> optionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::optional<QString>{};
    if (!value.isString())
        return std::unexpected(DecodeError{key, QStringLiteral("expected a string")});
    return std::optional<QString>{value.toString()};
}

Decoded<QString> requiredText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return std::unexpected(DecodeError{key, missingValue});
    if (!value.isString())
        return std::unexpected(DecodeError{key, QStringLiteral("expected a string")});
    return value.toString();
}

Decoded<bool> flag(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return false;
    if (!value.isBool())
        return std::unexpected(DecodeError{key, QStringLiteral("expected a Boolean")});
    return value.toBool();
}

Decoded<CommandItem> decodeItem(const QJsonValue &value);

Decoded<QList<CommandItem>> decodeItems(const QJsonArray &array) {
    QList<CommandItem> items;
    items.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        auto item = decodeItem(array.at(index));
        if (!item)
            return std::unexpected(item.error().inside(QStringLiteral("[%1]").arg(index)));
        items.append(std::move(*item));
    }
    return items;
}

Decoded<CommandItem> decodeItem(const QJsonValue &value) {
    if (!value.isObject())
        return std::unexpected(DecodeError{{}, QStringLiteral("expected an object")});
    const QJsonObject object = value.toObject();
    CommandItem item;

    const QJsonValue idValue = object.value(QStringLiteral("id"));
    if (isAbsent(idValue))
        return std::unexpected(DecodeError{QStringLiteral("id"), missingValue});
    const std::optional<QUuid> id = idValue.isString() ? uuidFromText(idValue.toString()) : std::nullopt;
    if (!id)
        return std::unexpected(DecodeError{QStringLiteral("id"), QStringLiteral("expected a UUID string")});
    item.id = *id;

    const auto name = requiredText(object, QStringLiteral("name"));
    if (!name)
        return std::unexpected(name.error());
    item.name = *name;

    const auto command = requiredText(object, QStringLiteral("command"));
    if (!command)
        return std::unexpected(command.error());
    item.command = *command;

    const auto workingDirectory = optionalText(object, QStringLiteral("workingDirectory"));
    if (!workingDirectory)
        return std::unexpected(workingDirectory.error());
    item.workingDirectory = *workingDirectory;

    // An unknown terminal must not lose the command: it gets the default of the moment it is read.
    const QJsonValue terminalValue = object.value(QStringLiteral("targetTerminal"));
    const std::optional<TargetTerminal> terminal =
        terminalValue.isString() ? targetTerminalFromRaw(terminalValue.toString()) : std::nullopt;
    item.targetTerminal = terminal ? *terminal : TargetTerminals::preferredDefault();

    const QJsonValue modeValue = object.value(QStringLiteral("executionMode"));
    if (modeValue.isString())
        item.executionMode = executionModeFromJson(modeValue.toString()).value_or(ExecutionMode::newTab);

    const auto keepCurrentDirectory = flag(object, QStringLiteral("keepCurrentDirectory"));
    if (!keepCurrentDirectory)
        return std::unexpected(keepCurrentDirectory.error());
    item.keepCurrentDirectory = *keepCurrentDirectory;

    const QJsonValue childrenValue = object.value(QStringLiteral("subcommands"));
    if (!isAbsent(childrenValue)) {
        if (!childrenValue.isArray())
            return std::unexpected(
                DecodeError{QStringLiteral("subcommands"), QStringLiteral("expected an array")});
        auto children = decodeItems(childrenValue.toArray());
        if (!children)
            return std::unexpected(children.error().inside(QStringLiteral("subcommands")));
        item.subcommands = std::move(*children);
    }

    const auto requiresConfirmation = flag(object, QStringLiteral("requiresConfirmation"));
    if (!requiresConfirmation)
        return std::unexpected(requiresConfirmation.error());
    item.requiresConfirmation = *requiresConfirmation;

    const auto iconName = optionalText(object, QStringLiteral("iconName"));
    if (!iconName)
        return std::unexpected(iconName.error());
    item.iconName = *iconName;

    const QJsonValue colorValue = object.value(QStringLiteral("colorTag"));
    item.colorTag = colorValue.isString() ? commandColorTagFromRaw(colorValue.toString()) : std::nullopt;

    const auto tmuxTarget = optionalText(object, QStringLiteral("tmuxTarget"));
    if (!tmuxTarget)
        return std::unexpected(tmuxTarget.error());
    item.tmuxTarget = *tmuxTarget;

    return item;
}

size_t mix(size_t seed, size_t value) {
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

QString uuidText(const QUuid &id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString &text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPosition ? text.at(i) != u'-' : !isHexDigit(text.at(i)))
            return std::nullopt;
    }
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
    for (CommandItem &child : copy.subcommands)
        child = child.duplicated();
    return copy;
}

QList<CommandItem> CommandItem::sampleCommands(TargetTerminal targetTerminal) {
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
    return a.id == b.id && a.name == b.name && a.command == b.command &&
           a.workingDirectory == b.workingDirectory && a.targetTerminal == b.targetTerminal &&
           a.executionMode == b.executionMode && a.keepCurrentDirectory == b.keepCurrentDirectory &&
           a.subcommands == b.subcommands && a.requiresConfirmation == b.requiresConfirmation &&
           a.iconName == b.iconName && a.colorTag == b.colorTag && a.tmuxTarget == b.tmuxTarget;
}

QJsonObject CommandItem::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(id));
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("command"), command);
    if (workingDirectory)
        object.insert(QStringLiteral("workingDirectory"), *workingDirectory);
    object.insert(QStringLiteral("targetTerminal"), rawValue(targetTerminal));
    object.insert(QStringLiteral("executionMode"), rawValue(executionMode));
    object.insert(QStringLiteral("keepCurrentDirectory"), keepCurrentDirectory);
    object.insert(QStringLiteral("subcommands"), commandItemsToJson(subcommands));
    object.insert(QStringLiteral("requiresConfirmation"), requiresConfirmation);
    if (iconName)
        object.insert(QStringLiteral("iconName"), *iconName);
    if (colorTag)
        object.insert(QStringLiteral("colorTag"), rawValue(*colorTag));
    if (tmuxTarget)
        object.insert(QStringLiteral("tmuxTarget"), *tmuxTarget);
    return object;
}

std::expected<CommandItem, QString> CommandItem::fromJson(const QJsonValue &value) {
    auto item = decodeItem(value);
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
    hash = mix(hash, qHash(item.subcommands.size(), seed));
    for (const CommandItem &child : item.subcommands)
        hash = mix(hash, qHash(child, seed));
    hash = mix(hash, qHash(static_cast<int>(item.requiresConfirmation), seed));
    hash = mixOptional(hash, item.iconName, seed);
    hash = mixOptional(hash, item.colorTag, seed);
    hash = mixOptional(hash, item.tmuxTarget, seed);
    return hash;
}

std::expected<ExecutionMode, QString> executionModeFromJson(const QString &raw) {
    if (raw == QLatin1String("newWindowOrTab"))
        return ExecutionMode::newTab;
    if (const auto mode = executionModeFromRaw(raw))
        return *mode;
    return std::unexpected(QStringLiteral("Unsupported ExecutionMode rawValue: ") + raw);
}

std::expected<QList<CommandItem>, QString> commandItemsFromJson(const QJsonArray &array) {
    auto items = decodeItems(array);
    if (!items)
        return std::unexpected(items.error().text());
    return std::move(*items);
}

QJsonArray commandItemsToJson(const QList<CommandItem> &items) {
    QJsonArray array;
    for (const CommandItem &item : items)
        array.append(item.toJson());
    return array;
}
