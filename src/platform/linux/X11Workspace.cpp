/*
 * Compares a window's workspace with the one on screen and asks the window manager to move it, and
 * separately asks the X server whether a window can be seen. Both wait for server replies, but the
 * move itself is only a request: nothing here waits for it or learns whether it was honoured.
 */
#include "platform/linux/X11Workspace.h"

#include "platform/linux/X11Atom.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Empty for a missing property, a failed request or a value of another type, which keeps "not
// known" apart from workspace 0, a valid number.
std::optional<std::uint32_t> cardinal(xcb_connection_t *connection, xcb_window_t window,
                                      xcb_atom_t property) {
    std::optional<std::uint32_t> value;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

void X11Workspace::moveToCurrent(QWindow *window) {
    if (!window || !window->isVisible() || !qGuiApp ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t currentAtom = x11Atom(connection, "_NET_CURRENT_DESKTOP");
    const xcb_atom_t desktopAtom = x11Atom(connection, "_NET_WM_DESKTOP");
    const auto id = xcb_window_t(window->winId());
    const std::optional<std::uint32_t> current = cardinal(connection, root, currentAtom);
    const std::optional<std::uint32_t> own = cardinal(connection, id, desktopAtom);
    // A window on every workspace (0xFFFFFFFF) or already on this one stays as it is.
    if (!current || !own || *own == *current || *own == 0xFFFFFFFFu)
        return;

    // Zeroed first, so the data words not set below go out as 0. With the window on workspace 2
    // and workspace 0 on screen, data32[0] is 0.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = desktopAtom;
    message.data.data32[0] = *current;
    // Sent on behalf of the application, the source a window manager honours without a user's action.
    message.data.data32[1] = 1;
    // The event goes to the root, where the window manager listens with these masks; the window to
    // move is named only inside the message.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // No reply is awaited after the send, so without a flush the request could stay in xcb's
    // buffer.
    xcb_flush(connection);
}

bool X11Workspace::isViewable(QWindow *window) {
    // The handle is tested first because winId() would create a native window for one that has
    // none.
    if (!window || !window->handle() || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, xcb_window_t(window->winId())), nullptr);
    // Viewable requires every ancestor to be mapped too, so an unmapped frame gives false. A
    // failed query counts as viewable.
    const bool viewable = !reply || reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}
