/*
 * Compares a path with the home folder as plain text, and climbs from a path to the first folder
 * that exists.
 */
#include "ui/common/PathText.h"

#include <QDir>
#include <QFileInfo>

QString abbreviatedPath(const QString &path) {
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps siblings out: with home /home/me, /home/me2/x stays unchanged.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString nearestExistingFolder(const QString &path) {
    if (path.isEmpty() || QDir::isRelativePath(path))
        return QDir::homePath();
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // A root is its own parent, which ends the climb.
        if (parent == folder)
            return QDir::homePath();
        folder = parent;
    }
    return folder;
}
