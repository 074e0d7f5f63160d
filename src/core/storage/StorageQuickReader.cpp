#include "core/storage/StorageQuickReader.h"

#include "core/model/CommandItemDecoding.h"
#include "core/model/TerminalCatalogue.h"

#include <simdjson.h>

#include <array>
#include <deque>
#include <string_view>
#include <vector>

namespace {

namespace ondemand = simdjson::ondemand;
using CommandItemDecoding::Key;

// Raw values matched on the file's own bytes; Qt's generic comparison of a UTF-8 view with Latin-1 text was
// a good part of reading an item.
template <typename Enum> class RawNames {
public:
    explicit RawNames(const QList<Enum> &cases) {
        for (const Enum value : cases)
            m_rows.append({value, rawValue(value).toStdString()});
    }
    std::optional<Enum> find(std::string_view text) const {
        for (const Row &row : m_rows) {
            if (row.raw == text)
                return row.value;
        }
        return std::nullopt;
    }

private:
    struct Row {
        Enum value;
        std::string raw;
    };
    QList<Row> m_rows;
};

const RawNames<TargetTerminal> &terminalNames() {
    static const RawNames<TargetTerminal> names(TargetTerminals::allCases());
    return names;
}
const RawNames<ExecutionMode> &modeNames() {
    static const RawNames<ExecutionMode> names(ExecutionModes::allCases());
    return names;
}
const RawNames<CommandColorTag> &colorNames() {
    static const RawNames<CommandColorTag> names(CommandColorTags::allCases());
    return names;
}

class Reader {
public:
    std::optional<QList<CommandItem>> document(ondemand::document &document) {
        ondemand::array top;
        if (document.get_array().get(top))
            return std::nullopt;
        QList<CommandItem> result;
        if (!items(top, result))
            return std::nullopt;
        // Nothing may follow the array.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            return std::nullopt;
        return result;
    }

private:
    // Every value of the file passes through the reader, also those of keys it does not know: a value
    // left unread would not be checked at all.
    static bool wellFormed(ondemand::value value) {
        ondemand::json_type type;
        if (value.type().get(type))
            return false;
        switch (type) {
        case ondemand::json_type::array: {
            ondemand::array array;
            if (value.get_array().get(array))
                return false;
            for (auto element : array) {
                ondemand::value inner;
                if (element.get(inner) || !wellFormed(inner))
                    return false;
            }
            return true;
        }
        case ondemand::json_type::object: {
            ondemand::object object;
            if (value.get_object().get(object))
                return false;
            for (auto field : object) {
                std::string_view key;
                ondemand::value inner;
                if (field.unescaped_key().get(key) || field.value().get(inner) || !wellFormed(inner))
                    return false;
            }
            return true;
        }
        case ondemand::json_type::number: {
            ondemand::number number;
            return !value.get_number().get(number);
        }
        case ondemand::json_type::string: {
            std::string_view text;
            return !value.get_string().get(text);
        }
        case ondemand::json_type::boolean: {
            bool flag;
            return !value.get_bool().get(flag);
        }
        case ondemand::json_type::null: {
            bool null = false;
            return !value.is_null().get(null) && null;
        }
        }
        return false;
    }

    // The items are gathered first and then moved into a list of their exact size: growing the list as
    // they come left a large tree a third larger in memory, and counting them first meant a second pass
    // over the file.
    bool items(ondemand::array &array, QList<CommandItem> &into) {
        if (m_gathered.size() <= m_depth)
            m_gathered.emplace_back();
        std::vector<CommandItem> &gathered = m_gathered[m_depth];
        ++m_depth;
        bool read = true;
        for (auto element : array) {
            ondemand::object object;
            if (element.get_object().get(object) ||
                !item(object, gathered.emplace_back(CommandItemDecoding::blankItem()))) {
                read = false;
                break;
            }
        }
        --m_depth;
        if (read && !gathered.empty()) {
            into.reserve(qsizetype(gathered.size()));
            for (CommandItem &item : gathered)
                into.append(std::move(item));
        }
        gathered.clear();
        return read;
    }

    // Of a key given twice the last counts, so each value sets its field afresh, null included.
    bool item(ondemand::object &object, CommandItem &item) {
        bool hasID = false, hasName = false, hasCommand = false, hasTerminal = false;
        for (auto &&member : object) {
            ondemand::field field;
            if (std::move(member).get(field))
                return false;
            std::string_view name;
            if (const std::optional<std::string_view> plain = plainKey(field))
                name = *plain;
            else if (field.unescaped_key().get(name))
                return false;
            ondemand::value &value = field.value();
            const std::optional<Key> key = CommandItemDecoding::keyNamed(name);
            if (!key) {
                if (!wellFormed(value))
                    return false;
                continue;
            }
            ondemand::json_type type;
            if (value.type().get(type))
                return false;
            const bool null = type == ondemand::json_type::null;
            if (null && !wellFormed(value))
                return false;
            std::string_view text;
            const bool isText = type == ondemand::json_type::string;
            if (isText && !plainString(value, text) && value.get_string().get(text))
                return false;
            switch (*key) {
            case Key::id: {
                const std::optional<QUuid> id =
                    isText ? CommandItemDecoding::uuidFromText(text) : std::nullopt;
                if (!id)
                    return false;
                item.id = *id;
                hasID = true;
                break;
            }
            case Key::name:
                if (!isText)
                    return false;
                item.name = qText(text);
                hasName = true;
                break;
            case Key::command:
                if (!isText)
                    return false;
                item.command = qText(text);
                hasCommand = true;
                break;
            case Key::workingDirectory:
                if (!optionalText(null, isText, text, item.workingDirectory))
                    return false;
                break;
            case Key::iconName:
                if (!optionalText(null, isText, text, item.iconName))
                    return false;
                break;
            case Key::tmuxTarget:
                if (!optionalText(null, isText, text, item.tmuxTarget))
                    return false;
                break;
            case Key::targetTerminal: {
                const std::optional<TargetTerminal> known =
                    isText ? terminalNames().find(text) : std::nullopt;
                item.targetTerminal = known ? *known : fallbackTerminal();
                hasTerminal = true;
                if (!isText && !null && !wellFormed(value))
                    return false;
                break;
            }
            case Key::executionMode:
                item.executionMode = ExecutionMode::newTab;
                if (isText) {
                    if (const std::optional<ExecutionMode> mode = modeNames().find(text))
                        item.executionMode = *mode;
                } else if (!null && !wellFormed(value)) {
                    return false;
                }
                break;
            case Key::colorTag:
                item.colorTag = isText ? colorNames().find(text) : std::nullopt;
                if (!isText && !null && !wellFormed(value))
                    return false;
                break;
            case Key::keepCurrentDirectory:
                if (!flag(value, type, item.keepCurrentDirectory))
                    return false;
                break;
            case Key::requiresConfirmation:
                if (!flag(value, type, item.requiresConfirmation))
                    return false;
                break;
            case Key::subcommands: {
                item.subcommands.clear();
                if (null)
                    break;
                ondemand::array children;
                if (type != ondemand::json_type::array || value.get_array().get(children) ||
                    !items(children, item.subcommands))
                    return false;
                break;
            }
            }
        }
        if (!hasTerminal)
            item.targetTerminal = fallbackTerminal();
        return hasID && hasName && hasCommand;
    }

    // Most texts hold no escape: they are taken from the file's bytes where they stand, rather than
    // copied out first (the stage before has checked their UTF-8 and where they end).
    static std::optional<std::string_view> plainKey(ondemand::field &field) {
        const char *const start = reinterpret_cast<const char *>(field.key().raw());
        const char *end = start;
        while (*end != '"') {
            if (*end == '\\')
                return std::nullopt;
            ++end;
        }
        return std::string_view(start, std::size_t(end - start));
    }

    static bool plainString(ondemand::value &value, std::string_view &text) {
        const std::string_view token = value.raw_json_token();
        if (token.find('\\') != std::string_view::npos)
            return false;
        text = token.substr(1, token.rfind('"') - 1);
        return true;
    }

    static QString qText(std::string_view text) {
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    static bool optionalText(bool null, bool isText, std::string_view text, std::optional<QString> &into) {
        if (null)
            into.reset();
        else if (isText)
            into = qText(text);
        return null || isText;
    }

    static bool flag(ondemand::value &value, ondemand::json_type type, bool &into) {
        if (type == ondemand::json_type::null) {
            into = false;
            return true;
        }
        return type == ondemand::json_type::boolean && !value.get_bool().get(into);
    }

    // An unknown terminal gets the default of the moment the file is read; that asks the file system, so
    // once per file.
    TargetTerminal fallbackTerminal() {
        if (!m_fallbackTerminal)
            m_fallbackTerminal = TargetTerminals::preferredDefault();
        return *m_fallbackTerminal;
    }

    std::optional<TargetTerminal> m_fallbackTerminal;
    // One list per level of the tree being read; a deque, so that a deeper level does not move the lists
    // of the levels above while they are filled.
    std::deque<std::vector<CommandItem>> m_gathered;
    std::size_t m_depth = 0;
};

} // namespace

namespace StorageQuickReader {

std::optional<QList<CommandItem>> items(const QByteArray &bytes) {
    const std::size_t size = std::size_t(bytes.size());
    if (std::size_t(bytes.capacity()) < size + simdjson::SIMDJSON_PADDING)
        return std::nullopt;
    // The parser's buffers are as large as the file: they live only for this reading.
    ondemand::parser parser;
    ondemand::document document;
    if (parser.iterate(bytes.constData(), size, std::size_t(bytes.capacity())).get(document))
        return std::nullopt;
    return Reader().document(document);
}

} // namespace StorageQuickReader
