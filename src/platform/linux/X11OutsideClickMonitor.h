#pragma once

#include "platform/OutsideClickMonitor.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// Watches every press of the left or right button on the X server as an XInput 2 raw event on the root
// window, over the application's own connection, so the presses arrive through Qt's event reader. Raw
// events reach us whichever client the press goes to; a press over one of this application's windows is
// not reported.
class X11OutsideClickMonitor final : public OutsideClickMonitor, private QAbstractNativeEventFilter {
public:
    // Null when the server has no XInput 2. `connection` is the application's
    // (QNativeInterface::QX11Application) and is not owned; `root` 0 takes the first screen's root window.
    static std::unique_ptr<X11OutsideClickMonitor> create(xcb_connection_t *connection,
                                                          std::uint32_t root = 0);
    ~X11OutsideClickMonitor() override;

    X11OutsideClickMonitor(const X11OutsideClickMonitor &) = delete;
    X11OutsideClickMonitor &operator=(const X11OutsideClickMonitor &) = delete;

    bool start(Handler handler) override;
    void stop() override;
    bool isStarted() const override { return m_started; }

private:
    X11OutsideClickMonitor(xcb_connection_t *connection, std::uint32_t root, std::uint8_t xinputOpcode);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // False when the server refused the selection.
    bool selectRawPresses(bool enabled);
    void pressed();

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    std::uint8_t m_xinputOpcode;
    Handler m_handler;
    bool m_started = false;
};
