#pragma once

#include <QString>

// The platform's abbreviation of a path for display: the home folder itself, or a path inside it, starts
// with "~". Any other path is shown as it stands.
QString abbreviatedPath(const QString &path);

// Where a folder dialog for `path` opens: the folder itself when it exists, else its nearest existing
// parent; the home folder for an empty or relative path, which names no place of its own.
QString nearestExistingFolder(const QString &path);
