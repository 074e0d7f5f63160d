#pragma once

#include <QString>

// The platform's abbreviation of a path for display: the home folder itself, or a path inside it, starts
// with "~". Any other path is shown as it stands.
QString abbreviatedPath(const QString &path);
