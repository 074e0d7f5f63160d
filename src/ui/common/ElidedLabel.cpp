#include "ui/common/ElidedLabel.h"

#include "ui/common/TextBounds.h"
#include "ui/common/TextLines.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ElidedLabel::ElidedLabel(const ThemeColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    m_shownIsCurrent = false;
    setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
    // A layout reads no width from a label whose width it ignores, and the height comes from the font alone:
    // the rows of a list change their texts at every key without laying themselves out again.
    if (sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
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
    return {int(std::ceil(TextLines::advance(m_text, font()))) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QColor color = m_color.resolve(palette());
    const qreal ratio = devicePixelRatioF();
    if (!m_shownIsCurrent || m_shownColor != color || m_shownRatio != ratio) {
        m_shown = TextLines::picture(m_text, font(), size(), color, ratio);
        m_shownColor = color;
        m_shownRatio = ratio;
        m_shownIsCurrent = true;
    }
    painter.drawPixmap(0, 0, m_shown);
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
