/*
 * Paints the background and outline behind a question's widgets, reading both colours from the
 * palette at each paint.
 */
#include "ui/popover/panels/PanelFrame.h"

#include "ui/common/Theme.h"

#include <QPainter>
#include <QPainterPath>

// The info threshold keeps debug messages off until a logging rule turns them on.
Q_LOGGING_CATEGORY(panelLog, "zorvane.popover.panels", QtInfoMsg)

PanelFrame::PanelFrame(QWidget *parent) : QWidget(parent) {}

void PanelFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 1-pixel pen is centred on the path, so half a pixel of inset keeps the whole stroke
    // inside: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::subtleFillColor(palette()));
    painter.setPen(QPen(Theme::hairlineStrokeColor(palette()), 1));
    painter.drawPath(shape);
}
