#pragma once

#include <QString>

// Creates `path` with every missing folder above it. Folders made here are readable only by the user: they
// hold the command tree, whose commands and paths are private. Existing folders are left as they are.
bool makeOwnerOnlyPath(const QString &path);
