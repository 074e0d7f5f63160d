/*
 * Reuses the X connection that Qt already holds. Without an application, the xcb platform, its
 * native interface or a connection, control falls through to the null backend.
 */
#include "platform/linux/HotKeyBackendFactory.h"

#include "platform/NullHotKeyBackend.h"
#include "platform/linux/X11HotKeyBackend.h"

#include <QGuiApplication>

std::unique_ptr<HotKeyBackend> createHotKeyBackend() {
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            if (xcb_connection_t *connection = x11->connection())
                return std::make_unique<X11HotKeyBackend>(connection);
        }
    }
    return std::make_unique<NullHotKeyBackend>();
}
