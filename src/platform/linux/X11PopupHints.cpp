#include "platform/linux/X11PopupHints.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

struct Atoms {
    xcb_atom_t type, normal, state, skipTaskbar, skipPager, hidden;
};

// Interned once, with one round trip to the server for all of them: a name's atom lasts as long as the
// server, and the popover is hinted at every show.
const Atoms &atoms(xcb_connection_t *connection) {
    static const Atoms interned = [connection] {
        const char *const names[] = {
            "_NET_WM_WINDOW_TYPE",        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
            "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",   "_NET_WM_STATE_HIDDEN"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t at = 0; at < std::size(names); ++at)
            cookies[at] = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(names[at])), names[at]);
        xcb_atom_t values[std::size(names)];
        for (std::size_t at = 0; at < std::size(names); ++at) {
            xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[at], nullptr);
            values[at] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        return Atoms{values[0], values[1], values[2], values[3], values[4], values[5]};
    }();
    return interned;
}

QList<xcb_atom_t> atomList(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property) {
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        atoms = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

} // namespace

void X11PopupHints::apply(QWindow *window) {
    if (!window || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());

    // Window managers keep a normal window that skips the taskbar out of their window switcher (openbox
    // cycles through a utility or menu window whenever its application has no other window open), so the
    // type is normal; the frame is already gone by the window's own hints.
    const Atoms &atom = atoms(connection);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom.type, XCB_ATOM_ATOM, 32, 1, &atom.normal);

    // Added to what Qt put there (stays on top), before the window is mapped. A minimised state left from
    // the last time it was shown would map it minimised.
    QList<xcb_atom_t> states = atomList(connection, id, atom.state);
    states.removeAll(atom.hidden);
    for (const xcb_atom_t wanted : {atom.skipTaskbar, atom.skipPager}) {
        if (!states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom.state, XCB_ATOM_ATOM, 32,
                        std::uint32_t(states.size()), states.constData());
    xcb_flush(connection);
}
