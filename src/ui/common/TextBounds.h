#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// Work on a text is bounded by what can be shown, never by the text's length: a label measures, elides or
// wraps only as much of a long text as its lines could ever show, so a name or message of megabytes costs
// what one screenful costs.
namespace TextBounds {

// More characters than a line of `width` pixels can show: no character that is drawn is narrower than half
// a pixel.
qsizetype lineLimit(qreal width);
// Enough characters for the natural width of any one line, asked for before a width is known.
inline constexpr qsizetype hintLimit = 1024;

// The first `limit` characters of `text`, never ending between the two halves of a surrogate pair; `cut`
// tells whether anything was left out.
QString head(const QString &text, qsizetype limit, bool *cut = nullptr);
// The text as one line, as far as `limit` characters that take width reach: each line break (CR LF
// counting as one) shows as the mark U+21B5, and characters without width (zero-width spaces and joiners,
// combining marks) are kept but not counted, so a name that differs from another only after thousands of
// them still shows what differs. Reads at most a bounded multiple of `limit` characters; `cut` tells
// whether anything was left out.
QString line(const QString &text, qsizetype limit, bool *cut = nullptr);
// The text as one line (see line()) of at most `width` pixels, cut at its end with an ellipsis.
QString elided(const QFontMetricsF &metrics, const QString &text, qreal width);
// The natural width of the text as one line, as far as a line's worth of characters reaches.
qreal advance(const QFontMetricsF &metrics, const QString &text);

// The lines a text shows wrapped at a width, and how much of the text it took to find them.
struct Wrapping {
    // At most the lines asked for; when more of the text follows, the last one ends in an ellipsis.
    QStringList lines;
    bool cut = false;
    // Where the part of the text the lines show ends.
    qsizetype end = 0;
    // How many characters were laid out: never more than the lines could hold, however long the text.
    qsizetype laidOut = 0;
};

// `text` wrapped at `width` (at word boundaries where it can, anywhere where it must), paragraph by
// paragraph, into at most `maxLines` lines, without the spaces a line wraps at. A last line that cannot
// show all that follows takes as much of it as fits, cut with an ellipsis.
Wrapping wrapped(const QString &text, const QFont &font, qreal width, qsizetype maxLines);

} // namespace TextBounds
