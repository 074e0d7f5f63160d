#include "platform/linux/X11KeyboardHold.h"

#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr char markerName[] = "_ZORVANE_KEYS_HANDED";

} // namespace

X11KeyboardHold::X11KeyboardHold(xcb_connection_t *connection, std::uint32_t root, Scheduler scheduler)
    : m_connection(connection), m_root(root), m_scheduler(std::move(scheduler)) {
    if (!m_scheduler) {
        m_scheduler = [](std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) {
            QTimer::singleShot(delay, context, std::move(callback));
        };
    }
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(markerName)), markerName),
        nullptr);
    m_markerAtom = atom ? atom->atom : 0;
    std::free(atom);
}

X11KeyboardHold::~X11KeyboardHold() {
    cancel();
}

bool X11KeyboardHold::begin(std::uint32_t time, Target target) {
    if (m_state != State::idle || m_markerAtom == 0)
        return false;
    // Every key is reported to the root window, whichever window has the focus, so that none slips past
    // to this application's own windows out of order either. The answer is not waited for: the hot key's
    // press is on its way to the window, and the server takes the grab before the keyboard the press
    // stopped runs on. A grab another client holds first keeps nothing here, and ends with the hold.
    xcb_discard_reply(
        m_connection,
        xcb_grab_keyboard(m_connection, 0, m_root, time, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC).sequence);
    xcb_flush(m_connection);
    m_grabbed = true;
    m_state = State::holding;
    m_target = std::move(target);
    armLimit();
    return true;
}

void X11KeyboardHold::cancel() {
    if (m_state != State::holding)
        return;
    if (m_grabbed) {
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    finish();
}

bool X11KeyboardHold::filter(const void *message) {
    if (m_state == State::idle)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    const bool sent = (event->response_type & 0x80) != 0;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        // Sent keys are the ones handed over, on their way to the window.
        if (sent)
            return false;
        m_kept.append(QByteArray(static_cast<const char *>(message), sizeof(xcb_key_press_event_t)));
        return true;
    case XCB_FOCUS_IN: {
        if (m_state != State::holding)
            return false;
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        // Focus that only follows the pointer is not the window's.
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
            return false;
        if (focus->mode == XCB_NOTIFY_MODE_GRAB && focus->event != m_root)
            m_grabbed = false;
        if (m_target && focus->event == m_target())
            handOver(focus->event);
        // Qt learns of the focus as well; it does so before the keys come back.
        return false;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (!sent || message->type != m_markerAtom || m_state != State::handing)
            return false;
        if (m_kept.isEmpty())
            finish();
        else
            sendKept();
        return true;
    }
    default:
        return false;
    }
}

void X11KeyboardHold::handOver(std::uint32_t window) {
    m_state = State::handing;
    m_window = window;
    // Keys that left the server before the grab ended are still reported to the root window; they come
    // before the marker and are kept for the next round.
    if (m_grabbed)
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    m_grabbed = false;
    sendKept();
}

void X11KeyboardHold::sendKept() {
    const QList<QByteArray> keys = std::exchange(m_kept, {});
    for (const QByteArray &kept : keys) {
        xcb_key_press_event_t key;
        std::memcpy(&key, kept.constData(), sizeof key);
        key.event = m_window;
        key.child = XCB_NONE;
        key.same_screen = 1;
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&key));
    }
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = m_window;
    marker.type = m_markerAtom;
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&marker));
    xcb_flush(m_connection);
    // The marker comes back within a round trip; only a window destroyed meanwhile loses it.
    armLimit();
}

void X11KeyboardHold::armLimit() {
    const std::uint64_t stage = ++m_stage;
    m_scheduler(limit, this, [this, stage] {
        if (stage == m_stage)
            expire();
    });
}

void X11KeyboardHold::expire() {
    if (m_state == State::handing) {
        finish();
        return;
    }
    // The window shows but the window manager did not give it the focus: the keys are still its.
    const std::uint32_t window = m_target ? std::uint32_t(m_target()) : 0;
    if (window != 0)
        handOver(window);
    else
        cancel();
}

void X11KeyboardHold::finish() {
    m_state = State::idle;
    m_kept.clear();
    m_target = nullptr;
    m_window = 0;
    m_grabbed = false;
    ++m_stage;
}
