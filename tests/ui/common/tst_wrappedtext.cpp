// Text shown as a label that breaks anywhere when it must: the lines it shows at a width, the ellipsis when
// more follows, a copy of selectable text that is exactly the text, a width it never asks more of, and work
// bounded by the lines it shows however long the text.
#include "ui/common/WrappedText.h"

#include <QClipboard>
#include <QScreen>
#include <QtTest>

class TestWrappedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesAtAWidth_data();
    void linesAtAWidth();
    void neverAsksForMoreWidth();
    void longTextsCostWhatTheyShow_data();
    void longTextsCostWhatTheyShow();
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
        label.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // From inside the text to the end of what shows: the rest of the text, hidden lines included.
        QTextCursor from = label.textCursor();
        from.setPosition(3);
        from.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        label.setTextCursor(from);
        label.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text.mid(3));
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

void TestWrappedText::longTextsCostWhatTheyShow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<bool>("selectable");

    // Eight megabytes, as a command's output or a name from outside can be.
    const qsizetype length = 4 << 20;
    const QString prose = QStringLiteral("second_line_here gypsy jq ").repeated(length / 26);
    const QString shortLines = QStringLiteral("ok\n").repeated(length / 3);
    QTest::newRow("one paragraph, no line limit") << prose << 0 << false;
    QTest::newRow("short lines, no line limit") << shortLines << 0 << false;
    QTest::newRow("one paragraph, no line limit, selectable") << prose << 0 << true;
    QTest::newRow("short lines, two selectable lines") << shortLines << 2 << true;
    QTest::newRow("one paragraph, two selectable lines") << prose << 2 << true;
}

void TestWrappedText::longTextsCostWhatTheyShow() {
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(bool, selectable);

    WrappedText label(maxLines);
    label.setSelectable(selectable);
    label.setText(text);
    label.resize(300, label.heightForWidth(300));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    (void)label.grab();

    // No more lines than asked for, or than the screen can show; no more text laid out or held than those
    // lines can hold.
    const QFontMetricsF metrics(label.font());
    const qsizetype limit =
        maxLines > 0 ? maxLines : qsizetype(label.screen()->geometry().height() / metrics.lineSpacing());
    const TextBounds::Wrapping shown = label.wrapping(300);
    QVERIFY(shown.cut);
    QVERIFY2(shown.lines.size() <= limit, qPrintable(QString::number(shown.lines.size())));
    QVERIFY(shown.lines.last().endsWith(QStringLiteral("\u2026")));
    const qsizetype lineHolds = TextBounds::lineLimit(300);
    QVERIFY2(shown.laidOut <= limit * lineHolds, qPrintable(QString::number(shown.laidOut)));
    QVERIFY2(label.document()->characterCount() <= (limit + 1) * lineHolds,
             qPrintable(QString::number(label.document()->characterCount())));
    QCOMPARE(label.height(), label.heightForWidth(300));
    QVERIFY(label.height() <= int(std::ceil(metrics.lineSpacing() * limit)) + 2);
    // What is not laid out is still there: a screen reader reads it, a copy takes it.
    QCOMPARE(label.accessibleName().size(), text.size());
    if (selectable) {
        label.selectAll();
        label.copy();
        QVERIFY(QGuiApplication::clipboard()->text() == text);
    }
}

QTEST_MAIN(TestWrappedText)
#include "tst_wrappedtext.moc"
