#pragma once

#include "core/model/TerminalCatalogue.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// How the storage file's quick reader takes a text from the file's bytes, as Qt's reader would read it.
namespace StorageQuickText {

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

inline const RawNames<TargetTerminal> &terminalNames() {
    static const RawNames<TargetTerminal> names(TargetTerminals::allCases());
    return names;
}
inline const RawNames<ExecutionMode> &modeNames() {
    static const RawNames<ExecutionMode> names(ExecutionModes::allCases());
    return names;
}
inline const RawNames<CommandColorTag> &colorNames() {
    static const RawNames<CommandColorTag> names(CommandColorTags::allCases());
    return names;
}

// A text of the file as Qt's reader sees it. Qt drops one byte-order mark in front of a text written
// without escapes (it decodes those with QString::fromUtf8) and keeps every character of a text with
// escapes, "\ufeff" included.
struct Text {
    std::string_view utf8;
    bool escaped = false;

    // Byte by byte: a comparison of three bytes through memcmp costs a call for every text of the file.
    bool startsWithMark() const {
        return utf8.size() >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF';
    }
    // The characters that Qt's reader keeps, as UTF-8.
    std::string_view kept() const { return !escaped && startsWithMark() ? utf8.substr(3) : utf8; }
    QString string() const {
        if (escaped && startsWithMark()) [[unlikely]]
            return keepingTheMark();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    QString keepingTheMark() const {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    }
};

// The high bit of each byte of `bytes` that equals `wanted`; exact up to the first such byte, which is
// all the scan asks.
inline std::uint64_t bytesEqual(std::uint64_t bytes, char wanted) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t differing = bytes ^ (ones * std::uint8_t(wanted));
    return (differing - ones) & ~differing & (ones << 7);
}

// The first '"' or '\\' from `from` on, which the stage before has made sure is there: the end of a
// text, or where its escapes begin. Eight bytes at a time, as every member of the file passes here; the
// padding behind the data keeps the reads past a text's end inside the buffer.
inline const char *quoteOrBackslash(const char *from) {
    if constexpr (std::endian::native == std::endian::little) {
        while (true) {
            std::uint64_t bytes;
            std::memcpy(&bytes, from, sizeof bytes);
            if (const std::uint64_t found = bytesEqual(bytes, '"') | bytesEqual(bytes, '\\'))
                return from + std::countr_zero(found) / 8;
            from += sizeof bytes;
        }
    }
    while (*from != '"' && *from != '\\')
        ++from;
    return from;
}

} // namespace StorageQuickText
