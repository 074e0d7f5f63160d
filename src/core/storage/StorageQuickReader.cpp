#include "core/storage/StorageQuickReader.h"

#include "core/storage/StorageQuickText.h"

#include "core/model/CommandItemDecoding.h"
#include "core/model/TerminalCatalogue.h"

#include <simdjson.h>

#include <deque>
#include <string_view>
#include <vector>

namespace {

namespace ondemand = simdjson::ondemand;
using CommandItemDecoding::Key;
using namespace StorageQuickText;

// Qt's reader refuses a document nested deeper than this, counting every array and object.
constexpr std::size_t maxNesting = 1024;

// One array of items being read, and the item of it whose members are being read.
struct Level {
    ondemand::array_iterator next, end;
    ondemand::object_iterator member, members;
    bool inItem = false;
    bool hasID = false, hasName = false, hasCommand = false, hasTerminal = false;
    // The items are gathered first and then moved into a list of their exact size: growing the list as
    // they come left a large tree a third larger in memory, and counting them first meant a second pass
    // over the file.
    std::vector<CommandItem> items;
};

class Reader {
public:
    std::optional<QList<CommandItem>> document(ondemand::document &document) {
        ondemand::array top;
        if (document.get_array().get(top))
            return std::nullopt;
        QList<CommandItem> result;
        if (!read(top, result))
            return std::nullopt;
        // Nothing may follow the array.
        if (document.current_location().error() != simdjson::OUT_OF_BOUNDS)
            return std::nullopt;
        return result;
    }

private:
    enum class Step { next, descend, fail };

    // Depth first with a stack of its own, so that the file's nesting never decides how deep this
    // thread's stack goes; the tree's depth is bounded as Qt's reader bounds it.
    bool read(ondemand::array &top, QList<CommandItem> &into) {
        ondemand::array_iterator first, end;
        if (!nestingAllowed() || top.begin().get(first) || top.end().get(end))
            return false;
        enter(first, end);
        while (true) {
            Level &level = m_levels[m_depth - 1];
            if (!level.inItem) {
                if (level.next == level.end) {
                    --m_depth;
                    moveInto(level.items,
                             m_depth == 0 ? into : m_levels[m_depth - 1].items.back().subcommands);
                    if (m_depth == 0)
                        return true;
                    // The parent's "subcommands" member is read.
                    ++m_levels[m_depth - 1].member;
                    continue;
                }
                if (!startItem(level))
                    return false;
            }
            // The members are walked with iterators of this frame, which the compiler keeps at hand; the
            // level keeps them only while its children are read.
            Step step = Step::next;
            ondemand::object_iterator next = level.member;
            const ondemand::object_iterator end = level.members;
            for (; next != end; ++next) {
                step = member(next, level);
                if (step != Step::next)
                    break;
            }
            level.member = next;
            if (step == Step::fail)
                return false;
            if (step == Step::descend)
                continue;
            if (!level.hasTerminal)
                level.items.back().targetTerminal = fallbackTerminal();
            if (!level.hasID || !level.hasName || !level.hasCommand)
                return false;
            level.inItem = false;
            ++level.next;
        }
    }

    // Whether an array of items may stand at the next level: an array counts one level of nesting, its
    // items another.
    bool nestingAllowed() const { return 2 * m_depth + 1 <= maxNesting; }

    void enter(ondemand::array_iterator first, ondemand::array_iterator end) {
        if (m_levels.size() <= m_depth)
            m_levels.emplace_back();
        Level &level = m_levels[m_depth];
        level.items.clear();
        level.inItem = false;
        level.next = first;
        level.end = end;
        ++m_depth;
    }

    bool startItem(Level &level) {
        if (2 * m_depth > maxNesting)
            return false;
        ondemand::object object;
        if ((*level.next).get_object().get(object) || object.begin().get(level.member) ||
            object.end().get(level.members))
            return false;
        level.items.push_back(CommandItemDecoding::blankItem());
        level.inItem = true;
        level.hasID = level.hasName = level.hasCommand = level.hasTerminal = false;
        return true;
    }

    static void moveInto(std::vector<CommandItem> &items, QList<CommandItem> &into) {
        if (!items.empty()) {
            into.reserve(qsizetype(items.size()));
            for (CommandItem &item : items)
                into.append(std::move(item));
        }
        items.clear();
    }

    // A scalar value, consumed and checked as Qt's reader checks it.
    struct Scalar {
        ondemand::json_type type;
        Text text;
        bool flag = false;
    };

    // Of a key given twice the last counts, so each value sets its field afresh, null included.
    Step member(ondemand::object_iterator &at, Level &level) {
        ondemand::field field;
        if ((*at).get(field))
            return Step::fail;
        // Keys are matched on all their characters: Qt looks a key up with a mark in front as a key of its
        // own, although it shows that key without it.
        std::string_view name;
        if (!plainKey(field, name) && field.unescaped_key().get(name))
            return Step::fail;
        const std::optional<Key> key = CommandItemDecoding::keyNamed(name);
        ondemand::value &value = field.value();
        ondemand::json_type type;
        if (value.type().get(type))
            return Step::fail;
        if (type == ondemand::json_type::array || type == ondemand::json_type::object) {
            // Only children are taken apart here; any other array or object is the thorough reader's.
            ondemand::array children;
            ondemand::array_iterator first, end;
            if (key != Key::subcommands || type != ondemand::json_type::array || !nestingAllowed() ||
                value.get_array().get(children) || children.begin().get(first) || children.end().get(end))
                return Step::fail;
            level.items.back().subcommands.clear();
            // Most items have no children: there is no level to go down to.
            if (first == end)
                return Step::next;
            enter(first, end);
            return Step::descend;
        }
        Scalar scalar{type, {}, false};
        if (!consume(value, scalar))
            return Step::fail;
        if (!key)
            return Step::next;
        return apply(*key, scalar, level) ? Step::next : Step::fail;
    }

    bool apply(Key key, const Scalar &scalar, Level &level) {
        CommandItem &item = level.items.back();
        const bool null = scalar.type == ondemand::json_type::null;
        const bool isText = scalar.type == ondemand::json_type::string;
        switch (key) {
        case Key::id: {
            const std::optional<QUuid> id =
                isText ? CommandItemDecoding::uuidFromText(scalar.text.kept()) : std::nullopt;
            if (!id)
                return false;
            item.id = *id;
            level.hasID = true;
            return true;
        }
        case Key::name:
            level.hasName = isText;
            item.name = scalar.text.string();
            return isText;
        case Key::command:
            level.hasCommand = isText;
            item.command = scalar.text.string();
            return isText;
        case Key::workingDirectory:
            return optionalText(null, isText, scalar.text, item.workingDirectory);
        case Key::iconName:
            return optionalText(null, isText, scalar.text, item.iconName);
        case Key::tmuxTarget:
            return optionalText(null, isText, scalar.text, item.tmuxTarget);
        case Key::targetTerminal: {
            const std::optional<TargetTerminal> known =
                isText ? terminalNames().find(scalar.text.kept()) : std::nullopt;
            item.targetTerminal = known ? *known : fallbackTerminal();
            level.hasTerminal = true;
            return true;
        }
        case Key::executionMode:
            item.executionMode = (isText ? modeNames().find(scalar.text.kept()) : std::nullopt)
                                     .value_or(ExecutionMode::newTab);
            return true;
        case Key::colorTag:
            item.colorTag = isText ? colorNames().find(scalar.text.kept()) : std::nullopt;
            return true;
        case Key::keepCurrentDirectory:
            return flag(scalar, item.keepCurrentDirectory);
        case Key::requiresConfirmation:
            return flag(scalar, item.requiresConfirmation);
        case Key::subcommands:
            item.subcommands.clear();
            return null;
        }
        return false;
    }

    // Every value of the file is consumed, also those of keys the reader does not know: a value left
    // unread would be skipped unchecked, and so would whatever follows it up to the next member.
    static bool consume(ondemand::value &value, Scalar &scalar) {
        switch (scalar.type) {
        case ondemand::json_type::string:
            return string(value, scalar.text);
        case ondemand::json_type::number:
            return number(value);
        case ondemand::json_type::boolean:
            return !value.get_bool().get(scalar.flag);
        case ondemand::json_type::null: {
            bool null = false;
            return !value.is_null().get(null) && null;
        }
        default:
            return false;
        }
    }

    // Most texts hold no escape: they are taken from the file's bytes where they stand, rather than
    // copied out first (the stage before has checked their UTF-8 and where they end).
    static bool string(ondemand::value &value, Text &text) {
        const char *const start = value.raw_json_token().data() + 1;
        const char *const end = quoteOrBackslash(start);
        if (*end == '\\') {
            text.escaped = true;
            return !value.get_string().get(text.utf8);
        }
        ondemand::raw_json_string raw;
        if (value.get_raw_json_string().get(raw))
            return false;
        text.utf8 = std::string_view(start, std::size_t(end - start));
        return true;
    }

    // Qt's reader refuses a number that does not fit a double, also one too small for it: a mantissa with a
    // digit other than zero that comes out as zero.
    static bool number(ondemand::value &value) {
        const std::string_view token = value.raw_json_token();
        ondemand::number number;
        if (value.get_number().get(number))
            return false;
        if (number.get_number_type() != ondemand::number_type::floating_point_number ||
            number.get_double() != 0.0)
            return true;
        const std::string_view mantissa = token.substr(0, token.find_first_of("eE"));
        return mantissa.find_first_of("123456789") == std::string_view::npos;
    }

    static bool plainKey(ondemand::field &field, std::string_view &text) {
        const char *const start = reinterpret_cast<const char *>(field.key().raw());
        const char *const end = quoteOrBackslash(start);
        if (*end == '\\')
            return false;
        text = std::string_view(start, std::size_t(end - start));
        return true;
    }

    static bool optionalText(bool null, bool isText, const Text &text, std::optional<QString> &into) {
        if (null)
            into.reset();
        else if (isText)
            into = text.string();
        return null || isText;
    }

    static bool flag(const Scalar &scalar, bool &into) {
        into = scalar.type == ondemand::json_type::boolean && scalar.flag;
        return scalar.type == ondemand::json_type::boolean || scalar.type == ondemand::json_type::null;
    }

    // An unknown terminal gets the default of the moment the file is read; that asks the file system, so
    // once per file.
    TargetTerminal fallbackTerminal() {
        if (!m_fallbackTerminal)
            m_fallbackTerminal = TargetTerminals::preferredDefault();
        return *m_fallbackTerminal;
    }

    std::optional<TargetTerminal> m_fallbackTerminal;
    // A deque, so that a deeper level does not move the levels above while they are read.
    std::deque<Level> m_levels;
    std::size_t m_depth = 0;
};

} // namespace

namespace StorageQuickReader {

static_assert(padding >= qsizetype(simdjson::SIMDJSON_PADDING));

PaddedBytes::PaddedBytes(const QByteArray &bytes) : m_bytes(bytes) {
    if (roomBehind(m_bytes) >= padding)
        return;
    QByteArray copy;
    copy.reserve(bytes.size() + padding);
    copy.append(QByteArrayView(bytes));
    m_bytes = std::move(copy);
}

std::optional<QList<CommandItem>> items(const PaddedBytes &bytes) {
    // The parser's buffers are as large as the file: they live only for this reading.
    ondemand::parser parser;
    ondemand::document document;
    const std::string_view data = bytes.data();
    if (parser.iterate(data.data(), data.size(), bytes.readable()).get(document))
        return std::nullopt;
    return Reader().document(document);
}

} // namespace StorageQuickReader
