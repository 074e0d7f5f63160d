/*
 * Paints a ring of fading ticks and turns it by moving the darkest one step at a time. An endless
 * animation counts through the ticks and asks for a repaint at each new value; showing the widget
 * starts it and hiding stops it.
 */
#include "ui/popover/ActivitySpinner.h"

#include "ui/common/Theme.h"

#include <QPainter>

namespace {

constexpr int tickCount = 8;

} // namespace

ActivitySpinner::ActivitySpinner(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn.setStartValue(0);
    // The end value equals the tick count, so each of the 8 steps lasts about 125 ms; paintEvent
    // wraps the final 8 to tick 0.
    m_turn.setEndValue(tickCount);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize ActivitySpinner::sizeHint() const {
    return {qRound(diameter), qRound(diameter)};
}

void ActivitySpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min<qreal>(diameter, std::min(width(), height()));
    painter.translate(QRectF(rect()).center());
    const int lead = m_turn.currentValue().toInt() % tickCount;
    QColor color = Theme::foreground(palette(), Theme::Foreground::primary);
    for (int tick = 0; tick < tickCount; ++tick) {
        // The leading tick is darkest; the ones behind it fade.
        const int behind = (lead - tick + tickCount) % tickCount;
        color.setAlphaF(0.85 * (1.0 - behind / qreal(tickCount)) + 0.1);
        painter.setPen(QPen(color, side / 9, Qt::SolidLine, Qt::RoundCap));
        painter.save();
        painter.rotate(tick * 360.0 / tickCount);
        painter.drawLine(QPointF(0, -side / 2 + side / 9), QPointF(0, -side / 4));
        painter.restore();
    }
}

void ActivitySpinner::showEvent(QShowEvent *event) {
    m_turn.start();
    QWidget::showEvent(event);
}

void ActivitySpinner::hideEvent(QHideEvent *event) {
    m_turn.stop();
    QWidget::hideEvent(event);
}
