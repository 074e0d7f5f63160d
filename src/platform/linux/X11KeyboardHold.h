#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

// Keeps the keys typed right after the hot key from every other application until the window the press
// opens has the input focus, then hands them to it in the order typed. A quick hand types on before the
// window manager has moved the focus; without the hold those keys reach the window that had it.
//
// The hold is an active keyboard grab on the root window: every key is reported here, kept, and sent on
// to the window once the X server reports the focus in it. Keys that arrive while the kept ones are on
// their way are kept too and follow them, so nothing overtakes.
class X11KeyboardHold final : public QObject {
public:
    // Calls `callback` after `delay` and never once `context` is gone: the application's scheduler shape,
    // so that a test moves the time by hand.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject *context,
                                         std::function<void()> callback)>;
    // The native window the kept keys are for; 0 while it is not shown.
    using Target = std::function<std::uintptr_t()>;

    // The longest the keyboard stays held. A window manager that never gives the window the focus then
    // still gets the keys to it, and the keys of a window that never came are dropped.
    static constexpr std::chrono::milliseconds limit{1500};

    // `connection` is the application's; not owned. Without a scheduler Qt's timers are used.
    X11KeyboardHold(xcb_connection_t *connection, std::uint32_t root, Scheduler scheduler = {});
    ~X11KeyboardHold() override;

    X11KeyboardHold(const X11KeyboardHold &) = delete;
    X11KeyboardHold &operator=(const X11KeyboardHold &) = delete;

    // Takes the keyboard as of the press at `time` (the server's). False when an earlier hold is still
    // going, which then goes on.
    bool begin(std::uint32_t time, Target target);
    // The window will not come (it closed, or could not show): the keyboard is given back and the keys kept
    // for it are dropped. Keys already on their way to it go on.
    void cancel();
    bool isHolding() const { return m_state == State::holding; }
    bool isActive() const { return m_state != State::idle; }
    // The key events kept and not yet sent on: presses and releases.
    qsizetype keptEvents() const { return m_kept.size(); }

    // Every event of the connection (an xcb_generic_event_t), before Qt sees it; true for an event the hold
    // took.
    bool filter(const void *event);

private:
    enum class State { idle, holding, handing };
    void handOver(std::uint32_t window);
    void sendKept();
    void armLimit();
    void expire();
    void finish();

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    Scheduler m_scheduler;
    State m_state = State::idle;
    Target m_target;
    // The window the keys go to once handed over.
    std::uint32_t m_window = 0;
    // The hold's grab is in force: another grab of this application (a menu, a window that takes the
    // keyboard itself) replaces it, and is then not ended here.
    bool m_grabbed = false;
    // Follows the keys sent to the window: once it comes back, they are all through.
    std::uint32_t m_markerAtom = 0;
    // Raw key events, in the order the server reported them.
    QList<QByteArray> m_kept;
    // Tells a limit that belongs to an earlier stage from the current one.
    std::uint64_t m_stage = 0;
};
