#pragma once

// A window shown past the window manager (override-redirect): it is mapped at once where it is asked to go,
// above the other windows, and is never in a window list. Never wanted on a platform other than X11.
namespace X11Unmanaged {

// Whether a transient window shown now has to pass the window manager by, because the one in charge would
// not show it as asked: a fullscreen window is active (i3 keeps a new window behind it, counted as mapped
// though nobody sees it), or the window manager is one that places a floating window by rules of its own
// (i3 puts it where its frame would have been) or offers it in its window switcher whatever its hints say
// (fluxbox).
bool wanted();

} // namespace X11Unmanaged
