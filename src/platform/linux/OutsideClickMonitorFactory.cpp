/*
 * Tries raw presses on Qt's own X connection first. A null monitor from create falls through to
 * the focus-based one, so the caller gets a monitor either way.
 */
#include "platform/linux/OutsideClickMonitorFactory.h"

#include "platform/linux/DeactivationClickMonitor.h"
#include "platform/linux/X11OutsideClickMonitor.h"

#include <QGuiApplication>

std::unique_ptr<OutsideClickMonitor> createOutsideClickMonitor() {
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (auto monitor = X11OutsideClickMonitor::create(x11->connection()))
                return monitor;
        }
    }
    return std::make_unique<DeactivationClickMonitor>();
}
