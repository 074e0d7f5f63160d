#include "core/storage/StorageFormat.h"
#include "core/l10n/L10n.h"

#include "core/model/CommandItemDecoding.h"
#include "core/storage/FileStamp.h"
#include "core/storage/StorageQuickReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>

#include <future>
#include <optional>

namespace {

std::expected<QList<CommandItem>, StorageError>
itemsOrError(std::expected<QList<CommandItem>, QString> items) {
    if (!items)
        return std::unexpected(StorageError{items.error()});
    return std::move(*items);
}

// The thorough reader, and the judge of every file: it answers whatever the quick one leaves, and its
// messages are the ones the user has always been shown for a file that is not JSON or breaks a rule.
std::expected<QList<CommandItem>, StorageError> decodeWithQt(const QByteArray &bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(StorageError{L10n::format("error.json.at_offset", parseError.errorString(),
                                                         QString::number(parseError.offset))});
    if (!document.isArray())
        return std::unexpected(StorageError{QStringLiteral("Expected a JSON array of commands.")});
    return itemsOrError(commandItemsFromJson(document.array()));
}

} // namespace

namespace StorageFormat {

std::expected<QList<CommandItem>, StorageError> decode(const QByteArray &bytes, Reader *answered) {
    if (auto items = StorageQuickReader::items(StorageQuickReader::PaddedBytes(bytes))) {
        if (answered)
            *answered = Reader::quick;
        return std::move(*items);
    }
    if (answered)
        *answered = Reader::thorough;
    return decodeWithQt(bytes);
}

std::expected<QByteArray, StorageError> readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(StorageError{file.errorString()});
    // Room for the fast reader's padding, so that it can parse the bytes where they are.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()) + StorageQuickReader::padding);
    bytes.resize(qsizetype(file.size()));
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read < 0)
        return std::unexpected(StorageError{file.errorString()});
    bytes.resize(read);
    // A file that grew meanwhile, or one whose size the system does not know in advance.
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(StorageError{file.errorString()});
    bytes.append(rest);
    return bytes;
}

namespace {

using Items = std::expected<QList<CommandItem>, StorageError>;

struct Prefetch {
    QString path;
    FileStamp stamp;
    std::future<Items> items;
};

std::optional<Prefetch> &pendingPrefetch() {
    static std::optional<Prefetch> pending;
    return pending;
}

Items readFileNow(const QString &path);

std::optional<Items> takePrefetched(const QString &path) {
    std::optional<Prefetch> &pending = pendingPrefetch();
    if (!pending || pending->path != path)
        return std::nullopt;
    Prefetch prefetch = std::move(*pending);
    pending.reset();
    Items items = prefetch.items.get();
    if (FileStamp::of(path) != prefetch.stamp)
        return std::nullopt;
    return items;
}

} // namespace

void prefetchFile(const QString &path) {
    // Qt takes the first thread that uses its objects for the application's main thread. The reading
    // thread opens the file before the application object exists; had it come first, the application
    // would be made on a thread Qt does not take for the main one, and its windows could stay undrawn.
    (void)QThread::currentThread();
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    if (!stamp)
        return;
    pendingPrefetch() = Prefetch{path, *stamp, std::async(std::launch::async, readFileNow, path)};
}

void awaitPrefetch() {
    if (const std::optional<Prefetch> &pending = pendingPrefetch())
        pending->items.wait();
}

std::expected<QList<CommandItem>, StorageError> readFile(const QString &path) {
    if (auto prefetched = takePrefetched(path))
        return std::move(*prefetched);
    return readFileNow(path);
}

namespace {

Items readFileNow(const QString &path) {
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (bytes->isEmpty())
        return QList<CommandItem>{};
    return decode(*bytes);
}

} // namespace

} // namespace StorageFormat
