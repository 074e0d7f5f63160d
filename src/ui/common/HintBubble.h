#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

// Where a hint bubble goes beside its control. Pure geometry, so that the rules can be tested as a table.
namespace HintBubble {

inline constexpr qreal maximumWidth = 240;
inline constexpr qreal horizontalPadding = 8;
inline constexpr qreal verticalPadding = 4;
inline constexpr qreal cornerRadius = 6;
inline constexpr qreal gap = 4;
inline constexpr qreal edgeInset = 8;
// The room a bubble needs below its control before it goes above instead.
inline constexpr qreal roomBelow = 40;
inline constexpr int maximumLines = 2;

struct Placement {
    bool rightAligned = false;
    bool below = true;
    QRectF frame;
};

// The text as drawn: at most two lines at the bubble's width, the second cut at its end when more follows.
QStringList lines(const QString &text, const QFont &font);
QSizeF size(const QString &text, const QFont &font);
Placement place(const QSizeF &bubble, const QRectF &control, const QSizeF &surface);

} // namespace HintBubble
