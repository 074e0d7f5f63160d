#pragma once

#include "core/model/CommandItem.h"
#include "core/model/TerminalCatalogue.h"

#include <QString>

#include <array>
#include <expected>
#include <optional>
#include <string_view>

// The reading rules of one item, as they apply to a parsed document: Qt's JSON values, which every file
// and import is judged by. A reader is a `Json` type that answers these questions about its values:
// isAbsent, isString, text, raw (a text only compared, never kept), uuid, isBool, boolean, isArray, array,
// size, isObject, fields.
// The storage file's quick reader (StorageQuickReader) reads the file's members in the order they come,
// which these rules, asking for the fields in their own order, cannot serve; it states the same rules
// again in that form. It shares the keys and the id rule below, gives no answer wherever it is unsure, and
// is held to these rules by the storage tests and by a differential fuzz target.
namespace CommandItemDecoding {

// The keys of an item, in the order of its fields, which is the order in which they are read.
enum class Key {
    id,
    name,
    command,
    workingDirectory,
    targetTerminal,
    executionMode,
    keepCurrentDirectory,
    subcommands,
    requiresConfirmation,
    iconName,
    colorTag,
    tmuxTarget
};
inline constexpr std::size_t keyCount = 12;
inline constexpr std::array<std::string_view, keyCount> keyNames{"id",
                                                                 "name",
                                                                 "command",
                                                                 "workingDirectory",
                                                                 "targetTerminal",
                                                                 "executionMode",
                                                                 "keepCurrentDirectory",
                                                                 "subcommands",
                                                                 "requiresConfirmation",
                                                                 "iconName",
                                                                 "colorTag",
                                                                 "tmuxTarget"};

// Every member of every item passes here: the length picks the one or two candidates.
inline std::optional<Key> keyNamed(std::string_view name) {
    const auto is = [&](Key key) { return keyNames[std::size_t(key)] == name; };
    std::optional<Key> found;
    switch (name.size()) {
    case 2:
        found = Key::id;
        break;
    case 4:
        found = Key::name;
        break;
    case 7:
        found = Key::command;
        break;
    case 8:
        found = name[0] == 'c' ? Key::colorTag : Key::iconName;
        break;
    case 10:
        found = Key::tmuxTarget;
        break;
    case 11:
        found = Key::subcommands;
        break;
    case 13:
        found = Key::executionMode;
        break;
    case 14:
        found = Key::targetTerminal;
        break;
    case 16:
        found = Key::workingDirectory;
        break;
    case 20:
        found = name[0] == 'k' ? Key::keepCurrentDirectory : Key::requiresConfirmation;
        break;
    default:
        return std::nullopt;
    }
    return is(*found) ? found : std::nullopt;
}

inline QString keyText(Key key) {
    const std::string_view name = keyNames[std::size_t(key)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// uuidFromText() of the file's own UTF-8 bytes.
std::optional<QUuid> uuidFromText(std::string_view utf8);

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

// The item that decoding fills in. Copying it is cheaper than making a fresh item, whose random id would
// only be overwritten.
const CommandItem &blankItem();

template <typename Json> class Decoder {
public:
    using Value = typename Json::Value;

    static Decoded<QList<CommandItem>> items(const typename Json::Array &array) {
        QList<CommandItem> result;
        result.reserve(Json::size(array));
        qsizetype index = 0;
        for (const auto &element : array) {
            // Decoded where it is kept: a large tree is not moved item by item.
            if (auto failed = decode(Value(element), result.emplace_back(blankItem())))
                return std::unexpected(failed->inside(QStringLiteral("[%1]").arg(index)));
            ++index;
        }
        return result;
    }

    static Decoded<CommandItem> item(const Value &value) {
        CommandItem item = blankItem();
        if (auto failed = decode(value, item))
            return std::unexpected(*failed);
        return item;
    }

private:
    // Fills in `item`, which starts as blankItem().
    static std::optional<DecodeError> decode(const Value &value, CommandItem &item) {
        if (!Json::isObject(value))
            return DecodeError{{}, QStringLiteral("expected an object")};
        const auto fields = Json::fields(value);
        const auto cell = [&](Key key) -> const Value & { return fields[std::size_t(key)]; };

        const Value &id = cell(Key::id);
        if (Json::isAbsent(id))
            return DecodeError{keyText(Key::id), missingValue()};
        const std::optional<QUuid> uuid = Json::isString(id) ? Json::uuid(id) : std::nullopt;
        if (!uuid)
            return DecodeError{keyText(Key::id), QStringLiteral("expected a UUID string")};
        item.id = *uuid;

        if (auto failed = requiredText(cell, Key::name, item.name))
            return failed;
        if (auto failed = requiredText(cell, Key::command, item.command))
            return failed;
        if (auto failed = optionalText(cell, Key::workingDirectory, item.workingDirectory))
            return failed;

        // An unknown terminal must not lose the command: it gets the default of the moment it is read.
        const Value &terminal = cell(Key::targetTerminal);
        const std::optional<TargetTerminal> known =
            Json::isString(terminal) ? targetTerminalFromRaw(Json::raw(terminal)) : std::nullopt;
        item.targetTerminal = known ? *known : TargetTerminals::preferredDefault();

        const Value &mode = cell(Key::executionMode);
        if (Json::isString(mode))
            item.executionMode = executionModeFromJson(Json::raw(mode)).value_or(ExecutionMode::newTab);

        if (auto failed = flag(cell, Key::keepCurrentDirectory, item.keepCurrentDirectory))
            return failed;

        const Value &children = cell(Key::subcommands);
        if (!Json::isAbsent(children)) {
            if (!Json::isArray(children))
                return DecodeError{keyText(Key::subcommands), QStringLiteral("expected an array")};
            auto decoded = items(Json::array(children));
            if (!decoded)
                return decoded.error().inside(keyText(Key::subcommands));
            item.subcommands = std::move(*decoded);
        }

        if (auto failed = flag(cell, Key::requiresConfirmation, item.requiresConfirmation))
            return failed;
        if (auto failed = optionalText(cell, Key::iconName, item.iconName))
            return failed;

        const Value &color = cell(Key::colorTag);
        item.colorTag = Json::isString(color) ? commandColorTagFromRaw(Json::raw(color)) : std::nullopt;

        if (auto failed = optionalText(cell, Key::tmuxTarget, item.tmuxTarget))
            return failed;
        return std::nullopt;
    }

    static QString missingValue() { return QStringLiteral("missing value"); }
    static DecodeError expectedString(Key key) { return {keyText(key), QStringLiteral("expected a string")}; }

    template <typename Cells>
    static std::optional<DecodeError> requiredText(const Cells &cell, Key key, QString &into) {
        const Value &value = cell(key);
        if (Json::isAbsent(value))
            return DecodeError{keyText(key), missingValue()};
        if (!Json::isString(value))
            return expectedString(key);
        into = Json::text(value);
        return std::nullopt;
    }

    // Absent when missing or null; any other non-string fails.
    template <typename Cells>
    static std::optional<DecodeError> optionalText(const Cells &cell, Key key, std::optional<QString> &into) {
        const Value &value = cell(key);
        if (Json::isAbsent(value))
            return std::nullopt;
        if (!Json::isString(value))
            return expectedString(key);
        into = Json::text(value);
        return std::nullopt;
    }

    template <typename Cells> static std::optional<DecodeError> flag(const Cells &cell, Key key, bool &into) {
        const Value &value = cell(key);
        if (Json::isAbsent(value))
            return std::nullopt;
        if (!Json::isBool(value))
            return DecodeError{keyText(key), QStringLiteral("expected a Boolean")};
        into = Json::boolean(value);
        return std::nullopt;
    }
};

} // namespace CommandItemDecoding
