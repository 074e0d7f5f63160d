#include "ui/common/TextBounds.h"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace TextBounds {

namespace {

constexpr QChar ellipsis(0x2026);
constexpr QChar lineBreakMark(0x21B5);
// Characters without width read per character that takes width, before the rest counts as cut.
constexpr qsizetype widthlessPerCharacter = 16;

bool isLineBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool takesNoWidth(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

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

QString line(const QString &text, qsizetype limit, bool *cut) {
    // A short text on one line, as nearly every name is, shows as it stands: no copy on the way of every
    // row's layout.
    if (text.size() <= limit &&
        std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isLineBreak(c.unicode()); })) {
        if (cut)
            *cut = false;
        return text;
    }
    const qsizetype readable = std::min(text.size(), limit * widthlessPerCharacter);
    QString shown;
    shown.reserve(std::min(readable, limit * 2));
    qsizetype counted = 0;
    qsizetype at = 0;
    while (at < readable && counted < limit) {
        const char32_t c =
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                : char32_t(text.at(at).unicode());
        const qsizetype length = c > 0xFFFF ? 2 : 1;
        if (isLineBreak(c)) {
            shown += lineBreakMark;
            // CR LF is one line break.
            if (c == '\r' && at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n'))
                ++at;
        } else {
            shown += QStringView(text).mid(at, length);
        }
        if (!takesNoWidth(c))
            ++counted;
        at += length;
    }
    if (cut)
        *cut = at < text.size();
    return shown;
}

QString elided(const QFontMetricsF &metrics, const QString &text, qreal width) {
    bool cut = false;
    const QString shown = line(text, lineLimit(width), &cut);
    return metrics.elidedText(cut ? shown + ellipsis : shown, Qt::ElideRight, width);
}

qreal advance(const QFontMetricsF &metrics, const QString &text) {
    return metrics.horizontalAdvance(line(text, hintLimit));
}

Wrapping wrapped(const QString &text, const QFont &font, qreal width, qsizetype maxLines) {
    width = std::max<qreal>(width, 1);
    maxLines = std::max<qsizetype>(maxLines, 1);
    const qsizetype perLine = lineLimit(width);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Wrapping result;
    QStringList &lines = result.lines;
    // The laid-out part of the last line's paragraph and where that line starts in it.
    QString lastParagraph;
    qsizetype lastStart = 0;
    for (qsizetype start = 0, length = 0; start <= text.size() && !result.cut; start += length + 1) {
        if (lines.size() == maxLines) {
            result.cut = true;
            break;
        }
        // Only what the lines still to fill can hold is looked at, the line break that ends it included.
        const qsizetype budget = perLine * (maxLines - lines.size());
        const QStringView ahead = QStringView(text).mid(start, budget + 1);
        const qsizetype breakAt = ahead.indexOf(QLatin1Char('\n'));
        length = breakAt >= 0 ? breakAt : ahead.size();
        lastParagraph = head(ahead.left(length).toString(), budget);
        result.cut = length > lastParagraph.size();
        result.laidOut += lastParagraph.size();
        if (lastParagraph.isEmpty()) {
            lines.append(QString());
            lastStart = 0;
            result.end = start;
            continue;
        }
        QTextLayout layout(lastParagraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (lines.size() == maxLines) {
                result.cut = true;
                break;
            }
            line.setLineWidth(width);
            QStringView shown = QStringView(lastParagraph).mid(line.textStart(), line.textLength());
            result.end = start + line.textStart() + shown.size();
            while (!shown.isEmpty() && shown.back().isSpace())
                shown.chop(1);
            lines.append(shown.toString());
            lastStart = line.textStart();
        }
        layout.endLayout();
    }
    if (result.cut && !lines.isEmpty()) {
        // The last line takes as much of the rest of its paragraph as fits; one that ends its paragraph
        // keeps its words and says that more follows.
        const QFontMetricsF metrics(font);
        QString last = metrics.elidedText(lastParagraph.mid(lastStart, perLine), Qt::ElideRight, width);
        if (!last.endsWith(ellipsis))
            last = metrics.elidedText(lines.last() + QLatin1Char(' ') + ellipsis, Qt::ElideRight, width);
        lines.last() = last;
    }
    return result;
}

} // namespace TextBounds
