#pragma once

#include "core/model/CommandItem.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <string_view>

// The storage file's common case, read in one pass without building a document first: a valid file of
// well-formed items. Anything else (a file that is not JSON, an item that breaks a rule, a value this
// reader does not take apart, nesting deeper than the thorough reader allows) gives no answer, and the
// caller reads the file the thorough way, which reaches the same tree for every file this reader accepts
// and says precisely what is wrong with the others.
namespace StorageQuickReader {

// The room the reader needs behind the data.
inline constexpr qsizetype padding = 64;

// Bytes with the room behind their end that the reader reads into. Only room behind the data counts: a
// buffer may have its free room in front (after bytes were taken off its start), which is of no use here.
class PaddedBytes {
public:
    // The bytes where they are when they have that room, else a copy that has it.
    // (readBytes() leaves it behind what it reads.)
    explicit PaddedBytes(const QByteArray &bytes);

    std::string_view data() const { return {m_bytes.constData(), std::size_t(m_bytes.size())}; }
    // The data and the room behind it.
    std::size_t readable() const { return std::size_t(m_bytes.size() + roomBehind(m_bytes)); }
    // Whether the bytes given were used where they are.
    bool sharesBytesWith(const QByteArray &bytes) const { return m_bytes.constData() == bytes.constData(); }

    // Taken by value: a shared copy costs a count, and Qt gives the buffer's layout only to a non-const
    // array.
    static qsizetype roomBehind(QByteArray bytes) { return bytes.data_ptr().freeSpaceAtEnd(); }

private:
    QByteArray m_bytes;
};

std::optional<QList<CommandItem>> items(const PaddedBytes &bytes);

} // namespace StorageQuickReader
