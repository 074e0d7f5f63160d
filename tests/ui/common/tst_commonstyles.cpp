/*
 * Pins the numbers behind the shared button styles, theme colours and keycaps. The style tests
 * call the opacity functions directly with a pressed flag and a hover progress from 0 to 1, so
 * they need no widget. The hover test sends events to a real button and waits for its animation,
 * while the palette and keycap tests check derived colours and sizes.
 */
#include "ui/common/HoverButton.h"
#include "ui/common/Keycap.h"
#include "ui/common/Theme.h"

#include <QtTest>

class TestCommonStyles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test doesn't run a slot ending in _data as a test; it calls it first to supply the rows
    // for the slot of the same name.
    void iconStyle_data();
    void iconStyle();
    void pillStyle_data();
    void pillStyle();
    void prominentStyle();
    void hoverFades();
    void fillColoursFollowThePalette_data();
    void fillColoursFollowThePalette();
    void keycapSize();
};

void TestCommonStyles::iconStyle_data() {
    QTest::addColumn<qreal>("hoverOpacity");
    QTest::addColumn<qreal>("rest");
    QTest::addColumn<qreal>("hovered");
    QTest::addColumn<qreal>("pressed");
    QTest::addColumn<qreal>("outline");
    // The pressed fill is 0.10 above the hover opacity and the outline is 1.4 times it: 0.14 gives
    // 0.24 and 0.196.
    QTest::newRow("0.14") << 0.14 << 0.0 << 0.14 << 0.24 << 0.196;
    // Here 0.25 + 0.10 would be 0.35, but the pressed fill stops at 0.3. The outline still follows
    // the factor: 0.25 × 1.4 = 0.35.
    QTest::newRow("pressed fill is capped") << 0.25 << 0.0 << 0.25 << 0.3 << 0.35;
}

void TestCommonStyles::iconStyle() {
    QFETCH(qreal, hoverOpacity);
    QFETCH(qreal, rest);
    QFETCH(qreal, hovered);
    QFETCH(qreal, pressed);
    QFETCH(qreal, outline);
    const HoverIconButtonStyle style{20, ThemeColor::primary(), hoverOpacity, 6};
    QCOMPARE(style.fillOpacity(false, 0), rest);
    QCOMPARE(style.fillOpacity(false, 1), hovered);
    // A pressed button has the same fill at either end of the hover fade, so pressing replaces the
    // hover fill rather than adding to it.
    QCOMPARE(style.fillOpacity(true, 0), pressed);
    QCOMPARE(style.fillOpacity(true, 1), pressed);
    QCOMPARE(style.outlineOpacity(0), 0.0);
    QCOMPARE(style.outlineOpacity(1), outline);
}

void TestCommonStyles::pillStyle_data() {
    QTest::addColumn<qreal>("borderOpacity");
    QTest::addColumn<qreal>("hoveredOutline");
    QTest::newRow("defaults") << 0.16 << 0.288;
    // The first row's outline is 1.8 times its border, 0.16 to 0.288. The same factor would take
    // 0.4 to 0.72, so this row expects the limit of 0.55.
    QTest::newRow("hovered outline is capped") << 0.4 << 0.55;
}

void TestCommonStyles::pillStyle() {
    QFETCH(qreal, borderOpacity);
    QFETCH(qreal, hoveredOutline);
    HoverPillButtonStyle style;
    style.borderOpacity = borderOpacity;
    QCOMPARE(style.fillOpacity(false, 0), 0.08);
    QCOMPARE(style.fillOpacity(false, 1), 0.18);
    QCOMPARE(style.fillOpacity(true, 0), 0.26);
    QCOMPARE(style.outlineOpacity(0), borderOpacity);
    QCOMPARE(style.outlineOpacity(1), hoveredOutline);
    // The padding and radius are not set above, so these are the style's defaults.
    QCOMPARE(style.horizontalPadding, 8.0);
    QCOMPARE(style.verticalPadding, 4.0);
    QCOMPARE(style.cornerRadius, 6.0);
}

void TestCommonStyles::prominentStyle() {
    QCOMPARE(HoverProminentButtonStyle::fillOpacity(false, 0), 1.0);
    QCOMPARE(HoverProminentButtonStyle::fillOpacity(false, 1), 0.88);
    QCOMPARE(HoverProminentButtonStyle::fillOpacity(true, 1), 0.78);
    QCOMPARE(HoverProminentButtonStyle::contentOpacity(false), 0.45);
    QCOMPARE(HoverProminentButtonStyle::contentOpacity(true), 1.0);
}

void TestCommonStyles::hoverFades() {
    HoverButton button(HoverIconButtonStyle::standard(26));
    button.resize(button.sizeHint());
    QCOMPARE(button.size(), QSize(26, 26));
    QCOMPARE(button.hoverAnimation().duration(), 120);
    QCOMPARE(button.hoverAnimation().easingCurve().type(), QEasingCurve::OutQuad);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers the event before it returns, so isHovered can be checked at once. The
    // progress moves only as the event loop runs the animation, hence the waiting comparison,
    // whose 5 seconds leave a slow machine ample room for a 120 ms fade.
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.isHovered());
    QTRY_COMPARE_WITH_TIMEOUT(button.hoverProgress(), 1.0, 5000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
    QTRY_COMPARE_WITH_TIMEOUT(button.hoverProgress(), 0.0, 5000);
}

void TestCommonStyles::fillColoursFollowThePalette_data() {
    QTest::addColumn<QColor>("text");
    QTest::newRow("light") << QColor(Qt::black);
    QTest::newRow("dark") << QColor(Qt::white);
}

void TestCommonStyles::fillColoursFollowThePalette() {
    QFETCH(QColor, text);
    QPalette palette;
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, text == Qt::black ? QColor(Qt::white) : QColor(30, 30, 30));
    const QColor subtle = Theme::subtleFillColor(palette);
    // rgb() leaves the alpha out, so this compares the colour alone; the opacity is checked
    // separately.
    QCOMPARE(subtle.rgb(), text.rgb());
    // A colour stores its alpha in limited steps, so 0.06 may not come back exactly. Rounding to
    // whole percent absorbs that.
    QCOMPARE(qRound(subtle.alphaF() * 100), 6);
    QCOMPARE(qRound(Theme::selectionFillColor(palette).alphaF() * 100), 9);
    QCOMPARE(qRound(Theme::hairlineStrokeColor(palette).alphaF() * 100), 10);
    QCOMPARE(Theme::isDark(palette), text == Qt::white);
    // The named colours have a lighter variant for dark surfaces.
    QCOMPARE(Theme::namedColor(Theme::NamedColor::blue, palette),
             text == Qt::white ? QColor(10, 132, 255) : QColor(0, 122, 255));
}

void TestCommonStyles::keycapSize() {
    Keycap small(QStringLiteral("1"), 11);
    // A single character is narrower than the keycap may get, so these check the minimum size.
    QVERIFY(small.sizeHint().width() >= 19);
    QVERIFY(small.sizeHint().height() >= 17);
    Keycap wide(QStringLiteral("Ctrl+Return"), 11);
    // Measured with the keycap's own font, so the bounds hold whichever font the machine provides.
    // The width must be the text plus 8 to 10.
    const qreal text = QFontMetricsF(wide.font()).horizontalAdvance(wide.label());
    QVERIFY(wide.sizeHint().width() >= text + 8);
    QVERIFY(wide.sizeHint().width() <= text + 10);
}

QTEST_MAIN(TestCommonStyles)
#include "tst_commonstyles.moc"
