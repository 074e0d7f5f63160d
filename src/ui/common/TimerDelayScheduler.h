/*
 * Each schedule() call gets a timer of its own, kept under its handle until it fires or is
 * cancelled.
 */
#pragma once

#include "ui/common/DelayScheduler.h"

#include <QHash>
#include <QObject>

// The real delay scheduler: Qt timers.
class TimerDelayScheduler final : public QObject, public DelayScheduler {
public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(Handle handle) override;

private:
    Handle m_next = 0;
    QHash<Handle, QObject *> m_timers;
};
