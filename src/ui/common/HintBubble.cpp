/*
 * Computes the text lines, size and position of a hint bubble without touching a widget. size()
 * wraps through lines(), so the measured box fits the lines that are drawn from the same text and
 * font.
 */
#include "ui/common/HintBubble.h"

#include "ui/common/TextBounds.h"

#include <QFontMetricsF>

namespace HintBubble {

QStringList lines(const QString &text, const QFont &font) {
    return TextBounds::wrapped(text, font, maximumWidth - 2 * horizontalPadding, maximumLines).lines;
}

QSizeF size(const QString &text, const QFont &font) {
    const QFontMetricsF metrics(font);
    qreal width = 0;
    const QStringList shown = lines(text, font);
    for (const QString &line : shown)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Empty text still gets the height of one line. Two lines of 14.5 pixels give 29 + 8 = 37.
    return {std::ceil(width) + 2 * horizontalPadding,
            std::ceil(metrics.lineSpacing() * static_cast<qreal>(std::max<qsizetype>(1, shown.size()))) +
                2 * verticalPadding};
}

Placement place(const QSizeF &bubble, const QRectF &control, const QSizeF &surface) {
    Placement result;
    result.rightAligned = control.center().x() > 0.5 * surface.width();
    result.below = surface.height() > control.bottom() + roomBelow;
    const qreal width = std::min(bubble.width(), maximumWidth);
    // The inset is a minimum distance from the edge: on a surface 400 wide, a control ending at
    // 396 has its bubble end at 392, one ending at 350 at 350.
    const qreal x = result.rightAligned
                        ? surface.width() - std::max(surface.width() - control.right(), edgeInset) - width
                        : std::max(control.left(), edgeInset);
    const qreal y = result.below ? control.bottom() + gap : control.top() - gap - bubble.height();
    result.frame = QRectF(x, y, width, bubble.height());
    return result;
}

} // namespace HintBubble
