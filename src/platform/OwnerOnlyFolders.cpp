#include "platform/OwnerOnlyFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

std::expected<void, int> makeOwnerOnlyPath(const QString &path) {
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(target).isDir())
        return {};

    QStringList missing;
    QString current = target;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            break;
        current = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0) {
            // The umask may take bits off the mode a folder is made with; the folder is ours to set.
            ::chmod(native.constData(), 0700);
            continue;
        }
        // Read before anything else can set it.
        const int error = errno;
        // Another process may have made it meanwhile; what counts is that it exists afterwards.
        if (!QFileInfo(folder).isDir())
            return std::unexpected(error == EEXIST ? ENOTDIR : error);
    }
    // No call failed: something that is not a folder stands where one should be.
    if (!QFileInfo(target).isDir())
        return std::unexpected(ENOTDIR);
    return {};
}
