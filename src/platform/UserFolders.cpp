/*
 * An unset, empty or relative variable takes the fallback.
 */
#include "platform/UserFolders.h"

#include <QDir>

QString userTemporaryFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) ? runtime : QDir::tempPath();
}
