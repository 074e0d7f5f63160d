#include "ui/common/RoundedTile.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void drawShape(QPainter &painter, const QRectF &frame, const RoundedTile::Style &style) {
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
    const bool aligned = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
                         isWhole(at.x()) && isWhole(at.y()) && isWhole(extent.width() * scale) &&
                         isWhole(extent.height() * scale);
    if (!aligned || extent.isEmpty()) {
        drawShape(painter, frame, style);
        return;
    }

    const QRectF local = frame.translated(-origin);
    if (m_pixmap.isNull() || m_style != style || m_frame != local || m_scale != scale ||
        m_pixmap.deviceIndependentSize() != extent) {
        m_pixmap = QPixmap(QSize(qRound(extent.width() * scale), qRound(extent.height() * scale)));
        m_pixmap.setDevicePixelRatio(scale);
        m_pixmap.fill(Qt::transparent);
        QPainter tile(&m_pixmap);
        drawShape(tile, local, style);
        m_style = style;
        m_frame = local;
        m_scale = scale;
    }
    painter.drawPixmap(origin, m_pixmap);
}
