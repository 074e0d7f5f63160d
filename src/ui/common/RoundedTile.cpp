/*
 * Paints rounded rectangles by way of one table of pixmaps for the whole process. A call works out
 * the box of whole units the shape touches and checks that it lands on whole device pixels. It
 * then looks the shape up, draws it on a miss and copies it. Where the check fails, the path goes
 * straight onto the painter and nothing is stored.
 */
#include "ui/common/RoundedTile.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

using RoundedTile::Style;

void drawShape(QPainter &painter, const QRectF &frame, const Style &style) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, style.radius, style.radius);
    if (style.fill.isValid())
        painter.fillPath(shape, style.fill);
    if (style.stroke.isValid() && style.strokeWidth > 0)
        painter.strokePath(shape, QPen(style.stroke, style.strokeWidth));
    painter.restore();
}

bool isWhole(qreal value) {
    return std::abs(value - std::round(value)) < 1e-6;
}

// A shape as drawn into its pixmap: the frame relative to the pixmap's corner, and the device scale.
struct Shape {
    Style style;
    QRectF frame;
    QSizeF extent;
    qreal scale = 0;

    friend bool operator==(const Shape &, const Shape &) = default;
};

// Must cover only what the equality compares, since equal shapes have to hash alike.
size_t qHash(const Shape &shape, size_t seed = 0) {
    return qHashMulti(seed, shape.style.radius, quint64(shape.style.fill.rgba64()),
                      shape.style.fill.isValid(), quint64(shape.style.stroke.rgba64()),
                      shape.style.stroke.isValid(), shape.style.strokeWidth, shape.frame.x(), shape.frame.y(),
                      shape.frame.width(), shape.frame.height(), shape.extent.width(), shape.extent.height(),
                      shape.scale);
}

// The rows of a list show a handful of shapes; a theme or scale change brings a new handful.
constexpr qsizetype cacheLimit = 64;

QHash<Shape, QPixmap> &drawnShapes() {
    static QHash<Shape, QPixmap> shapes;
    return shapes;
}

} // namespace

void RoundedTile::paint(QPainter &painter, const QRectF &frame, const Style &style) {
    // The pixels the shape can touch, the stroke reaching half its width beyond the frame.
    const qreal reach = style.stroke.isValid() ? style.strokeWidth / 2 : 0;
    const QRectF bounds = frame.adjusted(-reach, -reach, reach, reach);
    const QPointF origin(std::floor(bounds.left()), std::floor(bounds.top()));
    const QSizeF extent(std::ceil(bounds.right() - origin.x()), std::ceil(bounds.bottom() - origin.y()));

    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const QPointF at = device.map(origin);
    // TxScale or less shuts out rotation and shear, and the equal positive scales shut out
    // mirroring and stretching. At scale 1.25 a box 20 wide is 25 pixels and can be copied; one 21
    // wide is 26.25 and is drawn directly.
    const bool aligned = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
                         isWhole(at.x()) && isWhole(at.y()) && isWhole(extent.width() * scale) &&
                         isWhole(extent.height() * scale);
    if (!aligned || extent.isEmpty()) {
        drawShape(painter, frame, style);
        return;
    }

    // Taking the origin off makes the key independent of position: frames at y 10.5 and y 50.5
    // both become 0.5 and share a pixmap.
    const Shape shape{style, frame.translated(-origin), extent, scale};
    QHash<Shape, QPixmap> &shapes = drawnShapes();
    auto found = shapes.constFind(shape);
    if (found == shapes.constEnd()) {
        if (shapes.size() >= cacheLimit)
            shapes.clear();
        QPixmap pixmap(QSize(qRound(extent.width() * scale), qRound(extent.height() * scale)));
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter tile(&pixmap);
        drawShape(tile, shape.frame, style);
        // Ended before the insert, because copying a pixmap that is still being painted on makes a
        // deep copy.
        tile.end();
        found = shapes.insert(shape, pixmap);
    }
    painter.drawPixmap(origin, *found);
}
