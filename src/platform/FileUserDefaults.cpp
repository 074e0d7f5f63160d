#include "platform/FileUserDefaults.h"

#include "platform/OwnerOnlyFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct FileUserDefaults::Private {
    explicit Private(const QString &path) : settings(path, QSettings::IniFormat) {}
    QSettings settings;
};

namespace {

// The settings may hold paths and remembered command values: only the user may read them. The file is
// created before QSettings first writes it, and QSettings keeps the mode when it replaces the file.
void prepareOwnerOnlyFile(const QString &path) {
    (void)makeOwnerOnlyPath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

} // namespace

FileUserDefaults::FileUserDefaults(const QString &path) {
    const QString file = path.isEmpty() ? defaultPath() : path;
    prepareOwnerOnlyFile(file);
    d = std::make_unique<Private>(file);
}

FileUserDefaults::~FileUserDefaults() = default;

QString FileUserDefaults::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zorvane/zorvane.conf");
}

QString FileUserDefaults::path() const {
    return d->settings.fileName();
}

QVariant FileUserDefaults::value(const QString &key) const {
    return d->settings.value(key);
}

void FileUserDefaults::setValue(const QString &key, const QVariant &value) {
    d->settings.setValue(key, value);
    d->settings.sync();
    ::chmod(QFile::encodeName(path()).constData(), 0600);
}

void FileUserDefaults::remove(const QString &key) {
    d->settings.remove(key);
    d->settings.sync();
}
