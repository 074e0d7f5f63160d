/*
 * Paints one round swatch and leaves its checked state to the owner. A click is still reported,
 * but nextCheckState() changes nothing, so the mark moves when setSelected() is called.
 * paintEvent() layers fill, focus ring and check mark, in that order.
 */
#include "ui/editor/ColorSwatch.h"

#include "ui/editor/EditorLook.h"

#include <QPainter>

using namespace EditorLook;

ColorSwatch::ColorSwatch(std::optional<CommandColorTag> tag, QWidget *parent)
    : QRadioButton(parent), m_tag(tag) {
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("editor.colorSwatch.") + (tag ? rawValue(*tag) : QStringLiteral("none")));
}

void ColorSwatch::setSelected(bool selected) {
    setChecked(selected);
}

void ColorSwatch::nextCheckState() {
    // The model decides which swatch is selected; a click only asks for it.
}

void ColorSwatch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point is taken off each side, so the 1-wide border, centred on the edge of the
    // 15-wide circle, runs from 0 to 16 and is not cut.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_tag) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::tagColor(*m_tag, palette()));
        painter.drawEllipse(circle);
    } else {
        painter.setBrush(Theme::subtleFillColor(palette()));
        QColor border = Theme::foreground(palette(), Level::secondary);
        border.setAlphaF(border.alphaF() * 0.45f);
        painter.setPen(QPen(border, 1));
        painter.drawEllipse(circle);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (isChecked()) {
        // A drawn check mark, 8 points wide, white on a colour and in the text colour on "no colour".
        const QColor mark = m_tag ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        painter.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = circle.center();
        // The points span 6.4 across (-3.2 to 3.2); a round cap of 0.8 at either end makes the 8
        // points.
        const QPointF points[] = {c + QPointF(-3.2, 0.2), c + QPointF(-1.0, 2.4), c + QPointF(3.2, -2.2)};
        painter.drawPolyline(points, 3);
    }
}
