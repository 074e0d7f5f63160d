/*
 * Raises accessibility alerts for widgets. A followed widget carries its last text as a property,
 * and only a new, non-empty text raises another alert.
 */
#include "ui/common/AlertAnnouncer.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

namespace AlertAnnouncer {

namespace {

// The text last announced for a widget, kept on the widget itself.
constexpr auto announcedProperty = "zorvane.announcedAlert";
Observer observer = nullptr;

} // namespace

void announce(QWidget *widget) {
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    if (observer)
        observer(widget);
}

void setObserver(Observer newObserver) {
    observer = newObserver;
}

void follow(QWidget *widget, const QString &text) {
    const QString announced = widget->property(announcedProperty).toString();
    // Stored even when empty, so the same error coming back after a clear is announced again.
    widget->setProperty(announcedProperty, text);
    if (!text.isEmpty() && text != announced)
        announce(widget);
}

} // namespace AlertAnnouncer
