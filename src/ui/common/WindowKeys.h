#pragma once

#include <functional>

class QWidget;

// The keys that close a whole window. Escape belongs to whatever drop-down list, menu or dialog of the
// application is open, never to the window behind it: the key that closes a list must not also throw away
// the form under it.
namespace WindowKeys {

// Whether a drop-down list, a menu or a dialog of the application is open, in any of its windows.
bool listMenuOrDialogOpen();

// Escape on `window`, and with `withCloseKeys` the desktop's keys for closing a window (Ctrl+W), run
// `close` while nothing of listMenuOrDialogOpen() is open.
void onCloseKeys(QWidget *window, bool withCloseKeys, std::function<void()> close);

} // namespace WindowKeys
