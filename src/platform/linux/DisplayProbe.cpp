#include "platform/linux/DisplayProbe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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

// Whether a server listens on the socket. One that resets keeps listening, and its backlog holds the
// connection until it accepts again; a socket left behind by a server that ended refuses at once.
bool someoneListens(const QByteArray &path) {
    sockaddr_un address{};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    int result;
    do {
        result = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    ::close(descriptor);
    return result == 0;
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
        if (!someoneListens(socket) || deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}
