#pragma once

#include <QString>

// The desktop's file manager.
namespace FileManager {

// Shows the file selected in its folder; where no file manager offers that over the session bus, the
// folder opens instead. False when nothing could show it.
bool revealFile(const QString &path);
// Opens the folder in the desktop's file manager; false when none could be started.
bool openFolder(const QString &path);

} // namespace FileManager
