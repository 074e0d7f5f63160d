/*
 * Finds which folders of a path are missing by walking up from the target, then creates them from
 * the top down with owner-only permissions.
 */
#include "core/storage/OwnerOnlyFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool makeOwnerOnlyPath(const QString &path) {
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(target).isDir())
        return true;

    QStringList missing;
    QString current = target;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        // The root is its own parent; stopping there keeps the loop from running forever.
        if (parent == current)
            break;
        current = parent;
    }
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Prepending has put the topmost folder first, so each parent exists before its child.
    for (const QString &folder : std::as_const(missing)) {
        // Another process may have made it meanwhile; what counts is that it exists afterwards.
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return false;
    }
    return QFileInfo(target).isDir();
}
