/*
 * Runs each callback once from a single-shot timer, unless cancel() removes it first.
 */
#include "ui/common/TimerDelayScheduler.h"

#include <QTimer>

DelayScheduler::Handle TimerDelayScheduler::schedule(std::chrono::milliseconds delay,
                                                     std::function<void()> callback) {
    const Handle handle = ++m_next;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, handle, callback = std::move(callback)] {
        // Forgotten before the callback runs, so cancelling this handle from inside it finds
        // nothing. Deletion waits because the timer is still emitting.
        if (QObject *done = m_timers.take(handle))
            done->deleteLater();
        callback();
    });
    m_timers.insert(handle, timer);
    timer->start(delay);
    return handle;
}

void TimerDelayScheduler::cancel(Handle handle) {
    if (QObject *timer = m_timers.take(handle))
        delete timer;
}
