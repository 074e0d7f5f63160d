#include "platform/linux/DisplayProbe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <sys/stat.h>
#include <xcb/xcb.h>

namespace {

bool waylandReachable() {
    return !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// The socket of a display on this machine (":0", "unix:0.1"); none for a display reached over the network.
QByteArray localSocket(const QByteArray &display) {
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return {};
    const QByteArray host = display.left(colon);
    if (!host.isEmpty() && host != "unix")
        return {};
    const QByteArray number = display.mid(colon + 1).split('.').constFirst();
    if (number.isEmpty())
        return {};
    return "/tmp/.X11-unix/X" + number;
}

bool socketExists(const QByteArray &path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

DisplayProbe::DisplayProbe(std::chrono::milliseconds patience) {
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    if (platforms.isEmpty()) {
        m_reachable = waylandReachable() || x11Reachable(patience);
        return;
    }
    // Qt tries the platforms in the order given ("wayland;xcb"), each with optional arguments after ":".
    for (const QByteArray &entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').constFirst().trimmed();
        if (name == "xcb") {
            if (x11Reachable(patience)) {
                m_reachable = true;
                return;
            }
        } else if (name.startsWith("wayland")) {
            if (waylandReachable()) {
                m_reachable = true;
                return;
            }
        } else if (!name.isEmpty()) {
            m_reachable = true;
            return;
        }
    }
}

DisplayProbe::~DisplayProbe() {
    release();
}

void DisplayProbe::release() {
    if (m_held)
        xcb_disconnect(m_held);
    m_held = nullptr;
}

bool DisplayProbe::x11Reachable(std::chrono::milliseconds patience) {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return false;
    const QByteArray socket = localSocket(display);
    const QDeadlineTimer deadline(patience);
    while (true) {
        xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            release();
            m_held = connection;
            return true;
        }
        xcb_disconnect(connection);
        // A server that is there but refused: most likely resetting, which takes a moment.
        if (!socketExists(socket) || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}
