// The real zorvane on a virtual display with a long list, driven with keys and the pointer through XTest:
// the row a key or a click acts on is always the row on screen under the eye or the pointer, and typing
// always reaches the search field, whatever was clicked before.
#include "support/PopoverFocus.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using namespace XTest::Keys;

constexpr int commandCount = 200;

// "Command 1" to "Command 200", each leaving a file named after its number when it runs.
QByteArray commandsFile() {
    QJsonArray commands;
    for (int i = 1; i <= commandCount; ++i) {
        const QByteArray id =
            QStringLiteral("6E0F1A2B-3C4D-4E5F-8A6B-%1").arg(i, 12, 10, QChar('0')).toLatin1();
        const QByteArray name = QStringLiteral("Command %1").arg(i).toLatin1();
        commands.append(TestSupport::backgroundCommandJson(
            id.constData(), name.constData(), QStringLiteral("echo ran > \"$HOME/ran-%1.txt\"").arg(i)));
    }
    return QJsonDocument(commands).toJson();
}

using XTest::Keyboard;
using XTest::Pointer;

} // namespace

class TestPopoverList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void searchBringsTheSelectedRowIntoView();
    void moveUpTwiceWithARestingPointerMovesTwoRows();
    void hoverButtonsShowOnTheFirstMove();
    void typingReachesTheSearchAfterAClick_data();
    void typingReachesTheSearchAfterAClick();
    void aBannerAboveMovesTheHoverWithTheRows();
    void aHugeLinkNamingNoCommandLeavesTheAppAnswering();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    QString storage() const { return home() + "/fixture/commands.json"; }
    QRect placeSince(qsizetype from, const QString &what) const { return m_app.lastPlace(what, from); }
    // The names of the top level in stored order.
    QStringList storedOrder() const;
    QStringList ranFiles() const {
        return QDir(home()).entryList({QStringLiteral("ran-*.txt")}, QDir::Files, QDir::Name);
    }
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
};

void TestPopoverList::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    QVERIFY(TestSupport::writeFile(storage(), commandsFile()));
    QVERIFY2(m_app.start(storage(), "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true"), tail());
}

void TestPopoverList::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverList::init() {
    // Away from where the popover opens, so no row starts under the pointer.
    Pointer().moveTo({1, 1});
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.popoverShown(), tail(), 15000);
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("list").isEmpty(), tail(), 15000);
    QVERIFY2(PopoverFocus::selectFirstRow(m_app), tail());
}

void TestPopoverList::cleanup() {
    Keyboard keyboard;
    if (m_app.popoverShown()) {
        // The first row selected and the search emptied: the list stands at its top for the next test.
        keyboard.type(QStringLiteral("command 1"));
        QTest::qWait(300);
    }
    // The first Escape empties the search, the second closes the popover.
    for (int attempt = 0; attempt < 4 && m_app.popoverShown(); ++attempt) {
        keyboard.press({keyEscape});
        if (QTest::qWaitFor([this] { return !m_app.popoverShown(); }, 500))
            break;
    }
    QVERIFY2(!m_app.popoverShown(), tail());
    for (const QString &file : ranFiles())
        QFile::remove(home() + '/' + file);
}

QStringList TestPopoverList::storedOrder() const {
    QStringList names;
    for (const QJsonValue &command : QJsonDocument::fromJson(TestSupport::readFile(storage())).array())
        names.append(command.toObject().value("name").toString());
    return names;
}

void TestPopoverList::searchBringsTheSelectedRowIntoView() {
    // Down twelve times from the first row, then "4": the selection moves to the first match, "Command 4",
    // which must stand in full inside the list before Return runs it.
    Keyboard keyboard;
    const qsizetype start = m_app.log().size();
    for (int row = 2; row <= 13; ++row)
        keyboard.press({keyDown});
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(start, "selected Command 13\n"), tail(), 5000);
    QTest::qWait(300);

    const qsizetype typed = m_app.log().size();
    keyboard.type(QStringLiteral("4"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(typed, "selected Command 4\n"), tail(), 5000);
    const QRect list = m_app.lastPlace("list");
    QTRY_VERIFY2_WITH_TIMEOUT(list.contains(placeSince(typed, "row Command 4")), tail(), 5000);

    keyboard.press({keyReturn});
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(home() + "/ran-4.txt"), tail(), 15000);
    QCOMPARE(ranFiles(), QStringList{"ran-4.txt"});
}

void TestPopoverList::moveUpTwiceWithARestingPointerMovesTwoRows() {
    const QRect third = m_app.lastPlace("row Command 3");
    QVERIFY2(!third.isEmpty(), tail());
    Pointer pointer;
    const qsizetype before = m_app.log().size();
    pointer.moveTo(third.center() - QPoint(4, 3));
    pointer.moveTo(third.center());
    QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(before, "button popover.moveUpButton.Command 3").isEmpty(), tail(),
                              5000);
    const QPoint button = placeSince(before, "button popover.moveUpButton.Command 3").center();
    pointer.moveTo(button - QPoint(2, 2));
    pointer.moveTo(button);

    const qsizetype firstClick = m_app.log().size();
    pointer.click();
    QTRY_COMPARE_WITH_TIMEOUT(storedOrder().mid(0, 3), (QStringList{"Command 1", "Command 3", "Command 2"}),
                              10000);
    // The row that moved under the resting pointer is the one it hovers, and its own button is under it.
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(firstClick, "hovered Command 2\n"), tail(), 5000);

    // Its move-up button takes the second click: the two rows are back in their order, and nothing ran.
    pointer.click();
    QTRY_COMPARE_WITH_TIMEOUT(storedOrder().mid(0, 3), (QStringList{"Command 1", "Command 2", "Command 3"}),
                              10000);
    QTest::qWait(500);
    QCOMPARE(ranFiles(), QStringList());
    pointer.moveTo({1, 1});
}

void TestPopoverList::hoverButtonsShowOnTheFirstMove() {
    // Right after a search is typed, one move of the pointer onto a row shows that row's buttons.
    const qsizetype typed = m_app.log().size();
    Keyboard().type(QStringLiteral("17"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(typed, "selected Command 17\n"), tail(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(typed, "row Command 117").isEmpty(), tail(), 5000);
    QTest::qWait(300);
    const QRect row = placeSince(typed, "row Command 117");
    const qsizetype before = m_app.log().size();
    Pointer().moveTo(row.center());
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(before, "hovered Command 117\n"), tail(), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(before, "button popover.editButton.Command 117").isEmpty(), tail(),
                              5000);
    Pointer().moveTo({1, 1});
}

void TestPopoverList::typingReachesTheSearchAfterAClick_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("typed");
    QTest::addRow("a context menu entry") << "menu"
                                          << "150";
    QTest::addRow("a row's hover button") << "button"
                                          << "160";
    QTest::addRow("the header") << "header"
                                << "170";
}

void TestPopoverList::typingReachesTheSearchAfterAClick() {
    QFETCH(QString, click);
    QFETCH(QString, typed);
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("row Command 2").isEmpty(), tail(), 5000);
    Keyboard keyboard;

    Pointer pointer;
    const QRect second = m_app.lastPlace("row Command 2");
    const QStringList order = storedOrder();
    const qsizetype before = m_app.log().size();
    if (click == "menu") {
        pointer.clickAt(second.center(), Pointer::rightButton);
        QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(before, "menu entry popover.context.move_down").isEmpty(),
                                  tail(), 5000);
        QTest::qWait(300);
        pointer.clickAt(placeSince(before, "menu entry popover.context.move_down").center());
        QTRY_VERIFY_WITH_TIMEOUT(storedOrder() != order, 10000);
    } else if (click == "button") {
        pointer.moveTo(second.center() - QPoint(4, 3));
        pointer.moveTo(second.center());
        QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(before, "button popover.moveDownButton.Command 2").isEmpty(),
                                  tail(), 5000);
        pointer.clickAt(placeSince(before, "button popover.moveDownButton.Command 2").center());
        QTRY_VERIFY_WITH_TIMEOUT(storedOrder() != order, 10000);
    } else {
        const QRect popover = m_app.lastPlace("popover");
        pointer.clickAt(popover.topLeft() + QPoint(popover.width() / 2, 20));
        QTest::qWait(300);
    }
    pointer.moveTo({1, 1});

    const qsizetype clicked = m_app.log().size();
    keyboard.type(typed);
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(clicked, ("selected Command " + typed + '\n').toUtf8()),
                              tail(), 5000);
    QCOMPARE(ranFiles(), QStringList());
}

void TestPopoverList::aBannerAboveMovesTheHoverWithTheRows() {
    // The pointer rests near the top of the third row; a link naming no command brings a banner above the
    // list, which moves the rows down beneath the pointer. The row now under it is the hovered one at once.
    const QRect third = m_app.lastPlace("row Command 3");
    QVERIFY2(!third.isEmpty(), tail());
    const QPoint resting(third.left() + third.width() / 3, third.top() + 8);
    Pointer pointer;
    const qsizetype before = m_app.log().size();
    pointer.moveTo(resting - QPoint(4, 3));
    pointer.moveTo(resting);
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(before, "hovered Command 3\n"), tail(), 5000);

    const qsizetype linked = m_app.log().size();
    QVERIFY(RunningApp::openLink("zorvane://run?name=nosuchcommand_xyz"));
    QTRY_VERIFY2_WITH_TIMEOUT(!placeSince(linked, "row Command 3").isEmpty() &&
                                  placeSince(linked, "row Command 3") != third,
                              tail(), 10000);
    QString under;
    for (const QString name : {"Command 1", "Command 2", "Command 3", "Command 4"})
        if (m_app.lastPlace("row " + name).contains(resting))
            under = name;
    QVERIFY2(under != "Command 3", tail());
    const QByteArray hovered = "hovered " + (under.isEmpty() ? QByteArray("none") : under.toUtf8()) + '\n';
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(linked, hovered), tail(), 5000);
    pointer.moveTo({1, 1});
}

void TestPopoverList::aHugeLinkNamingNoCommandLeavesTheAppAnswering() {
    // Any web page can send a link: eight megabytes of a name that no command has. The popover says so, and
    // the application goes on answering at once.
    QDBusInterface app(QString::fromLatin1(RunningApp::serviceName), QStringLiteral("/com/zorvane/app"),
                       QStringLiteral("com.zorvane.App"));
    QVERIFY(app.isValid());
    const QString link = QStringLiteral("zorvane://run?name=") + QString(8 << 20, QLatin1Char('x'));
    const QDBusMessage handed = app.call(QStringLiteral("OpenLinks"), QStringList{link});
    QCOMPARE(handed.type(), QDBusMessage::ReplyMessage);
    const QDBusMessage listed = app.call(QStringLiteral("AllCommands"));
    QCOMPARE(listed.type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_app.popoverShown());
    QVERIFY(RunningApp::openLink("zorvane://open?search=150"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.log().contains("selected Command 150\n"), tail(), 10000);
}

QTEST_GUILESS_MAIN(TestPopoverList)
#include "tst_popoverlist.moc"
