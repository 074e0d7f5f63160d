// A line copied from its picture looks as the same text drawn directly would: cut where it must be, placed
// as its alignment says, at every pixel ratio, and whatever was drawn before it.
#include "support/PixelDifference.h"
#include "ui/common/TextBounds.h"
#include "ui/common/TextLines.h"

#include <QPainter>
#include <QStaticText>
#include <QtTest>

namespace {

struct Line {
    QString text;
    QColor color;
    qreal ratio = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
};

const QColor background(236, 236, 236);
const QSize area(160, 24);

QFont lineFont() {
    QFont font;
    font.setPixelSize(13);
    return font;
}

QImage canvas(qreal ratio) {
    QImage image(area * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    return image;
}

// The text laid out and drawn in place: cut to the width, at the left or centred by the width of what shows,
// and as one line of the font centred in the height.
QImage drawnDirectly(const Line &line) {
    QImage image = canvas(line.ratio);
    QPainter painter(&image);
    painter.setFont(lineFont());
    painter.setPen(line.color);
    const QFontMetricsF metrics(lineFont());
    const QString shown = TextBounds::elided(metrics, line.text, area.width());
    const qreal left =
        line.alignment.testFlag(Qt::AlignHCenter) ? (area.width() - metrics.horizontalAdvance(shown)) / 2 : 0;
    QStaticText text(shown);
    text.setTextFormat(Qt::PlainText);
    painter.drawStaticText(QPointF(left, (area.height() - metrics.height()) / 2), text);
    return image;
}

QImage drawnByPicture(const Line &line) {
    QImage image = canvas(line.ratio);
    QPainter painter(&image);
    painter.drawPixmap(
        0, 0, TextLines::picture(line.text, lineFont(), area, line.color, line.ratio, line.alignment));
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Line)

class TestTextLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatDirectDrawingDraws_data();
    void drawsWhatDirectDrawingDraws();
};

void TestTextLines::drawsWhatDirectDrawingDraws_data() {
    // The line drawn first (into the store), then the one that must show.
    QTest::addColumn<Line>("before");
    QTest::addColumn<Line>("line");
    const QString shortText = QStringLiteral("Backup 7");
    const QString longText =
        QStringLiteral("./scripts/deploy.sh --host host-1234 --region eu-west --verbose");
    const QColor ink(30, 30, 30);
    const QColor red(215, 0, 21);
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Line plain{shortText, ink, 1, left};
    const Line cut{longText, ink, 1, left};
    const Line centred{shortText, ink, 1, centre};
    QTest::newRow("at the left") << plain << plain;
    QTest::newRow("centred") << centred << centred;
    QTest::newRow("cut") << cut << cut;
    QTest::newRow("cut and centred") << Line{longText, ink, 1, centre} << Line{longText, ink, 1, centre};
    QTest::newRow("twice the pixels") << Line{shortText, ink, 2, left} << Line{shortText, ink, 2, left};
    QTest::newRow("centred, twice the pixels")
        << Line{shortText, ink, 2, centre} << Line{shortText, ink, 2, centre};
    QTest::newRow("cut, twice the pixels") << Line{longText, ink, 2, left} << Line{longText, ink, 2, left};
    QTest::newRow("another colour since") << plain << Line{shortText, red, 1, left};
    QTest::newRow("cut, another colour since") << cut << Line{longText, red, 1, left};
    QTest::newRow("another pixel ratio since") << plain << Line{shortText, ink, 2, left};
    QTest::newRow("another alignment since") << plain << centred;
    QTest::newRow("another text since") << cut << plain;
}

void TestTextLines::drawsWhatDirectDrawingDraws() {
    QFETCH(Line, before);
    QFETCH(Line, line);
    drawnByPicture(before);
    const QImage expected = drawnDirectly(line);
    QVERIFY(expected != canvas(line.ratio));
    QVERIFY2(largestPixelDifference(drawnByPicture(line), expected) <= 2, "the first copy");
    QVERIFY2(largestPixelDifference(drawnByPicture(line), expected) <= 2, "a later copy");
}

QTEST_MAIN(TestTextLines)
#include "tst_textlines.moc"
