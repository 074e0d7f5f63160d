/*
 * Decides whether a window should go past the window manager, using only properties read from the
 * X server. The root window leads to the manager's own window and to the active window, and a
 * second read on each gives the manager's name and the active window's states. Nothing but the
 * atoms is kept between calls, so each answer reflects the desktop at that moment and costs
 * blocking round trips.
 */
#include "platform/linux/X11Unmanaged.h"

#include "platform/linux/X11Atom.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t *connection() {
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct Atoms {
    xcb_atom_t check, name, active, state, fullscreen;
};

// Interned once: a name's atom lasts as long as the server, and they are asked for at every show.
const Atoms &atoms(xcb_connection_t *connection) {
    static const Atoms interned{
        x11Atom(connection, "_NET_SUPPORTING_WM_CHECK"), x11Atom(connection, "_NET_WM_NAME"),
        x11Atom(connection, "_NET_ACTIVE_WINDOW"), x11Atom(connection, "_NET_WM_STATE"),
        x11Atom(connection, "_NET_WM_STATE_FULLSCREEN")};
    return interned;
}

// The property's bytes, whatever its type; empty when the window or the property is not there.
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name) {
    QByteArray value;
    // The length counts four-byte units, so at most 1024 bytes come back, room for 256 atoms. A
    // vanished window gives a null reply, a missing property an empty value.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    if (reply)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

// Fewer than four bytes give XCB_WINDOW_NONE, which callers take as "no such window". The bytes
// are copied because a byte array promises no alignment for a wider type.
xcb_window_t windowIn(const QByteArray &value) {
    xcb_window_t window = XCB_WINDOW_NONE;
    if (value.size() >= int(sizeof window))
        std::memcpy(&window, value.constData(), sizeof window);
    return window;
}

xcb_window_t rootOf(xcb_connection_t *connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool activeWindowIsFullscreen(xcb_connection_t *connection) {
    const Atoms &atom = atoms(connection);
    const xcb_window_t active = windowIn(property(connection, rootOf(connection), atom.active));
    if (active == XCB_WINDOW_NONE)
        return false;
    const QByteArray states = property(connection, active, atom.state);
    // Twelve bytes hold three atoms, read at 0, 4 and 8; a trailing partial atom is never read.
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= states.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t state;
        std::memcpy(&state, states.constData() + at, sizeof state);
        if (state == atom.fullscreen)
            return true;
    }
    return false;
}

QByteArray windowManagerName(xcb_connection_t *connection) {
    const Atoms &atom = atoms(connection);
    const xcb_window_t check = windowIn(property(connection, rootOf(connection), atom.check));
    return check == XCB_WINDOW_NONE ? QByteArray() : property(connection, check, atom.name);
}

} // namespace

bool X11Unmanaged::wanted() {
    xcb_connection_t *x = connection();
    if (!x)
        return false;
    const QByteArray name = windowManagerName(x);
    // The names must match exactly, case included. A match skips the active window's round trips.
    return name == "i3" || name == "Fluxbox" || activeWindowIsFullscreen(x);
}
