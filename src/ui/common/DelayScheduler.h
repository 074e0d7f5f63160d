#pragma once

#include <QtGlobal>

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
