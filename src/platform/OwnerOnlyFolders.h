#pragma once

#include <QString>

#include <expected>

// Creates `path` with every missing folder above it, each made here 0700 whatever the umask, as the XDG
// base-directory rules ask of a folder created on the way to a file: they hold the command tree and the
// settings, whose commands and paths are private. Existing folders are left as they are. Fails with the
// system's error number: ENOTDIR where a file stands in the folder's place.
std::expected<void, int> makeOwnerOnlyPath(const QString &path);
