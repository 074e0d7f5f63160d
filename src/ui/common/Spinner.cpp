/*
 * Draws a ring of spokes that fade behind a current step, which a timer advances. The timer runs
 * from the show event to the hide event; the step is kept, so turning resumes where it stopped.
 */
#include "ui/common/Spinner.h"

#include "ui/common/Theme.h"

#include <QPainter>

Spinner::Spinner(qreal side, QWidget *parent) : QWidget(parent), m_side(side) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

QSize Spinner::sizeHint() const {
    const int side = qRound(m_side);
    return {side, side};
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min<qreal>(m_side, std::min(width(), height()));
    painter.translate(QRectF(rect()).center());
    const qreal outer = side / 2;
    QPen pen(Theme::foreground(palette(), Theme::Foreground::primary), std::max(1.5, side / 9), Qt::SolidLine,
             Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // Adding the spoke count keeps the remainder from going negative. At step 0, spoke 11 has
        // age 1 and opacity of about 0.84, and spoke 1 has age 11 and about 0.21.
        const int age = (m_step - i + spokes) % spokes;
        QColor color = pen.color();
        color.setAlphaF(static_cast<float>(0.15 + 0.75 * (1.0 - static_cast<qreal>(age) / spokes)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        // The outer end stops half a pen width short, leaving room for the round cap.
        painter.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer + pen.widthF() / 2));
        painter.restore();
    }
}
