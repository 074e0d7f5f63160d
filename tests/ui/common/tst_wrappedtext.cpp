// Text shown as a label that breaks anywhere when it must: the lines it shows at a width, the ellipsis when
// more follows, a copy of selectable text that is exactly the text, and a width it never asks more of.
#include "ui/common/WrappedText.h"

#include <QtTest>

class TestWrappedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesAtAWidth_data();
    void linesAtAWidth();
    void neverAsksForMoreWidth();
};

void TestWrappedText::linesAtAWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");

    const QString word = QString(300, QLatin1Char('a'));
    QTest::newRow("short text") << "make test" << 2 << false << 1 << false;
    QTest::newRow("one long word breaks anywhere") << word << 0 << false << -1 << false;
    QTest::newRow("8,000 characters cut after two lines")
        << QString(8000, QLatin1Char('b')) << 2 << false << 2 << true;
    QTest::newRow("selectable keeps the whole text")
        << QString(8000, QLatin1Char('b')) << 2 << true << 2 << true;
    QTest::newRow("paragraphs past the last line") << "first\nsecond\nthird" << 2 << false << 2 << true;
    QTest::newRow("a name on one line") << "Deploy-" + word << 1 << false << 1 << true;
}

void TestWrappedText::linesAtAWidth() {
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(bool, selectable);
    QFETCH(int, lines);
    QFETCH(bool, cut);

    WrappedText label(maxLines);
    label.setSelectable(selectable);
    label.setText(text);
    label.resize(200, label.heightForWidth(200));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QStringList shown = label.shownLines(200);
    const QFontMetricsF metrics(label.font());
    if (lines > 0)
        QCOMPARE(shown.size(), lines);
    else
        QVERIFY(shown.size() > 1);
    for (const QString &line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= 200, qPrintable(line));
    QCOMPARE(shown.last().endsWith(QStringLiteral("\u2026")), cut);
    if (!cut)
        QCOMPARE(shown.join(QString()).remove(QLatin1Char('\n')), QString(text).remove(QLatin1Char('\n')));
    // A screen reader reads all of it; a copy of selectable text is the text as it stands.
    QCOMPARE(label.accessibleName(), text);
    if (selectable) {
        label.selectAll();
        QCOMPARE(label.textCursor().selectedText(), text);
    } else {
        QCOMPARE(label.toPlainText(), shown.join(QLatin1Char('\n')));
    }
    QCOMPARE(label.height(), label.heightForWidth(200));
    QVERIFY(label.height() <= int(std::ceil(metrics.lineSpacing() * shown.size())) + 2);
}

void TestWrappedText::neverAsksForMoreWidth() {
    WrappedText label(2);
    label.setText("echo " + QString(8000, QLatin1Char('c')));
    QVERIFY(label.minimumSizeHint().width() < 100);
    QVERIFY(label.sizePolicy().horizontalPolicy() != QSizePolicy::Fixed);
}

QTEST_MAIN(TestWrappedText)
#include "tst_wrappedtext.moc"
