#pragma once

class QWindow;

// The workspaces of an X window manager that follows the extended window manager hints.
namespace X11Workspace {

// Asks the window manager to move a mapped window to the workspace on screen, so that making it active
// brings it to the user instead of leaving it, or taking the user, elsewhere. Does nothing for a window
// that is not shown, on a window manager without workspaces, or on a platform other than X11.
void moveToCurrent(QWindow *window);

// False when the X server does not show the window although it is mapped: a window manager that hides
// windows by unmapping their frame (with a workspace left, or behind a fullscreen window) leaves the window
// itself mapped and says nothing to it. True when it shows, or where that cannot be asked.
bool isViewable(QWindow *window);

} // namespace X11Workspace
