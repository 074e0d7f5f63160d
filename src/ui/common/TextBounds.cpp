#include "ui/common/TextBounds.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace TextBounds {

namespace {

constexpr QChar ellipsis(0x2026);

} // namespace

qsizetype lineLimit(qreal width) {
    return 2 * qsizetype(std::ceil(std::max<qreal>(width, 0))) + 16;
}

QString head(const QString &text, qsizetype limit, bool *cut) {
    const bool longer = text.size() > limit;
    if (cut)
        *cut = longer;
    if (!longer)
        return text;
    if (limit > 0 && text.at(limit - 1).isHighSurrogate())
        --limit;
    return text.left(limit);
}

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width) {
    bool cut = false;
    const QString shown = head(text, lineLimit(width), &cut);
    return metrics.elidedText(cut ? shown + ellipsis : shown, Qt::ElideRight, width);
}

qreal advance(const QFontMetricsF &metrics, const QString &text) {
    return metrics.horizontalAdvance(head(text, hintLimit));
}

QStringList wrapped(const QString &text, const QFont &font, qreal width, qsizetype maxLines) {
    width = std::max<qreal>(width, 1);
    const qsizetype perLine = lineLimit(width);
    QStringList lines;
    bool more = false;
    qsizetype start = 0;
    while (!more && start <= text.size()) {
        // Only what the lines still to fill can hold is looked at, the line break that ends it included.
        const qsizetype budget = perLine * (maxLines - lines.size());
        const QStringView ahead = QStringView(text).mid(start, budget + 1);
        const qsizetype breakAt = ahead.indexOf(QLatin1Char('\n'));
        const qsizetype length = breakAt >= 0 ? breakAt : ahead.size();
        more = length > budget;
        const QString paragraph = head(ahead.left(length).toString(), budget);
        if (paragraph.isEmpty()) {
            lines.append(QString());
        } else {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                if (lines.size() == maxLines) {
                    more = true;
                    break;
                }
                line.setLineWidth(width);
                lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            }
            layout.endLayout();
        }
        start += length + 1;
        if (lines.size() == maxLines && start <= text.size())
            more = true;
    }
    if (more && !lines.isEmpty())
        lines.last() = QFontMetricsF(font).elidedText(lines.last() + QLatin1Char(' ') + ellipsis,
                                                      Qt::ElideRight, width);
    return lines;
}

} // namespace TextBounds
