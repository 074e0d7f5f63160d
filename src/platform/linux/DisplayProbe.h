#pragma once

#include <chrono>

struct xcb_connection_t;

// Whether the windowing platform that Qt is going to use can be reached from here. A launch from a script
// or an SSH session often has no display, or a DISPLAY that leads nowhere; a GUI application made there
// ends the process before anything else could happen. Platforms that need no display count as reachable.
//
// An X server whose last client leaves resets itself (unless started with -noreset) and refuses
// connections for that moment, so a launch must not take one refusal for "no display": it tries again
// while a server listens on the display's socket, and keeps the connection it got until the probe is
// destroyed, which the application does once it has its own, so that its own check never leaves the server
// without clients in between. On a busy machine one reset takes up to a second, and a session's start-up
// tools may make the server reset several times in a row, hence the generous patience; a socket that
// nobody listens on any more ends the wait at once.
class DisplayProbe {
public:
    explicit DisplayProbe(std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe &) = delete;
    DisplayProbe &operator=(const DisplayProbe &) = delete;

    bool reachable() const { return m_reachable; }

private:
    void release();
    bool x11Reachable(std::chrono::milliseconds patience);

    bool m_reachable = false;
    xcb_connection_t *m_held = nullptr;
};
