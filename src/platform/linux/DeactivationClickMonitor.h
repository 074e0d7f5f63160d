#pragma once

#include "platform/OutsideClickMonitor.h"

#include <QMetaObject>

// Where presses in other applications cannot be seen (Wayland, offscreen), the application losing the
// focus to another one stands for a press outside it. The handler gets no point.
class DeactivationClickMonitor final : public OutsideClickMonitor {
public:
    DeactivationClickMonitor() = default;
    ~DeactivationClickMonitor() override;

    DeactivationClickMonitor(const DeactivationClickMonitor &) = delete;
    DeactivationClickMonitor &operator=(const DeactivationClickMonitor &) = delete;

    bool start(Handler handler) override;
    void stop() override;
    bool isStarted() const override { return bool(m_connection); }

private:
    Handler m_handler;
    QMetaObject::Connection m_connection;
};
