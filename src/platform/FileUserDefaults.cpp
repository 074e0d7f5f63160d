#include "platform/FileUserDefaults.h"

#include "platform/BesideFile.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/OwnerOnlyFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Problem = FileUserDefaults::Problem;

// What was found at each settings file this run: the file is looked at once, and every later instance
// on it (start-up asks for the storage path before the application exists) still tells of it.
std::optional<Problem> recordedProblem(const QString &path, const std::optional<Problem> &found = {}) {
    static QMutex mutex;
    static QHash<QString, Problem> problems;
    const QMutexLocker locker(&mutex);
    if (found)
        problems.insert(path, *found);
    if (const auto known = problems.constFind(path); known != problems.cend())
        return *known;
    return std::nullopt;
}

// Settings are a few lines of text; a file far larger is none that Zorvane wrote.
constexpr qint64 largestSettingsFile = 16 * 1024 * 1024;

enum class Found { usable, notRegular, unreadable };

// Looked at without ever blocking: a pipe in the file's place would wait for a writer forever.
Found inspect(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return Found::usable;
    if (!S_ISREG(status.st_mode))
        return Found::notRegular;
    const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return Found::unreadable;
    if (status.st_size > largestSettingsFile) {
        ::close(descriptor);
        return Found::unreadable;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t read = ::read(descriptor, bytes.data() + filled, std::size_t(bytes.size() - filled));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        filled += read;
    }
    const int readError = filled < bytes.size() ? errno : 0;
    ::close(descriptor);
    if (readError)
        return Found::unreadable;
    // The settings are written as text: a file with bytes no text holds would be rewritten from nothing.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    return bytes.contains('\0') || utf8.hasError() ? Found::unreadable : Found::usable;
}

// Moves the file aside as "zorvane.unreadable-yyyyMMdd-HHmmss.conf", readable by its owner only.
std::optional<QString> setAside(const QString &path) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString extension = QFileInfo(path).suffix();
    QString aside = besideFile(path, u"unreadable", now, extension);
    for (int copy = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++copy)
        aside = besideFile(path, u"unreadable", now, extension, copy);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    ::chmod(QFile::encodeName(aside).constData(), 0600);
    return aside;
}

// The settings may hold paths and remembered command values: only the user may read them. The file is
// created before QSettings first writes it, and QSettings keeps the mode when it replaces the file.
void prepareOwnerOnlyFile(const QString &path) {
    (void)makeOwnerOnlyPath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

} // namespace

struct FileUserDefaults::Private {
    // Absent when the path holds no file to keep settings in: they then last as long as the process.
    std::optional<QSettings> settings;
    InMemoryUserDefaults inMemory;
    QString path;
    std::optional<Problem> problem;
};

FileUserDefaults::FileUserDefaults(const QString &path) : d(std::make_unique<Private>()) {
    const QString file = path.isEmpty() ? defaultPath() : path;
    d->path = file;
    d->problem = recordedProblem(file);
    if (!d->problem) {
        switch (inspect(file)) {
        case Found::usable:
            break;
        case Found::notRegular:
            d->problem = recordedProblem(file, Problem{Problem::unused, {}});
            break;
        case Found::unreadable:
            // Kept before anything is written over it: it may hold the user's only record of the settings.
            if (const auto aside = setAside(file))
                d->problem = recordedProblem(file, Problem{Problem::setAside, *aside});
            else
                d->problem = recordedProblem(file, Problem{Problem::unused, {}});
            break;
        }
    }
    if (d->problem && d->problem->kind == Problem::unused && inspect(file) != Found::usable)
        return;
    prepareOwnerOnlyFile(file);
    d->settings.emplace(file, QSettings::IniFormat);
}

FileUserDefaults::~FileUserDefaults() = default;

QString FileUserDefaults::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zorvane/zorvane.conf");
}

QString FileUserDefaults::path() const {
    return d->path;
}

const std::optional<FileUserDefaults::Problem> &FileUserDefaults::problem() const {
    return d->problem;
}

QVariant FileUserDefaults::value(const QString &key) const {
    if (!d->settings)
        return d->inMemory.value(key);
    return d->settings->value(key);
}

void FileUserDefaults::setValue(const QString &key, const QVariant &value) {
    if (!d->settings) {
        d->inMemory.setValue(key, value);
        return;
    }
    d->settings->setValue(key, value);
    d->settings->sync();
    ::chmod(QFile::encodeName(path()).constData(), 0600);
}

void FileUserDefaults::remove(const QString &key) {
    if (!d->settings) {
        d->inMemory.remove(key);
        return;
    }
    d->settings->remove(key);
    d->settings->sync();
}
