/*
 * Calls malloc_trim at once or from one shared single-shot timer; both paths find that timer
 * through pendingRelease(), so an immediate trim cancels a waiting one.
 */
#include "platform/Heap.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <malloc.h>

namespace {

// Long enough that a burst of edits, each saved, trims once after the last.
constexpr int quietMilliseconds = 2000;

// A QPointer turns null when the application deletes the timer, its child, so a late caller never
// sees a dangling pointer.
QPointer<QTimer> &pendingRelease() {
    static QPointer<QTimer> timer;
    return timer;
}

} // namespace

void Heap::releaseFreedMemory() {
    if (QTimer *timer = pendingRelease())
        timer->stop();
    malloc_trim(0);
}

void Heap::releaseFreedMemoryLater() {
    QCoreApplication *const application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    QPointer<QTimer> &timer = pendingRelease();
    if (!timer) {
        timer = new QTimer(application);
        timer->setSingleShot(true);
        timer->setInterval(quietMilliseconds);
        QObject::connect(timer, &QTimer::timeout, [] { malloc_trim(0); });
    }
    // Starting a running timer begins its interval again: calls at 0 and 1500 ms trim once, at
    // 3500 ms.
    timer->start();
}
