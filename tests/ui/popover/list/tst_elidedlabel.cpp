// A line of the list draws what it holds now: its text, cut to its width, in its colour and font, however it
// got there. Lines are kept drawn and copied, so a change must never leave the picture of an earlier state.
#include "support/PixelDifference.h"
#include "ui/common/ElidedLabel.h"

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

class TestElidedLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatItHoldsNow_data();
    void drawsWhatItHoldsNow();
    void showsOneReadableLine_data();
    void showsOneReadableLine();
};

namespace {

using Change = std::function<void(ElidedLabel &)>;

const QString longText = QStringLiteral("./scripts/deploy.sh --host host-1234 --region eu-west --verbose");

QImage drawn(ElidedLabel &label) {
    label.ensurePolished();
    return label.grab().toImage();
}

} // namespace

void TestElidedLabel::drawsWhatItHoldsNow_data() {
    QTest::addColumn<Change>("change");
    // The change ends where it began, so the label draws as it did at first.
    QTest::addColumn<bool>("undone");
    QTest::newRow("another text") << Change([](ElidedLabel &l) { l.setText("Backup 7"); }) << false;
    QTest::newRow("narrower, so cut") << Change([](ElidedLabel &l) { l.resize(90, l.height()); }) << false;
    QTest::newRow("taller") << Change([](ElidedLabel &l) { l.resize(l.width(), 40); }) << false;
    QTest::newRow("another colour") << Change([](ElidedLabel &l) {
        l.setColor(ThemeColor::named(Theme::NamedColor::red));
    }) << false;
    QTest::newRow("another palette") << Change([](ElidedLabel &l) {
        QPalette palette = l.palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            palette.setColor(role, Qt::darkGreen);
        l.setPalette(palette);
    }) << false;
    QTest::newRow("another font") << Change([](ElidedLabel &l) { l.setFont(QFont(l.font().family(), 15)); })
                                  << false;
    QTest::newRow("away and back") << Change([](ElidedLabel &l) {
        l.setText("Backup 7");
        drawn(l);
        l.setText(longText);
    }) << true;
}

void TestElidedLabel::drawsWhatItHoldsNow() {
    QFETCH(Change, change);
    QFETCH(bool, undone);
    const auto made = [] {
        auto label = std::make_unique<ElidedLabel>();
        label->setText(longText);
        label->resize(260, 20);
        return label;
    };
    const std::unique_ptr<ElidedLabel> label = made();
    const QImage first = drawn(*label);
    change(*label);
    const QImage changed = drawn(*label);

    // A label made in the state the change led to.
    const std::unique_ptr<ElidedLabel> fresh = made();
    if (!undone)
        change(*fresh);
    const QImage expected = drawn(*fresh);
    QCOMPARE(changed.size(), expected.size());
    QCOMPARE(largestPixelDifference(changed, expected), 0);
    QCOMPARE(largestPixelDifference(first, changed) == 0, undone);
}

void TestElidedLabel::showsOneReadableLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A text that differs from `text` only where the line shows it, so it must draw differently.
    QTest::addColumn<QString>("other");
    const QString zeroWidth(3000, QChar(0x200B));
    QTest::newRow("a line break") << QStringLiteral("First line\nSecond line")
                                  << QStringLiteral("First line\u21B5Second line") << QString();
    QTest::newRow("CR LF and a paragraph separator")
        << QStringLiteral("One\r\nTwo\u2029Three") << QStringLiteral("One\u21B5Two\u21B5Three") << QString();
    QTest::newRow("what differs after 3,000 zero-width spaces") << "a" + zeroWidth + "bcdef"
                                                                << "a" + zeroWidth + "bcdef"
                                                                << "a" + zeroWidth + "bcxyz";
}

// A name is shown whole on one line as far as the width allows: a line break neither starts a second line
// squeezed into the first's height nor hides what follows, and characters without width take no room.
void TestElidedLabel::showsOneReadableLine() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, other);
    const auto made = [](const QString &text) {
        auto label = std::make_unique<ElidedLabel>();
        label->setText(text);
        label->resize(300, 20);
        return label;
    };
    const std::unique_ptr<ElidedLabel> label = made(text);
    QCOMPARE(label->shownText(), shown);
    QCOMPARE(label->sizeHint().height(), label->fontMetrics().height());
    QCOMPARE(largestPixelDifference(drawn(*label), drawn(*made(shown))), 0);
    if (!other.isEmpty())
        QVERIFY(largestPixelDifference(drawn(*label), drawn(*made(other))) > 0);
}

QTEST_MAIN(TestElidedLabel)
#include "tst_elidedlabel.moc"
