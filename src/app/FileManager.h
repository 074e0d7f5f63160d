#pragma once

#include <QString>

#include <functional>

// The desktop's file manager.
namespace FileManager {

// Called once, on the thread that asked, when it is known whether the file manager came up: the opener's
// exit status counts, not only its start, since it starts even where it has nothing to open with.
using Done = std::function<void(bool shown)>;

// Shows the file selected in its folder; where no file manager offers that over the session bus, the
// folder opens instead.
void revealFile(const QString &path, Done done);
// Opens the folder in the desktop's file manager.
void openFolder(const QString &path, Done done);

} // namespace FileManager
