#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>

class QObject;

// The time and the delayed calls a class works with, handed in so that a test can move time by hand.
namespace Timing {

using Clock = std::function<QDateTime()>;
// Calls `callback` on the main thread after `delay`, and never once `context` is gone.
using Scheduler =
    std::function<void(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback)>;

// The system clock, in local time.
Clock systemClock();
// Qt's single-shot timers.
Scheduler timerScheduler();

} // namespace Timing
