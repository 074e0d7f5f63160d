#include "platform/linux/DisplayProbe.h"

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

namespace {

bool x11Reachable() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

bool waylandReachable() {
    return !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

} // namespace

bool displayIsReachable() {
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty())
        return waylandReachable() || x11Reachable();
    // Qt tries the platforms in the order given ("wayland;xcb"), each with optional arguments after ":".
    for (const QByteArray &entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (name == "xcb") {
            if (x11Reachable())
                return true;
        } else if (name.startsWith("wayland")) {
            if (waylandReachable())
                return true;
        } else if (!name.isEmpty()) {
            return true;
        }
    }
    return false;
}
