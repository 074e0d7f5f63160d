#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

// Single lines of plain text drawn once as pictures and copied from then on, and the widths of texts,
// shared by every widget in the process. The rows of a list show the same lines again and again as a search
// narrows and is cleared and as it scrolls, and the same few key labels, and cutting, laying out and drawing
// a line costs more than copying it. Main thread only.
namespace TextLines {

// The width of `text` in `font`, measured once while it is asked for often.
qreal advance(const QString &text, const QFont &font);

// `text` cut with an ellipsis to the width of `size`, in `color`, on a transparent picture of `size` (or
// narrower, when the text ends early) at the pixel ratio `ratio`: placed at the left or centred by the width
// of what shows as `alignment` says, and centred as one line of the font in the height, as the text layout
// places it.
QPixmap picture(const QString &text, const QFont &font, QSize size, const QColor &color, qreal ratio,
                Qt::Alignment alignment = Qt::AlignLeft);

} // namespace TextLines
