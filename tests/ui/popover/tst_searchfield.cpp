// The search field's hint looks as a line edit's own placeholder would, wherever the line edit would put it,
// and leaves as the placeholder does.
#include "support/PixelDifference.h"
#include "ui/popover/SearchField.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

// Gives either kind of field the same frame, font, width and text, so two images can differ only
// in how the field paints. The height is asked for after the frame and font are set, because
// sizeHint depends on both.
QImage drawn(QLineEdit &field, const QFont &font, int width, const QString &text) {
    field.setFrame(false);
    field.setFont(font);
    field.resize(width, field.sizeHint().height());
    field.setText(text);
    return field.grab().toImage();
}

} // namespace

class TestSearchField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looksAsThePlaceholderWould_data();
    void looksAsThePlaceholderWould();
    void composedTextTakesTheHintsPlace();
};

void TestSearchField::looksAsThePlaceholderWould_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<QString>("text");

    QTest::newRow("a hint") << "Search commands" << 300 << 10.0 << QString();
    // Same hint and font as the row above, but at 70 pixels the text does not fit, so it must be
    // cut just where the plain field cuts it.
    QTest::newRow("a hint cut at its end") << "Search commands" << 70 << 10.0 << QString();
    QTest::newRow("a larger font") << "Befehle durchsuchen" << 300 << 15.0 << QString();
    QTest::newRow("a hint in Japanese") << QStringLiteral("コマンドを検索") << 300 << 10.0 << QString();
    // Scripts the field's font lacks come from a fallback font with a line of its own height.
    QTest::newRow("a hint in Chinese") << QStringLiteral("搜索命令") << 300 << 10.0 << QString();
    QTest::newRow("a hint in Korean") << QStringLiteral("명령 검색") << 300 << 10.0 << QString();
    QTest::newRow("a hint in Japanese at a larger size")
        << QStringLiteral("コマンドを検索") << 300 << 15.0 << QString();
    QTest::newRow("a hint in Russian") << QStringLiteral("Поиск команд") << 300 << 10.0 << QString();
    // The one row with typed text: the plain field then paints only bu, and a hint left behind
    // would show up as a difference.
    QTest::newRow("typed text hides it") << "Search commands" << 300 << 10.0 << "bu";
}

void TestSearchField::looksAsThePlaceholderWould() {
    QFETCH(QString, hint);
    QFETCH(int, width);
    QFETCH(qreal, pointSize);
    QFETCH(QString, text);
    QFont font;
    font.setPointSizeF(pointSize);

    QLineEdit plain;
    plain.setPlaceholderText(hint);
    SearchField field;
    field.setHint(hint);
    const QImage expected = drawn(plain, font, width, text);
    // One more letter must change the plain field's picture, or the comparisons below could pass
    // on images that show nothing.
    QVERIFY(expected != drawn(plain, font, width, text + QStringLiteral("x")));
    QVERIFY2(largestPixelDifference(drawn(field, font, width, text), expected) <= 2, "the first drawing");
    // Drawn again from what it laid out the first time.
    QVERIFY2(largestPixelDifference(drawn(field, font, width, text), expected) <= 2, "a later drawing");
}

// Text being composed is shown in the field but is not yet part of text(), so a hint that went by
// text() alone would be painted along with it.
void TestSearchField::composedTextTakesTheHintsPlace() {
    QLineEdit plain;
    plain.setPlaceholderText(QStringLiteral("Search commands"));
    SearchField field;
    field.setHint(QStringLiteral("Search commands"));
    // The casts give both pointers one type, which a braced list needs.
    for (QLineEdit *each : {static_cast<QLineEdit *>(&plain), static_cast<QLineEdit *>(&field)}) {
        QInputMethodEvent composing(QStringLiteral("ka"), {});
        QApplication::sendEvent(each, &composing);
    }
    const QFont font;
    QVERIFY2(largestPixelDifference(drawn(field, font, 300, QString()), drawn(plain, font, 300, QString())) <=
                 2,
             "while composing");
    for (QLineEdit *each : {static_cast<QLineEdit *>(&plain), static_cast<QLineEdit *>(&field)}) {
        // With neither preedit nor commit string, this event ends the composition and inserts
        // nothing, so the hint is due again.
        QInputMethodEvent cancelled;
        QApplication::sendEvent(each, &cancelled);
    }
    QVERIFY2(largestPixelDifference(drawn(field, font, 300, QString()), drawn(plain, font, 300, QString())) <=
                 2,
             "once composing ends");
}

// Widgets need the QApplication this macro creates.
QTEST_MAIN(TestSearchField)
#include "tst_searchfield.moc"
