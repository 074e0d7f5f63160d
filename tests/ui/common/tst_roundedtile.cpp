// A rounded tile copied from its pixmap looks as the shape drawn directly would, whatever changed since the
// pixmap was drawn, and wherever the same shape is drawn again.
#include "support/PixelDifference.h"
#include "ui/common/RoundedTile.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

namespace {

using Style = RoundedTile::Style;

const QColor background(236, 236, 236);

// Makes a canvas of 120 by 60 logical units. At scale 2 it holds 240 by 120 pixels, and the device
// pixel ratio lets the same frame coordinates serve both scales. RGB32 keeps no transparency, so
// translucent styles blend with the background.
QImage canvas(qreal scale) {
    QImage image(QSize(120, 60) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    return image;
}

QImage drawnDirectly(const QRectF &frame, const Style &style, qreal scale) {
    QImage image = canvas(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(frame, style.radius, style.radius);
    if (style.fill.isValid())
        painter.fillPath(shape, style.fill);
    // The stroke is centred on the edge, so its inner half lies over the fill and must come
    // second. Validity decides, not the width: a pen of width 0 is cosmetic and would still draw a
    // line.
    if (style.stroke.isValid())
        painter.strokePath(shape, QPen(style.stroke, style.strokeWidth));
    return image;
}

QImage drawnByTile(const QRectF &frame, const Style &style, qreal scale) {
    QImage image = canvas(scale);
    QPainter painter(&image);
    RoundedTile::paint(painter, frame, style);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(RoundedTile::Style)

class TestRoundedTile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatTheShapeDraws_data();
    void drawsWhatTheShapeDraws();
};

void TestRoundedTile::drawsWhatTheShapeDraws_data() {
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<qreal>("scale");
    // The style drawn first (into the pixmap), then the one that must show.
    QTest::addColumn<Style>("before");
    QTest::addColumn<Style>("style");
    const Style highlight{8, QColor(0, 0, 0, 20), QColor(0, 0, 0, 30), 1};
    const Style outline{8, QColor(), QColor(10, 132, 255), 1.5};
    const Style tile{6, QColor(175, 82, 222, 36), QColor(), 0};
    QTest::newRow("fill and hairline") << QRectF(10.5, 10.5, 99, 39) << 1.0 << highlight << highlight;
    QTest::newRow("wider outline, no fill") << QRectF(10.75, 10.75, 98.5, 38.5) << 1.0 << outline << outline;
    QTest::newRow("fill only") << QRectF(10, 10, 30, 30) << 1.0 << tile << tile;
    QTest::newRow("twice the pixels") << QRectF(10.5, 10.5, 99, 39) << 2.0 << highlight << highlight;
    QTest::newRow("a frame off the pixel grid") << QRectF(10.3, 10.6, 50, 30) << 1.0 << tile << tile;
    // Only the fill differs. Over the background of 236, black at alpha 20 gives about 217 and
    // white at alpha 40 about 239, so a stale pixmap would be far beyond the tolerance of 2.
    QTest::newRow("another colour since") << QRectF(10.5, 10.5, 99, 39) << 1.0 << highlight
                                          << Style{8, QColor(255, 255, 255, 40), QColor(0, 0, 0, 30), 1};
    QTest::newRow("the same shape elsewhere") << QRectF(17.5, 13.5, 99, 39) << 1.0 << highlight << highlight;
    // At 10.5 a stroke 1 wide covers exactly the pixels from 10 to 11; at 11 it half covers two,
    // so the edge pixels differ although the size is the same.
    QTest::newRow("the same size half a pixel over")
        << QRectF(11, 11, 99, 39) << 1.0 << highlight << highlight;
    QTest::newRow("another size since") << QRectF(10.5, 10.5, 60, 39) << 1.0 << highlight << highlight;
    QTest::newRow("the outline gone since")
        << QRectF(10.75, 10.75, 98.5, 38.5) << 1.0 << outline << Style{8, QColor(0, 0, 0, 20), QColor(), 0};
}

void TestRoundedTile::drawsWhatTheShapeDraws() {
    QFETCH(QRectF, frame);
    QFETCH(qreal, scale);
    QFETCH(Style, before);
    QFETCH(Style, style);
    // The returned image is dropped: this call is here for what it leaves behind, a shape already
    // drawn at this fixed frame with the earlier style.
    drawnByTile(QRectF(10.5, 10.5, 99, 39), before, scale);
    const QImage expected = drawnDirectly(frame, style, scale);
    // Two blank images would match as well, so the reference has to show something first.
    QVERIFY(expected != canvas(scale));
    QVERIFY2(largestPixelDifference(drawnByTile(frame, style, scale), expected) <= 2, "the first copy");
    QVERIFY2(largestPixelDifference(drawnByTile(frame, style, scale), expected) <= 2, "a later copy");
}

QTEST_MAIN(TestRoundedTile)
#include "tst_roundedtile.moc"
