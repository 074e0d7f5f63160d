#include "core/storage/StorageService.h"

#include "core/l10n/L10n.h"
#include "core/storage/StorageFormat.h"
#include "platform/BesideFile.h"
#include "platform/OwnerOnlyFolders.h"
#include "platform/UserDefaults.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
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

std::expected<FileStamp, StorageError> failure(const QString &text) {
    return std::unexpected(StorageError{text});
}

// Where a save really writes: a link to a file is kept, and the file it leads to is replaced.
QString writtenPath(const QString &path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// "<name>.zorvane-save-XXXXXX" beside the file, made so that no other file is ever opened in its place.
int makeTemporaryFile(const QString &target, QString &made) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = target + QLatin1String(StorageService::temporaryMark);
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const int descriptor = ::open(QFile::encodeName(name).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            made = name;
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

std::optional<FileStamp> stampOf(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileStamp::of(status);
}

// The tree holds the user's commands, often with tokens in them: whatever the umask, the folder or the
// mode of a file it came from, only the user may read it. A reader sees the old content or the new one,
// never half a file, and a failed write leaves the old file as it was.
// `fill` writes the content to the open file's descriptor and answers the system's error, 0 when all of
// it went in. `beforeReplace` has the last word before the new file takes the old one's place.
// The answer is the stamp of the file written, taken from the file itself: one taken from the path after
// the replacement would take a write that landed in between for this one.
std::expected<FileStamp, StorageError>
writeOwnerOnlyFile(const QString &path, const std::function<int(int)> &fill,
                   const StorageService::BeforeReplace &beforeReplace) {
    const QString target = writtenPath(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat existing {};
    if (::stat(nativeTarget.constData(), &existing) == 0) {
        // A device, a pipe or a folder in the file's place is never replaced by a file.
        if (!S_ISREG(existing.st_mode))
            return failure(L10n::format("error.storage_not_regular_file", path));
        if (::access(nativeTarget.constData(), W_OK) != 0)
            return failure(L10n::systemErrorAt(path, EACCES));
    }
    QString temporary;
    const int descriptor = makeTemporaryFile(target, temporary);
    if (descriptor < 0)
        return failure(L10n::systemError(errno));
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    const auto abandon = [&](const QString &text) {
        ::close(descriptor);
        ::unlink(nativeTemporary.constData());
        return failure(text);
    };
    if (::fchmod(descriptor, S_IRUSR | S_IWUSR) != 0)
        return abandon(L10n::format("storage.error.make_private", path, L10n::systemError(errno)));
    if (const int error = fill(descriptor))
        return abandon(L10n::systemError(error));
    if (::fdatasync(descriptor) != 0)
        return abandon(L10n::systemError(errno));
    const std::optional<FileStamp> written = stampOf(descriptor);
    if (!written)
        return abandon(L10n::systemError(errno));
    if (beforeReplace) {
        if (auto allowed = beforeReplace(); !allowed)
            return abandon(allowed.error().description);
    }
    // The file being replaced stays open until the new one is in its place: the last close of a file
    // releases its blocks on the disk, which for a large file took as long again as writing the new
    // one, and that is left to a thread of its own rather than to the save.
    const int replaced = ::open(nativeTarget.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const bool renamed = ::rename(nativeTemporary.constData(), nativeTarget.constData()) == 0;
    const int renameError = errno;
    if (replaced >= 0)
        releaseLater(replaced);
    if (!renamed)
        return abandon(L10n::systemError(renameError));
    // The rename itself moves the change time; only that is taken as the save's own. Had another
    // program written into the new file already, its size or time differs, and the next save looks.
    FileStamp stamp = *written;
    if (const std::optional<FileStamp> now = stampOf(descriptor);
        now && now->size == stamp.size && now->modified == stamp.modified && now->inode == stamp.inode)
        stamp = *now;
    ::close(descriptor);
    return stamp;
}

std::expected<FileStamp, StorageError> writeOwnerOnlyFile(const QString &path, const QByteArray &bytes) {
    return writeOwnerOnlyFile(path, [&](int descriptor) { return writeAll(descriptor, bytes); }, {});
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

QString StorageService::backupFileURL(const QString &fileURL, const QDateTime &date) {
    return besideFile(fileURL, u"unreadable", date, u"json");
}

QString StorageService::outsideVersionFileURL(const QString &fileURL, const QDateTime &date, int copy) {
    return besideFile(fileURL, u"outside", date, u"json", copy);
}

namespace {

// The copy of another program's version made last beside the file: the latest time in its name, and of
// one second the highest number.
std::optional<QString> newestOutsideVersion(const QString &fileURL) {
    const QFileInfo info(fileURL);
    QString stem = info.fileName();
    if (const qsizetype dot = stem.lastIndexOf(QLatin1Char('.')); dot > 0)
        stem.truncate(dot);
    const QRegularExpression form(QStringLiteral("^%1\\.outside-(\\d{8}-\\d{6})(?:-(\\d+))?\\.json$")
                                      .arg(QRegularExpression::escape(stem)));
    std::optional<std::pair<QString, int>> newest;
    QString newestName;
    const QStringList names = info.absoluteDir().entryList(QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = form.match(name);
        if (!match.hasMatch())
            continue;
        const std::pair<QString, int> order{match.captured(1),
                                            match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()};
        if (!newest || order > *newest) {
            newest = order;
            newestName = name;
        }
    }
    if (!newest)
        return std::nullopt;
    return info.absoluteDir().filePath(newestName);
}

} // namespace

std::expected<QString, StorageError> StorageService::keepOutsideVersion(const QByteArray &bytes,
                                                                        const QDateTime &date) const {
    // The same version written again and again by another program is kept once.
    if (const std::optional<QString> newest = newestOutsideVersion(m_fileURL);
        newest && QFileInfo(*newest).size() == bytes.size()) {
        if (const auto held = StorageFormat::readBytes(*newest); held && *held == bytes)
            return *newest;
    }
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

std::expected<FileStamp, StorageError> StorageService::write(const QList<CommandItem> &items,
                                                             const QString &fileURL,
                                                             const BeforeReplace &beforeReplace) {
    const QString folder = QFileInfo(fileURL).absolutePath();
    if (const auto made = makeOwnerOnlyPath(folder); !made)
        return std::unexpected(StorageError{
            L10n::format("storage.error.create_folder", folder, L10n::systemError(made.error()))});

    return writeOwnerOnlyFile(
        fileURL, [&](int descriptor) { return writeEncoded(descriptor, items); }, beforeReplace);
}

void StorageService::removeStaleTemporaryFiles(const QString &fileURL) {
    const QFileInfo info(writtenPath(fileURL));
    const QString prefix = info.fileName() + QLatin1String(temporaryMark);
    const QDir folder = info.absoluteDir();
    // Compared by hand, not by a name filter: the file's own name may hold the filter's wildcards.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        // Only what a save of this user left behind: a regular file, never a link, of exactly that form.
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == ::geteuid())
            (void)::unlink(native.constData());
    }
}
