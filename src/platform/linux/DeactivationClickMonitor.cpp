#include "platform/linux/DeactivationClickMonitor.h"

#include <QGuiApplication>

DeactivationClickMonitor::~DeactivationClickMonitor() {
    stop();
}

bool DeactivationClickMonitor::start(Handler handler) {
    m_handler = std::move(handler);
    if (m_connection || !qGuiApp)
        return bool(m_connection);
    // A change between our own windows keeps the application active; only a change to another
    // application makes it inactive.
    m_connection = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
                                    [this](Qt::ApplicationState state) {
                                        if (state != Qt::ApplicationActive && m_handler)
                                            m_handler(std::nullopt);
                                    });
    return true;
}

void DeactivationClickMonitor::stop() {
    m_handler = nullptr;
    QObject::disconnect(m_connection);
    m_connection = {};
}
