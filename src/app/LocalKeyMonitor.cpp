#include "app/LocalKeyMonitor.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

LocalKeyMonitor::LocalKeyMonitor(QObject *parent) : QObject(parent) {}

LocalKeyMonitor::~LocalKeyMonitor() {
    remove();
}

void LocalKeyMonitor::install(Handler handler) {
    m_handler = std::move(handler);
    if (m_installed)
        return;
    // Composition that began while nothing was watched cannot be known; a fresh start assumes none.
    m_composingWidget = nullptr;
    m_consumedKeys.clear();
    m_heldKeys.clear();
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void LocalKeyMonitor::remove() {
    if (!m_installed)
        return;
    // The handler stays until it returns, so that removing from inside it is safe.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool LocalKeyMonitor::isFirstReceiver(const QWidget *receiver) {
    // Qt hands a press first to the native window, then to the focus widget, and then, while nobody
    // accepts it, to each parent in turn; every hand-over passes the application's filters. Only the
    // focus widget's copy (the window's, when nothing has the focus) is the press itself.
    const QWidget *window = receiver->window();
    const QWidget *focus = window->focusWidget();
    return focus ? receiver == focus : receiver == window;
}

bool LocalKeyMonitor::isComposing(const QWidget *widget) const {
    return widget && m_composingWidget == widget;
}

bool LocalKeyMonitor::eventFilter(QObject *watched, QEvent *event) {
    if (!m_installed)
        return false;
    if (event->type() == QEvent::InputMethod) {
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            const auto *input = static_cast<QInputMethodEvent *>(event);
            if (!input->preeditString().isEmpty())
                m_composingWidget = widget;
            else if (m_composingWidget == widget)
                m_composingWidget = nullptr;
        }
        return false;
    }
    // Keys let go while another application has the keyboard are never seen going up.
    if (event->type() == QEvent::ApplicationDeactivate) {
        m_heldKeys.clear();
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || !isFirstReceiver(receiver))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const quint64 physical = physicalKey(key);
    if (event->type() == QEvent::KeyRelease) {
        m_heldKeys.release(physical, key->timestamp(), key->isAutoRepeat());
        return m_consumedKeys.remove(physical);
    }
    const bool isRepeat = m_heldKeys.press(physical, key->timestamp(), key->isAutoRepeat());
    if (!m_handler)
        return false;
    const Handler handler = m_handler;
    const bool consumed = handler(key, receiver, isRepeat);
    if (consumed)
        m_consumedKeys.insert(physical);
    else
        m_consumedKeys.remove(physical);
    return consumed;
}

quint64 LocalKeyMonitor::physicalKey(const QKeyEvent *event) {
    return event->nativeScanCode() != 0 ? quint64(event->nativeScanCode()) << 32
                                        : quint64(uint(event->key()));
}
