#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

// A rounded rectangle, filled and outlined, drawn once into a pixmap and copied from there while its size, its
// colours and the painter's scale stay the same. An antialiased rounded outline is among the dearest things a
// list row draws, and every key that moves the selection draws two rows again.
class RoundedTile {
public:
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

private:
    QPixmap m_pixmap;
    Style m_style;
    // The frame as drawn into the pixmap, and the painter's scale it was drawn for.
    QRectF m_frame;
    qreal m_scale = 0;
};
