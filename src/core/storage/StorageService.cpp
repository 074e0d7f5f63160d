#include "core/storage/StorageService.h"

#include "core/l10n/L10n.h"

#include "core/storage/StorageFormat.h"
#include "platform/OwnerOnlyFolders.h"
#include "platform/SystemError.h"
#include "platform/UserDefaults.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <unistd.h>

namespace {

// Where the data folders live: the user's data folder, else the private temporary folder.
QString dataRoot() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        return data;
    return userTemporaryFolder();
}

QString absoluteFilePath(const QString &path) {
    // Kept exactly as given apart from being made absolute: a custom path may hold blanks that belong to it.
    return QFileInfo(path).isAbsolute() ? path : QFileInfo(path).absoluteFilePath();
}

void releaseLater(int descriptor) {
    QThreadPool::globalInstance()->start([descriptor] { ::close(descriptor); });
}

// Hands all of `bytes` to the file, or answers the system's error. Qt's own writes report a write that
// the disk took only in part (a full disk, most often) as "Unknown error"; the next write gives the reason.
int writeAll(int descriptor, QByteArrayView bytes) {
    const char *next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        next += written;
        left -= written;
    }
    return 0;
}

// Why a file call failed, in the user's language: Qt keeps only the system's text, the error number is still
// where the failed call left it.
QString reasonOf(const QFileDevice &file) {
    return L10n::systemError(errno, file.errorString());
}

// The tree holds the user's commands, often with tokens in them: whatever the umask, the folder or the
// mode of a file it came from, only the user may read it. A reader sees the old content or the new one,
// never half a file, and a failed write leaves the old file as it was.
// `fill` writes the content to the open file's descriptor and answers the system's error, 0 when all of
// it went in.
std::expected<void, StorageError> writeOwnerOnlyFile(const QString &path,
                                                     const std::function<int(int)> &fill) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(StorageError{reasonOf(file)});
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        file.cancelWriting();
        return std::unexpected(
            StorageError{L10n::format("storage.error.make_private", path, L10n::systemError(error))});
    }
    if (const int error = fill(file.handle())) {
        file.cancelWriting();
        return std::unexpected(StorageError{L10n::systemError(error)});
    }
    // The file being replaced stays open until the new one is in its place: the last close of a file
    // releases its blocks on the disk, which for a large file took as long again as writing the new
    // one, and that is left to a thread of its own rather than to the save.
    const int replaced =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const bool committed = file.commit();
    if (replaced >= 0)
        releaseLater(replaced);
    if (!committed)
        return std::unexpected(StorageError{reasonOf(file)});
    return {};
}

std::expected<void, StorageError> writeOwnerOnlyFile(const QString &path, const QByteArray &bytes) {
    return writeOwnerOnlyFile(path, [&](int descriptor) { return writeAll(descriptor, bytes); });
}

// Each piece is handed to the disk at once, so that the sync at the end of the save finds little left to
// wait for: the encoding of the rest and the disk's work overlap.
int writeEncoded(int descriptor, const QList<CommandItem> &items) {
    qint64 offset = 0;
    int error = 0;
    (void)StorageFormat::encode(items, [&](QByteArrayView chunk) {
        error = writeAll(descriptor, chunk);
        if (error)
            return false;
#if defined(__linux__)
        // Only a hint: where it is refused, the sync at the end does all the work.
        (void)::sync_file_range(descriptor, offset, chunk.size(), SYNC_FILE_RANGE_WRITE);
#endif
        offset += chunk.size();
        return true;
    });
    return error;
}

} // namespace

StorageService::StorageService(const UserDefaults &userDefaults) {
    migrateEarlierVersionFile();
    m_fileURL = resolvedFileURL(userDefaults);
}

StorageService::StorageService(QString fileURL) : m_fileURL(absoluteFilePath(fileURL)) {}

QString StorageService::defaultFileURL() {
    return dataRoot() + QStringLiteral("/Zorvane/commands.json");
}

QString StorageService::earlierVersionFileURL() {
    return dataRoot() + QStringLiteral("/Tarvolen/commands.json");
}

QString StorageService::resolvedFileURL(const UserDefaults &userDefaults) {
    const std::optional<QString> custom = userDefaults.string(QString::fromLatin1(customStoragePathKey));
    if (custom && !custom->trimmed().isEmpty())
        return absoluteFilePath(*custom);
    return defaultFileURL();
}

void StorageService::migrateEarlierVersionFile() {
    const QString target = defaultFileURL();
    if (QFileInfo::exists(target))
        return;
    const QString earlier = earlierVersionFileURL();
    if (!QFileInfo::exists(earlier))
        return;
    const auto bytes = StorageFormat::readBytes(earlier);
    if (bytes && makeOwnerOnlyPath(QFileInfo(target).path()))
        (void)writeOwnerOnlyFile(target, *bytes);
}

std::optional<QDateTime> StorageService::modificationDate() const {
    const QFileInfo info(m_fileURL);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

bool StorageService::isEmptyOrMissing() const {
    const QFileInfo info(m_fileURL);
    return !info.exists() || info.size() == 0;
}

namespace {

// "<folder>/<name without extension>.<label>-yyyyMMdd-HHmmss<suffix>.json", beside the storage file.
QString besideFileURL(const QString &fileURL, QLatin1StringView label, const QDateTime &date,
                      const QString &suffix = {}) {
    const QFileInfo info(fileURL);
    QString stem = info.fileName();
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem.truncate(dot);
    const QString stamp = QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    return info.path() + QLatin1Char('/') + stem + QLatin1Char('.') + label + QLatin1Char('-') + stamp +
           suffix + QStringLiteral(".json");
}

} // namespace

QString StorageService::backupFileURL(const QString &fileURL, const QDateTime &date) {
    return besideFileURL(fileURL, QLatin1StringView("unreadable"), date);
}

QString StorageService::outsideVersionFileURL(const QString &fileURL, const QDateTime &date, int copy) {
    return besideFileURL(fileURL, QLatin1StringView("outside"), date,
                         copy > 1 ? QStringLiteral("-%1").arg(copy) : QString());
}

std::expected<QString, StorageError> StorageService::keepOutsideVersion(const QByteArray &bytes,
                                                                        const QDateTime &date) const {
    QString kept = outsideVersionFileURL(m_fileURL, date);
    for (int copy = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++copy)
        kept = outsideVersionFileURL(m_fileURL, date, copy);
    if (auto written = writeOwnerOnlyFile(kept, bytes); !written)
        return std::unexpected(written.error());
    return kept;
}

std::expected<std::optional<QString>, StorageError>
StorageService::backupUnreadableFile(const QDateTime &date) const {
    if (!QFileInfo::exists(m_fileURL))
        return std::optional<QString>{};
    const QString backup = backupFileURL(m_fileURL, date);
    if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink()) {
        QFile old(backup);
        if (!old.remove())
            return std::unexpected(StorageError{old.errorString()});
    }
    const auto bytes = StorageFormat::readBytes(m_fileURL);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (auto written = writeOwnerOnlyFile(backup, *bytes); !written)
        return std::unexpected(written.error());
    return std::optional<QString>{backup};
}

std::expected<void, StorageError> StorageService::write(const QList<CommandItem> &items,
                                                        const QString &fileURL) {
    const QString folder = QFileInfo(fileURL).absolutePath();
    if (const auto made = makeOwnerOnlyPath(folder); !made)
        return std::unexpected(StorageError{
            L10n::format("storage.error.create_folder", folder, L10n::systemError(made.error()))});

    return writeOwnerOnlyFile(fileURL, [&](int descriptor) { return writeEncoded(descriptor, items); });
}
