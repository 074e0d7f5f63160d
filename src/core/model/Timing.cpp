/*
 * Supplies the real clock and timers; a scheduled callback runs in the context's thread, which
 * needs a running event loop.
 */
#include "core/model/Timing.h"

#include <QTimer>

namespace Timing {

Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}

Scheduler timerScheduler() {
    return [](std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) {
        QTimer::singleShot(delay, context, std::move(callback));
    };
}

} // namespace Timing
