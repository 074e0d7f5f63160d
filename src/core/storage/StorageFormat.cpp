#include "core/storage/StorageFormat.h"

#include "core/l10n/L10n.h"
#include "core/model/CommandItemDecoding.h"
#include "core/storage/FileStamp.h"
#include "core/storage/StorageQuickReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::expected<QByteArray, StorageError> readBytes(const QString &path, Source source) {
    const bool treeFile = source == Source::treeFile;
    // Opened so that nothing blocks: a pipe in the file's place would wait for a writer forever.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOCTTY | (treeFile ? O_NONBLOCK : 0));
    if (descriptor < 0)
        return std::unexpected(StorageError{L10n::systemError(errno)});
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::unexpected(StorageError{L10n::systemError(errno)});
    // A device would be read without end; a file of this size is no tree a user made.
    if (treeFile && !S_ISREG(status.st_mode))
        return std::unexpected(StorageError{L10n::format("error.storage_not_regular_file", path)});
    if (treeFile && status.st_size > largestFile)
        return std::unexpected(StorageError{L10n::format("error.storage_file_too_large", path)});
    // Room for the fast reader's padding, so that it can parse the bytes where they are.
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size) + StorageQuickReader::padding);
    bytes.resize(qsizetype(status.st_size));
    qsizetype filled = 0;
    // A file that grows meanwhile is read on, up to the same bound.
    char more[65536];
    for (;;) {
        const bool inPlace = filled < bytes.size();
        const ssize_t read =
            inPlace ? ::read(descriptor, bytes.data() + filled, std::size_t(bytes.size() - filled))
                    : ::read(descriptor, more, sizeof more);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(StorageError{L10n::systemError(errno)});
        }
        if (read == 0)
            break;
        if (inPlace) {
            filled += read;
            continue;
        }
        if (treeFile && bytes.size() + read > largestFile)
            return std::unexpected(StorageError{L10n::format("error.storage_file_too_large", path)});
        bytes.append(more, read);
        filled = bytes.size();
    }
    bytes.resize(filled);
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
