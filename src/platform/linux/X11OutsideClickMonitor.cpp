#include "platform/linux/X11OutsideClickMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t leftButton = 1;
constexpr std::uint32_t rightButton = 3;
// Deeper nesting than this under the pointer means something is wrong with the tree; stop looking.
constexpr int maximumWindowDepth = 32;

struct EventMask {
    xcb_input_event_mask_t header;
    std::uint32_t mask;
};

std::uint32_t firstRoot(xcb_connection_t *connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : 0;
}

// Every native window this application has made; hidden ones cannot be under the pointer anyway.
QSet<xcb_window_t> ownWindows() {
    QSet<xcb_window_t> ids;
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow *window : windows) {
        if (window->handle())
            ids.insert(xcb_window_t(window->winId()));
    }
    return ids;
}

} // namespace

std::unique_ptr<X11OutsideClickMonitor> X11OutsideClickMonitor::create(xcb_connection_t *connection,
                                                                       std::uint32_t root) {
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return nullptr;
    // Qt announces the highest version it knows on this connection already, and the server refuses a
    // lower one from the same client, so the same version is announced here.
    xcb_generic_error_t *error = nullptr;
    auto *version = xcb_input_xi_query_version_reply(
        connection, xcb_input_xi_query_version(connection, XCB_INPUT_MAJOR_VERSION, XCB_INPUT_MINOR_VERSION),
        &error);
    const bool usable = version && !error && version->major_version >= 2;
    std::free(version);
    std::free(error);
    const std::uint32_t rootWindow = root != 0 ? root : firstRoot(connection);
    if (!usable || rootWindow == 0)
        return nullptr;
    return std::unique_ptr<X11OutsideClickMonitor>(
        new X11OutsideClickMonitor(connection, rootWindow, extension->major_opcode));
}

X11OutsideClickMonitor::X11OutsideClickMonitor(xcb_connection_t *connection, std::uint32_t root,
                                               std::uint8_t xinputOpcode)
    : m_connection(connection), m_root(root), m_xinputOpcode(xinputOpcode) {}

X11OutsideClickMonitor::~X11OutsideClickMonitor() {
    stop();
}

bool X11OutsideClickMonitor::start(Handler handler) {
    m_handler = std::move(handler);
    if (m_started)
        return true;
    if (!selectRawPresses(true)) {
        m_handler = nullptr;
        return false;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_started = true;
    return true;
}

void X11OutsideClickMonitor::stop() {
    m_handler = nullptr;
    if (!m_started)
        return;
    selectRawPresses(false);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_started = false;
}

bool X11OutsideClickMonitor::selectRawPresses(bool enabled) {
    // Selected for the master devices only: Qt keeps its own selection on the root window for all
    // devices, and a selection replaces the earlier one of the same device id. Raw events go to the root
    // window whoever the press is delivered to, even while another client holds a grab.
    EventMask mask{};
    mask.header.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.header.mask_len = 1;
    mask.mask = enabled ? XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS : 0;
    const xcb_void_cookie_t cookie =
        xcb_input_xi_select_events_checked(m_connection, m_root, 1, &mask.header);
    xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
    std::free(error);
    return error == nullptr;
}

bool X11OutsideClickMonitor::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (!m_started || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
        return false;
    const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
    if (generic->extension != m_xinputOpcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    const auto *press = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
    if (press->detail == leftButton || press->detail == rightButton)
        pressed();
    // Qt may want the event as well; watching never consumes it.
    return false;
}

void X11OutsideClickMonitor::pressed() {
    // A raw event names no window, so the pointer is asked where it is and which windows lie under it,
    // from the root down to the deepest one. The press is ours when any of them is one of our windows:
    // frames that a window manager draws around them belong to the manager.
    const QSet<xcb_window_t> ours = ownWindows();
    std::optional<QPoint> point;
    xcb_window_t window = m_root;
    for (int depth = 0; depth < maximumWindowDepth && window != XCB_WINDOW_NONE; ++depth) {
        // A window can vanish between two questions; its error is taken here rather than left to Qt's log.
        xcb_generic_error_t *error = nullptr;
        auto *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), &error);
        std::free(error);
        if (!reply)
            break;
        if (!point)
            point = QPoint(reply->root_x, reply->root_y);
        window = reply->child;
        std::free(reply);
        if (ours.contains(window))
            return;
    }
    if (!point || !m_handler)
        return;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    m_handler(ratio > 0 ? QPoint(qRound(point->x() / ratio), qRound(point->y() / ratio)) : *point);
}
