/*
 * Draws a label centred on a rounded tile and sizes the widget to fit it. Label and font size feed
 * the size hint, so both setters ask the layout to measure again.
 */
#include "ui/common/Keycap.h"

#include "ui/common/TextLines.h"
#include "ui/common/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Keycap::Keycap(const QString &label, qreal fontSize, QWidget *parent)
    : QWidget(parent), m_label(label), m_fontSize(fontSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Theme::font(fontSize, QFont::Medium, true));
    setAccessibleName(label);
}

void Keycap::setLabel(const QString &label) {
    if (m_label == label)
        return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Keycap::setFontSize(qreal size) {
    m_fontSize = size;
    setFont(Theme::font(size, QFont::Medium, true));
    updateGeometry();
}

QSize Keycap::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The lower bounds keep a one-letter label from shrinking to a sliver: at font size 11 the cap
    // is at least 19 wide and 17 high. Both round up, so the text is not cut.
    const qreal width = std::max(TextLines::advance(m_label, font()) + 2 * horizontalPadding, m_fontSize + 8);
    const qreal height = std::max(metrics.height(), m_fontSize + 6);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void Keycap::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
    RoundedTile::paint(
        painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
        {cornerRadius, Theme::subtleFillColor(palette()), Theme::hairlineStrokeColor(palette()), 1});
    painter.drawPixmap(0, 0,
                       TextLines::picture(m_label, font(), size(),
                                          Theme::foreground(palette(), Theme::Foreground::secondary),
                                          devicePixelRatioF(), Qt::AlignHCenter));
}
