#include "ui/popover/ElidedLabel.h"

#include "ui/common/TextBounds.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(const ThemeColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_shown.setTextFormat(Qt::PlainText);
}

void ElidedLabel::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    m_shownIsCurrent = false;
    setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const ThemeColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const {
    return TextBounds::elided(QFontMetricsF(font()), m_text, width());
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up, so a label given its full width never elides for a fraction of a pixel.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(TextBounds::advance(metrics, m_text))) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(m_color.resolve(palette()));
    // A line break would start a second line, which only the full text layout places as before.
    if (m_text.contains(QLatin1Char('\n'))) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
        return;
    }
    if (!m_shownIsCurrent) {
        m_shown.setText(shownText());
        m_shown.prepare(QTransform(), font());
        m_shownIsCurrent = true;
    }
    // Centred as one line of the font, as the text layout centres it.
    painter.drawStaticText(QPointF(0, (height() - QFontMetricsF(font()).height()) / 2), m_shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    m_shownIsCurrent = false;
    QWidget::resizeEvent(event);
}

void ElidedLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        m_shownIsCurrent = false;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
