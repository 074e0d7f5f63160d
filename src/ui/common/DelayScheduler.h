#pragma once

#include <QHash>
#include <QObject>

#include <chrono>
#include <functional>

// Runs a callback on the main thread after a delay, unless it is cancelled first. Views take one, so that
// tests move time themselves instead of waiting.
class DelayScheduler {
public:
    using Handle = quint64;

    virtual ~DelayScheduler() = default;
    virtual Handle schedule(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    // Cancelling a handle that already ran, or was cancelled, does nothing.
    virtual void cancel(Handle handle) = 0;
};

// The real one: Qt timers.
class TimerDelayScheduler final : public QObject, public DelayScheduler {
public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;
    void cancel(Handle handle) override;

private:
    Handle m_next = 0;
    QHash<Handle, QObject *> m_timers;
};
