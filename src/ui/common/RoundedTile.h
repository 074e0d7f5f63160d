#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// A rounded rectangle, filled and outlined, drawn once into a pixmap and copied from there wherever the same
// shape is asked for again: the same size, colours and painter scale. An antialiased rounded outline is among
// the dearest things a list row draws; every key that moves the selection draws two rows again, and every row
// shows key labels and an icon tile of one shape. The pixmaps are shared by every tile in the process, so a
// row built anew, or the first show after start-up, finds them ready. Main thread only.
namespace RoundedTile {

struct Style {
    qreal radius = 0;
    // None when invalid.
    QColor fill;
    QColor stroke;
    qreal strokeWidth = 0;

    friend bool operator==(const Style &, const Style &) = default;
};

// Fills `frame` and strokes its edge, antialiased, as a painter drawing the path itself would. Where the
// painter is rotated, or the frame does not fall on whole device pixels, it draws the path itself.
void paint(QPainter &painter, const QRectF &frame, const Style &style);

} // namespace RoundedTile
