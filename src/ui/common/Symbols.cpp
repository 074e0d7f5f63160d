/*
 * Turns symbol names into tinted pictures. A request from a widget or a tinted icon goes to the
 * paint function, which picks the largest centred square and the device's pixel ratio. The pixmap
 * function then looks in QPixmapCache and, on a miss, renders the parsed SVG and recolours it.
 * Parsed renderers stay for the life of the process, while cached pixmaps may be evicted and are
 * then rendered again.
 */
#include "ui/common/Symbols.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>

namespace {

QString resourcePath(const QString &name) {
    return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// Parsed once per name; the symbols are tiny and a popover shows dozens of them on every redraw.
QSvgRenderer &renderer(const QString &name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // Keyed by the name really drawn, so unknown names share the generic renderer instead of
    // adding an entry each.
    const QString key = Symbols::has(name) ? name : QString::fromLatin1(Symbols::genericName);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, std::make_shared<QSvgRenderer>(resourcePath(key)));
    // The reference survives later inserts: a growing table may move its pointers, but not the
    // renderers they own.
    return **found;
}

// Draws the tinted symbol at whatever size the icon is asked for.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = m_color;
        // Disabled alone changes the look, scaling the colour's own opacity; the other modes are
        // drawn like Normal.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.45f);
        Symbols::paint(*painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        // A new pixmap starts with undefined contents, which would show around the symbol.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

namespace Symbols {

bool has(const QString &name) {
    // Refusing a slash keeps a name to one file directly in the folder that names() lists.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(resourcePath(name));
}

QStringList names() {
    QStringList result;
    const QStringList files =
        QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        result.append(file.chopped(4));
    return result;
}

QPixmap pixmap(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio) {
    // Side 16 at ratio 1.5 gives 24 pixels. The minimum of 1 avoids a null image, which no painter
    // can open.
    const int pixels = std::max(1, qRound(side * devicePixelRatio));
    const QString key =
        QStringLiteral("zorvane-symbol:%1:%2:%3").arg(name).arg(pixels).arg(color.rgba(), 0, 16);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is moved from.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer(name).render(&painter, QRectF(0, 0, pixels, pixels));
        // Keeps the drawing's coverage and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color) {
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // Only the device's ratio counts here; a scale set on the painter itself stretches the
    // finished pixmap.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // In a rectangle 24 by 16 at the origin, the side is 16 and the square starts at x 4.
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(target, pixmap(name, side, color, ratio), QRectF());
}

QIcon icon(const QString &name, const QColor &color) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, color));
}

QIcon outlinedIcon(const QString &name, const QColor &color, const QColor &outline) {
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        const int width = std::max(1, side / 16);
        // Leaves room for the outline on both sides: side 22 has width 1 and inner 20, side 48 has
        // width 3 and inner 42.
        const int inner = side - 2 * width;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The outline is the symbol's shape grown by its width: the dark symbol drawn at every offset
        // within it, and the symbol itself on top.
        const QPixmap dark = pixmap(name, inner, outline);
        // The offsets fill a square, so the cost grows with its area: 9 copies at width 1, 81 at
        // width 4.
        for (int dx = -width; dx <= width; ++dx)
            for (int dy = -width; dy <= width; ++dy)
                painter.drawPixmap(width + dx, width + dy, dark);
        painter.drawPixmap(width, width, pixmap(name, inner, color));
        // Ended by hand, as the image is moved from while the painter is still in scope.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

QString appIconResource() {
    return QStringLiteral(":/icons/zorvane.svg");
}

QIcon appIcon() {
    return QIcon(appIconResource());
}

} // namespace Symbols

SymbolView::SymbolView(const QString &name, qreal glyphSize, const ThemeColor &color, QWidget *parent)
    : QWidget(parent), m_name(name), m_glyphSize(glyphSize), m_color(color) {
    // Fixed holds the widget to its size hint, so a change of glyph size or slot width has to call
    // updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setName(const QString &name) {
    if (m_name == name)
        return;
    m_name = name;
    update();
}

void SymbolView::setColor(const ThemeColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void SymbolView::setGlyphSize(qreal size) {
    m_glyphSize = size;
    updateGeometry();
    update();
}

void SymbolView::setSlotWidth(qreal width) {
    m_slotWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const {
    const int glyph = qRound(m_glyphSize);
    // Glyph 16 in a slot of 24 gives 24 by 16; a slot narrower than the glyph has no effect.
    return {std::max(glyph, qRound(m_slotWidth)), glyph};
}

void SymbolView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // A widget given less room than its hint shrinks the glyph instead of cutting it off.
    const qreal side = std::min<qreal>(m_glyphSize, std::min(width(), height()));
    const QRectF glyph(QPointF(0, 0), QSizeF(side, side));
    Symbols::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()), m_name,
                   m_color.resolve(palette()));
}
