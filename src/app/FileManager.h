#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Shows the file selected in its folder; where no file manager offers that over the session bus, the
// folder opens instead.
void revealFile(const QString &path);
// Opens the folder in the desktop's file manager.
void openFolder(const QString &path);

} // namespace FileManager
