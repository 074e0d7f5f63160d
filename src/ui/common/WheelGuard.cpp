#include "ui/common/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

bool isValueControl(QWidget *widget) {
    if (qobject_cast<QScrollBar *>(widget))
        return false;
    return qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
           qobject_cast<QAbstractSlider *>(widget);
}

// The scroll area whose page holds `widget`, or null.
QAbstractScrollArea *enclosingScrollArea(QWidget *widget) {
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(parent))
            return area;
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

// One filter for every guarded control: it hands the wheel turn of an unfocused control to the page.
class Guard : public QObject {
public:
    static Guard &instance() {
        static QPointer<Guard> guard;
        if (!guard)
            guard = new Guard(QCoreApplication::instance());
        return *guard;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (control->hasFocus())
            return false;
        if (QAbstractScrollArea *area = enclosingScrollArea(control)) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            QWidget *page = area->viewport();
            QWheelEvent forwarded(control->mapTo(page, wheel->position()), wheel->globalPosition(),
                                  wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                                  wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                                  wheel->pointingDevice());
            QCoreApplication::sendEvent(page, &forwarded);
        }
        return true;
    }

private:
    using QObject::QObject;
};

} // namespace

namespace WheelGuard {

void protect(QWidget *root) {
    Guard &guard = Guard::instance();
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!isValueControl(widget))
            continue;
        // Not WheelFocus: a wheel turn passing over the control must not make it the focused one.
        widget->setFocusPolicy(Qt::StrongFocus);
        // Installing twice would filter twice; removing first keeps one.
        widget->removeEventFilter(&guard);
        widget->installEventFilter(&guard);
    }
}

} // namespace WheelGuard
