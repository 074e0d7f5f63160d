// The list's scroll bar looks as the application style draws one, groove, handle and arrows, in every state
// a user puts it in; only the groove's shading may differ slightly.
#include "support/PixelDifference.h"
#include "ui/popover/list/ListScrollBarStyle.h"

#include <QScrollBar>
#include <QtTest>

namespace {

QImage drawn(QScrollBar &bar, int maximum, int value) {
    bar.resize(14, 504);
    bar.setRange(0, maximum);
    bar.setPageStep(504);
    bar.setValue(value);
    return bar.grab().toImage();
}

} // namespace

class TestListScrollBarStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksAsTheStylesOwn_data();
    void looksAsTheStylesOwn();
};

void TestListScrollBarStyle::looksAsTheStylesOwn_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("pressed");

    QTest::newRow("a long list at its top") << 780'000 << 0 << false;
    QTest::newRow("a long list half way") << 780'000 << 390'000 << false;
    QTest::newRow("a short list at its end") << 400 << 400 << false;
    QTest::newRow("the handle held down") << 2'000 << 700 << true;
}

void TestListScrollBarStyle::looksAsTheStylesOwn() {
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, pressed);
    QScrollBar plain(Qt::Vertical);
    QScrollBar flat(Qt::Vertical);
    ListScrollBarStyle style;
    flat.setStyle(&style);
    plain.setSliderDown(pressed);
    flat.setSliderDown(pressed);
    const QImage expected = drawn(plain, maximum, value);
    // A handle or an arrow left out differs by far more than a groove shaded flat.
    QVERIFY(largestPixelDifference(expected, drawn(plain, maximum, value == 0 ? maximum : 0)) > 40);
    QVERIFY(largestPixelDifference(drawn(flat, maximum, value), expected) <= 12);
}

QTEST_MAIN(TestListScrollBarStyle)
#include "tst_listscrollbarstyle.moc"
