#pragma once

class QWindow;

// Tells an X window manager that a window is a transient panel hanging from the tray, not a window of its
// own: no taskbar or pager entry, and no place in the window switcher. Set on the unmapped window before
// each show, since a window manager clears the state of a window it no longer manages. Does nothing on a
// platform other than X11.
namespace X11PopupHints {

void apply(QWindow *window);

} // namespace X11PopupHints
