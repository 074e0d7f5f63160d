#pragma once

#include "core/model/CommandItem.h"
#include "core/storage/StorageError.h"

#include <QByteArray>
#include <QList>

#include <expected>
#include <functional>

// The storage file's text: a JSON array of command items. Export and import use the same form.
namespace StorageFormat {

// Pretty-printed, keys sorted, every "/" inside a string written as "\/".
QByteArray encode(const QList<CommandItem> &items);

// Takes the next piece of an encoding; false stops it.
using ChunkWriter = std::function<bool(QByteArrayView chunk)>;

// The same bytes, handed to `write` in pieces as they are made, so that a large tree's file can be on its
// way to the disk while the rest is encoded. False when `write` stopped it.
bool encode(const QList<CommandItem> &items, const ChunkWriter &write);

// Which reader gave the answer: the quick one for an ordinary file, the thorough one for anything else.
enum class Reader { quick, thorough };

// Any valid JSON array of items; one item that does not decode rejects the whole text. Zero bytes are the
// caller's business (they stand for an empty tree in the storage file but are not JSON). The answer is
// always the thorough reader's; `answered`, when given, tells which reader gave it.
std::expected<QList<CommandItem>, StorageError> decode(const QByteArray &bytes, Reader *answered = nullptr);

// The largest file read as a tree: far beyond any a user made, and refused before it fills the memory.
inline constexpr qint64 largestFile = 256LL * 1024 * 1024;

// What a read is for: a file that may hold a tree (storage, backups, imports of a tree), or any file a
// project names, read off the interface thread, where a pipe may be waited on.
enum class Source { treeFile, anyFile };

// The whole content of a file, or why it could not be read. A tree file is opened so that nothing blocks,
// and only a regular one is read: a pipe, a device or a folder is refused at once, as is a file larger than
// `largestFile`.
std::expected<QByteArray, StorageError> readBytes(const QString &path, Source source = Source::treeFile);

// Reads the whole file; zero bytes give an empty tree.
std::expected<QList<CommandItem>, StorageError> readFile(const QString &path);

// Starts readFile(path) on another thread, so that start-up can do other work meanwhile. The next
// readFile() of the same path on this thread takes that result, unless the file has changed since or was
// replaced by another (its inode, change time, size or modification time differ); a missing file is not
// read ahead.
void prefetchFile(const QString &path);
// Waits until the read-ahead begun last has read its file (tests change the file only after that).
void awaitPrefetch();

} // namespace StorageFormat
