#include "platform/OwnerOnlyFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

bool makeOwnerOnlyPath(const QString &path) {
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(target).isDir())
        return true;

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
        } else if (!QFileInfo(folder).isDir()) {
            // Another process may have made it meanwhile; what counts is that it exists afterwards.
            return false;
        }
    }
    return QFileInfo(target).isDir();
}
