#include "core/storage/StorageFormat.h"

#include <QByteArray>
#include <QUuid>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The file's bytes are written straight from the items: going through Qt's generic JSON objects made every
// save of a large tree freeze the interface. The output is byte for byte what QJsonDocument's indented
// form gives with every "/" escaped, which earlier versions wrote, so files do not change by being resaved;
// only a U+FEFF that begins a text is escaped, where Qt writes it raw and then drops it when reading.
namespace {

// The raw values of an enumeration as bytes, by the value's number: made once rather than as a new text for
// every item written.
template <typename Enum> std::string_view rawText(Enum value, const QList<Enum> &cases) {
    static const std::vector<std::string> texts = [&] {
        std::vector<std::string> result;
        for (const Enum each : cases) {
            const auto index = std::size_t(each);
            if (result.size() <= index)
                result.resize(index + 1);
            result[index] = rawValue(each).toStdString();
        }
        return result;
    }();
    return texts.at(std::size_t(value));
}

std::string_view rawText(TargetTerminal value) {
    return rawText(value, TargetTerminals::allCases());
}
std::string_view rawText(ExecutionMode value) {
    return rawText(value, ExecutionModes::allCases());
}
std::string_view rawText(CommandColorTag value) {
    return rawText(value, CommandColorTags::allCases());
}

// Writes into a buffer through a cursor: QByteArray's append checks capacity and sharing at every call,
// which for a large tree cost more than the writing itself.
class Encoder {
public:
    static QByteArray document(const QList<CommandItem> &items) {
        // About what an item takes, so that a large tree is seldom copied while it grows.
        Encoder encoder(countItems(items) * 512 + 16, nullptr);
        encoder.items(items, 0);
        encoder.put("\n");
        encoder.m_out.truncate(encoder.m_size);
        return std::move(encoder.m_out);
    }

    static bool document(const QList<CommandItem> &items, const StorageFormat::ChunkWriter &write) {
        Encoder encoder(chunkSize + 4096, &write);
        encoder.items(items, 0);
        encoder.put("\n");
        encoder.flush();
        return !encoder.m_failed;
    }

private:
    // Large enough that writing costs few calls, small enough that the disk starts on the file early.
    static constexpr qsizetype chunkSize = 512 * 1024;

    Encoder(qsizetype expectedSize, const StorageFormat::ChunkWriter *write)
        : m_out(expectedSize, Qt::Uninitialized), m_write(write) {}

    // Hands what is written so far to the writer, if there is one; the buffer starts again.
    void flush() {
        if (!m_write || m_failed)
            return;
        if (m_size > 0 && !(*m_write)(QByteArrayView(m_out.constData(), m_size)))
            m_failed = true;
        m_size = 0;
    }

    static qsizetype countItems(const QList<CommandItem> &items) {
        qsizetype total = items.size();
        for (const CommandItem &item : items)
            total += countItems(item.subcommands);
        return total;
    }

    void items(const QList<CommandItem> &items, int level) {
        put("[\n");
        for (qsizetype i = 0; i < items.size() && !m_failed; ++i) {
            if (i > 0)
                put(",\n");
            indent(level + 1);
            item(items.at(i), level + 1);
            if (m_size >= chunkSize)
                flush();
        }
        if (!items.isEmpty())
            put("\n");
        indent(level);
        put("]");
    }

    // Keys in sorted order, as the format asks; absent optional values leave their key out.
    void item(const CommandItem &item, int level) {
        put("{\n");
        bool first = true;
        const auto key = [&](std::string_view name) {
            if (!first)
                put(",\n");
            first = false;
            indent(level + 1);
            char *at = room(qsizetype(name.size()) + 4);
            *at++ = '"';
            at = std::copy(name.begin(), name.end(), at);
            *at++ = '"';
            *at++ = ':';
            *at++ = ' ';
            m_size += qsizetype(name.size()) + 4;
        };
        const auto text = [&](std::string_view name, const QString &value) {
            key(name);
            string(value);
        };
        const auto word = [&](std::string_view name, std::string_view value) {
            key(name);
            quotedWord(value);
        };
        const auto flag = [&](std::string_view name, bool value) {
            key(name);
            put(value ? "true" : "false");
        };

        if (item.colorTag)
            word("colorTag", rawText(*item.colorTag));
        text("command", item.command);
        word("executionMode", rawText(item.executionMode));
        if (item.iconName)
            text("iconName", *item.iconName);
        key("id");
        uuid(item.id);
        flag("keepCurrentDirectory", item.keepCurrentDirectory);
        text("name", item.name);
        flag("requiresConfirmation", item.requiresConfirmation);
        key("subcommands");
        items(item.subcommands, level + 1);
        word("targetTerminal", rawText(item.targetTerminal));
        if (item.tmuxTarget)
            text("tmuxTarget", *item.tmuxTarget);
        if (item.workingDirectory)
            text("workingDirectory", *item.workingDirectory);
        put("\n");
        indent(level);
        put("}");
    }

    // A raw value: letters only, so nothing in it is escaped.
    void quotedWord(std::string_view value) {
        char *at = room(qsizetype(value.size()) + 2);
        *at++ = '"';
        at = std::copy(value.begin(), value.end(), at);
        *at = '"';
        m_size += qsizetype(value.size()) + 2;
    }

    // Space for `count` more bytes at the cursor; the caller advances m_size by what it wrote.
    char *room(qsizetype count) {
        if (m_size + count > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_size + count));
        return m_out.data() + m_size;
    }

    void put(std::string_view bytes) {
        std::copy(bytes.begin(), bytes.end(), room(qsizetype(bytes.size())));
        m_size += qsizetype(bytes.size());
    }

    void indent(int level) {
        const qsizetype count = qsizetype(level) * 4;
        std::fill_n(room(count), count, ' ');
        m_size += count;
    }

    static char hexDigit(unsigned value) { return char(value < 10 ? '0' + value : 'a' + value - 10); }
    static char upperHexDigit(unsigned value) { return char(value < 10 ? '0' + value : 'A' + value - 10); }

    // 8-4-4-4-12 upper-case digits without braces, as ids are written everywhere.
    void uuid(const QUuid &id) {
        char *const start = room(38);
        char *at = start;
        const auto hex = [&](quint64 value, int digits) {
            for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
                *at++ = upperHexDigit(unsigned(value >> shift) & 0xf);
        };
        *at++ = '"';
        hex(id.data1, 8);
        *at++ = '-';
        hex(id.data2, 4);
        *at++ = '-';
        hex(id.data3, 4);
        *at++ = '-';
        hex(quint64(id.data4[0]) << 8 | id.data4[1], 4);
        *at++ = '-';
        for (int i = 2; i < 8; ++i)
            hex(id.data4[i], 2);
        *at++ = '"';
        m_size += at - start;
    }

    // UTF-8, with JSON's short escapes, other control characters as \u00xx, every "/" as "\/", and a
    // surrogate that is not half of a pair as its \uxxxx escape, since it has no UTF-8 form. A U+FEFF at
    // the start is escaped too: readers take it raw there for a byte-order mark and drop it.
    void string(const QString &text) {
        // Six bytes is the most one UTF-16 unit can take (an escape); a pair takes four.
        char *const start = room(text.size() * 6 + 2);
        char *at = start;
        *at++ = '"';
        const char16_t *unit = reinterpret_cast<const char16_t *>(text.constData());
        const char16_t *const end = unit + text.size();
        if (unit != end && *unit == u'\uFEFF') [[unlikely]] {
            *at++ = '\\';
            at = escaped(at, *unit++);
        }
        while (unit != end) {
            if (end - unit >= plainBlock && isPlainBlock(unit)) {
                storePlainBlock(unit, at);
                unit += plainBlock;
                at += plainBlock;
                continue;
            }
            const char16_t c = *unit++;
            if (c < 0x80) {
                if (c >= 0x20 && c != u'"' && c != u'\\' && c != u'/') {
                    *at++ = char(c);
                    continue;
                }
                *at++ = '\\';
                switch (c) {
                case u'"':
                    *at++ = '"';
                    break;
                case u'\\':
                    *at++ = '\\';
                    break;
                case u'/':
                    *at++ = '/';
                    break;
                case u'\b':
                    *at++ = 'b';
                    break;
                case u'\f':
                    *at++ = 'f';
                    break;
                case u'\n':
                    *at++ = 'n';
                    break;
                case u'\r':
                    *at++ = 'r';
                    break;
                case u'\t':
                    *at++ = 't';
                    break;
                default:
                    at = escaped(at, c);
                }
            } else if (c < 0x800) {
                *at++ = char(0xc0 | c >> 6);
                *at++ = char(0x80 | (c & 0x3f));
            } else if (!QChar::isSurrogate(c)) {
                *at++ = char(0xe0 | c >> 12);
                *at++ = char(0x80 | (c >> 6 & 0x3f));
                *at++ = char(0x80 | (c & 0x3f));
            } else if (QChar::isHighSurrogate(c) && unit != end && QChar::isLowSurrogate(*unit)) {
                const char32_t point = QChar::surrogateToUcs4(c, *unit++);
                *at++ = char(0xf0 | point >> 18);
                *at++ = char(0x80 | (point >> 12 & 0x3f));
                *at++ = char(0x80 | (point >> 6 & 0x3f));
                *at++ = char(0x80 | (point & 0x3f));
            } else {
                *at++ = '\\';
                at = escaped(at, c);
            }
        }
        *at++ = '"';
        m_size += at - start;
    }

    // Most text is printable ASCII without a quote, backslash or slash: eight such units are written at
    // once, one byte each.
    static constexpr qsizetype plainBlock = 8;

#if defined(__SSE2__)
    static bool isPlainBlock(const char16_t *unit) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xff80))), _mm_setzero_si128());
        // Signed comparison is right here: every unit it decides on is below 0x80.
        const __m128i escaped = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)),
                                                          _mm_cmpeq_epi16(units, _mm_set1_epi16('"'))),
                                             _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('\\')),
                                                          _mm_cmpeq_epi16(units, _mm_set1_epi16('/'))));
        return _mm_movemask_epi8(_mm_andnot_si128(escaped, ascii)) == 0xffff;
    }
    static void storePlainBlock(const char16_t *unit, char *at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at), _mm_packus_epi16(units, units));
    }
#else
    static bool isPlainBlock(const char16_t *unit) {
        for (qsizetype i = 0; i < plainBlock; ++i) {
            const char16_t c = unit[i];
            if (c < 0x20 || c >= 0x80 || c == u'"' || c == u'\\' || c == u'/')
                return false;
        }
        return true;
    }
    static void storePlainBlock(const char16_t *unit, char *at) {
        for (qsizetype i = 0; i < plainBlock; ++i)
            at[i] = char(unit[i]);
    }
#endif

    // The "u" and four lower-case hex digits that follow a backslash.
    static char *escaped(char *at, char16_t c) {
        *at++ = 'u';
        *at++ = hexDigit(c >> 12 & 0xf);
        *at++ = hexDigit(c >> 8 & 0xf);
        *at++ = hexDigit(c >> 4 & 0xf);
        *at++ = hexDigit(c & 0xf);
        return at;
    }

    QByteArray m_out;
    qsizetype m_size = 0;
    const StorageFormat::ChunkWriter *m_write = nullptr;
    bool m_failed = false;
};

} // namespace

QByteArray StorageFormat::encode(const QList<CommandItem> &items) {
    return Encoder::document(items);
}

bool StorageFormat::encode(const QList<CommandItem> &items, const ChunkWriter &write) {
    return Encoder::document(items, write);
}
