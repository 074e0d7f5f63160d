/*
 * A button that paints itself in one of three styles, held as a variant, with an optional symbol
 * before its text. Enter, leave and hide events move a hover progress between 0 and 1, from which
 * the styles derive their opacities as it fades. symbolSide() and the label spacing feed both the
 * size hints and paintLabel(), so measuring and drawing have to stay in step. Setters that can
 * alter the size call updateGeometry() besides update(); a colour change only repaints.
 */
#include "ui/common/HoverButton.h"

#include "ui/common/Symbols.h"
#include "ui/common/TextBounds.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QPainterPath roundedPath(const QRectF &rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor withOpacity(QColor color, qreal opacity) {
    // Scales the colour's own alpha rather than replacing it: a colour at 0.5 with an opacity of
    // 0.4 ends at 0.2. The clamp keeps the factor between 0 and 1.
    color.setAlphaF(static_cast<float>(color.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return color;
}

} // namespace

HoverButton::HoverButton(const HoverButtonStyle &style, QWidget *parent)
    : QAbstractButton(parent), m_style(style) {
    // Reached with the Tab key only; a click does not take the focus away from where the user is
    // typing.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    m_hoverAnimation.setDuration(hoverFadeMilliseconds);
    m_hoverAnimation.setEasingCurve(QEasingCurve::OutQuad);
    // The animation holds no state the painting reads; each step is copied into m_hoverProgress,
    // which paintEvent() uses.
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        update();
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void HoverButton::setButtonStyle(const HoverButtonStyle &style) {
    m_style = style;
    updateGeometry();
    update();
}

void HoverButton::setSymbol(const QString &name) {
    m_symbol = name;
    updateGeometry();
    update();
}

void HoverButton::setSymbolSize(qreal size) {
    m_symbolSize = size;
    updateGeometry();
    update();
}

void HoverButton::setForeground(const ThemeColor &color) {
    m_foreground = color;
    update();
}

void HoverButton::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_hoverAnimation.stop();
    // Starts from the progress reached so far: a pointer that leaves halfway through the fade goes
    // from 0.5 down to 0, without first jumping to 1.
    m_hoverAnimation.setStartValue(m_hoverProgress);
    m_hoverAnimation.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation.start();
}

void HoverButton::enterEvent(QEnterEvent *event) {
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void HoverButton::leaveEvent(QEvent *event) {
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void HoverButton::hideEvent(QHideEvent *event) {
    QAbstractButton::hideEvent(event);
    // A hidden button gets no Leave; shown again it starts at rest, not hovered from before.
    m_hovered = false;
    // Stopped before the progress is cleared, or a fade still running would go on writing its own
    // values over the 0.
    m_hoverAnimation.stop();
    m_hoverProgress = 0;
}

void HoverButton::changeEvent(QEvent *event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        updateGeometry();
}

// The side of the square the symbol takes: 0 without a symbol, then the explicit size if one is
// set, then the font's pixel size. A font set in points reports a pixel size of -1, so the size
// actually resolved is asked of fontInfo().
qreal HoverButton::symbolSide() const {
    if (m_symbol.isEmpty())
        return 0;
    return m_symbolSize > 0         ? m_symbolSize
           : font().pixelSize() > 0 ? font().pixelSize()
                                    : fontInfo().pixelSize();
}

QSize HoverButton::labelSize() const {
    const QFontMetricsF metrics(font());
    const qreal textWidth = text().isEmpty() ? 0 : TextBounds::advance(metrics, text());
    const qreal symbol = symbolSide();
    // The spacing counts only between two things: a symbol alone or a text alone gets none.
    // paintLabel() applies the same rule.
    const qreal width = symbol + textWidth + (symbol > 0 && textWidth > 0 ? labelSpacing : 0);
    const qreal height = std::max(symbol, text().isEmpty() ? 0 : metrics.height());
    // toSize() rounds to the nearest pixel, so a width of 40.4 becomes 40; the extra pixel keeps
    // such a text from being elided at its own size hint.
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

QSize HoverButton::sizeHint() const {
    if (const auto *icon = std::get_if<HoverIconButtonStyle>(&m_style)) {
        // An icon button is a fixed square whatever its symbol or text measures.
        const int side = qRound(icon->size);
        return {side, side};
    }
    const QSize label = labelSize();
    qreal horizontal = 0;
    qreal vertical = 0;
    if (const auto *pill = std::get_if<HoverPillButtonStyle>(&m_style)) {
        horizontal = pill->horizontalPadding;
        vertical = pill->verticalPadding;
    } else if (const auto *prominent = std::get_if<HoverProminentButtonStyle>(&m_style)) {
        horizontal = prominent->horizontalPadding;
        vertical = prominent->verticalPadding;
    }
    // The padding is doubled before rounding, for both sides at once: 4.5 adds 9 pixels, where
    // rounding each side first would add 10.
    return {label.width() + qRound(2 * horizontal), label.height() + qRound(2 * vertical)};
}

QSize HoverButton::minimumSizeHint() const {
    if (std::holds_alternative<HoverIconButtonStyle>(m_style))
        return sizeHint();
    // A label may be cut at its end, but never below its height or its symbol.
    const QSize hint = sizeHint();
    // With a symbol of 16, a button 120 wide may shrink to 40. One whose hint is only 30 keeps 30,
    // so the minimum never exceeds the hint.
    return {std::min(hint.width(), qRound(symbolSide()) + 24), hint.height()};
}

void HoverButton::paintLabel(QPainter &painter, const QRectF &area, const QColor &color) const {
    const qreal symbol = symbolSide();
    const QFontMetricsF metrics(font());
    const qreal spacing = symbol > 0 && !text().isEmpty() ? labelSpacing : 0;
    // Held at 0 when the area is narrower than the symbol and its spacing, so the text is never
    // measured against a negative width.
    const qreal available = std::max<qreal>(0, area.width() - symbol - spacing);
    const QString shown = TextBounds::elided(metrics, text(), available);
    const qreal width = symbol + spacing + (shown.isEmpty() ? 0 : metrics.horizontalAdvance(shown));
    // Symbol and text are centred as one group, by the width of the text after cutting: 60 pixels
    // of content in an area of 100 starts 20 from its left edge.
    qreal x = area.center().x() - width / 2;
    if (symbol > 0) {
        Symbols::paint(painter, QRectF(x, area.center().y() - symbol / 2, symbol, symbol), m_symbol, color);
        x += symbol + spacing;
    }
    if (!shown.isEmpty()) {
        painter.setPen(color);
        painter.setFont(font());
        // The rectangle runs on to the area's right edge instead of ending at the measured width,
        // which leaves slack for rounding in the text's width.
        painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

void HoverButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    // Half a pixel in on each side, so that 1-pixel outlines fall on whole pixels and are not
    // clipped at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool pressed = isDown();

    if (const auto *icon = std::get_if<HoverIconButtonStyle>(&m_style)) {
        const QColor hover = icon->hoverColor.resolve(colors);
        const QPainterPath shape = roundedPath(bounds, icon->cornerRadius);
        painter.fillPath(shape, withOpacity(hover, icon->fillOpacity(pressed, m_hoverProgress)));
        painter.strokePath(shape, QPen(withOpacity(hover, icon->outlineOpacity(m_hoverProgress)), 1));
        // The whole rectangle, as this style has no padding to take off.
        paintLabel(painter, rect(), m_foreground.resolve(colors));
    } else if (const auto *pill = std::get_if<HoverPillButtonStyle>(&m_style)) {
        const QColor tint = pill->tint.resolve(colors);
        const QPainterPath shape = roundedPath(bounds, pill->cornerRadius);
        painter.fillPath(shape, withOpacity(tint, pill->fillOpacity(pressed, m_hoverProgress)));
        painter.strokePath(shape, QPen(withOpacity(tint, pill->outlineOpacity(m_hoverProgress)), 1));
        paintLabel(painter, QRectF(rect()).adjusted(pill->horizontalPadding, 0, -pill->horizontalPadding, 0),
                   m_foreground.resolve(colors));
    } else if (const auto *prominent = std::get_if<HoverProminentButtonStyle>(&m_style)) {
        // Set on the painter, so it dims the fill and the label together, on top of the fill's own
        // opacity.
        painter.setOpacity(HoverProminentButtonStyle::contentOpacity(isEnabled()));
        // No outline is stroked in this style, so the fill can use the full rectangle without the
        // half-pixel inset.
        const QPainterPath shape = roundedPath(QRectF(rect()), prominent->cornerRadius);
        painter.fillPath(shape,
                         withOpacity(Theme::accentColor(colors),
                                     HoverProminentButtonStyle::fillOpacity(pressed, m_hoverProgress)));
        paintLabel(painter,
                   QRectF(rect()).adjusted(prominent->horizontalPadding, 0, -prominent->horizontalPadding, 0),
                   Qt::white);
    }
    if (hasFocus()) {
        // The prominent style may have lowered the painter's opacity above; the focus ring is
        // drawn at its own strength in every style, last, over the fill and the label.
        painter.setOpacity(1);
        painter.strokePath(roundedPath(bounds, 6), QPen(withOpacity(Theme::accentColor(colors), 0.8), 1.5));
    }
}
