#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// A wheel turned by `notches` over the middle of `widget`, as the mouse reports it: towards the user (the
// page shows what lies below) for a positive number.
inline void turnWheelOver(QWidget *widget, int notches) {
    const QPointF middle = QRectF(widget->rect()).center();
    QWheelEvent turn(middle, widget->mapToGlobal(middle), {}, {0, -120 * notches}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &turn);
}
