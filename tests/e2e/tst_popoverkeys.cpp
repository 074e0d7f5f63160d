// The real zorvane on a virtual display, driven from the keyboard alone through XTest: the hot key opens the
// popover, part of a name is typed, Down and Return pick a command, its value is typed into the prompt and
// Return runs it in the background. Then a link whose value holds ";" is shown first: confirmed, its value
// stands in the prompt, and nothing runs unless the user runs it.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using namespace XTest::Keys;

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("5A0C9E21-7D4B-4C3A-9B1E-2F6D8A4C7E01", "Green light",
                                           "echo green > \"$HOME/green-out.txt\""),
        TestSupport::backgroundCommandJson("5A0C9E21-7D4B-4C3A-9B1E-2F6D8A4C7E02", "Greet",
                                           "printf '%s\\n' {{who}} >> \"$HOME/greet-out.txt\""),
        TestSupport::backgroundCommandJson("5A0C9E21-7D4B-4C3A-9B1E-2F6D8A4C7E03", "Other",
                                           "echo other > \"$HOME/other-out.txt\""),
    };
    return QJsonDocument(commands).toJson();
}

QByteArray digest(const QByteArray &text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

using XTest::Keyboard;

} // namespace

class TestPopoverKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void keyboardAloneRunsACommandWithItsValue();
    void linkWithShellSyntaxIsConfirmedFirst();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    qsizetype logged(const QByteArray &text) const { return m_app.log().count(text); }
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
};

void TestPopoverKeys::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));

    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.popover.panels.debug=true"), tail());
}

void TestPopoverKeys::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverKeys::keyboardAloneRunsACommandWithItsValue() {
    Keyboard keyboard;
    for (const std::uint32_t symbol : {keyReturn, keyDown, keyControl, keyShift, std::uint32_t('r')})
        QVERIFY(keyboard.knows(symbol));
    // The hot key is grabbed a moment after the bus name is taken, and every press toggles: pressed once,
    // when the application says the grab is in place.
    QTRY_VERIFY2_WITH_TIMEOUT(logged("hot key registered") > 0, tail(), 60000);
    keyboard.press({keyControl, keyShift, 'r'});
    QTRY_VERIFY2_WITH_TIMEOUT(logged("popover shown") > logged("popover closed"), tail(), 30000);

    // "gre" leaves "Green light" and "Greet"; Down moves from the first to the second.
    keyboard.type(QStringLiteral("gre"));
    keyboard.press({keyDown});
    keyboard.press({keyReturn});
    QTRY_VERIFY2_WITH_TIMEOUT(logged("prompt for Greet field who sha256 " + digest("")) > 0, tail(), 10000);
    // The focus moves into the field on the next turn; typing goes there.
    QTRY_VERIFY2_WITH_TIMEOUT(logged("prompt for Greet focus in who") > 0, tail(), 10000);
    keyboard.type(QStringLiteral("ann"));
    QTRY_VERIFY2_WITH_TIMEOUT(logged("prompt for Greet field who sha256 " + digest("ann")) > 0 ||
                                  QFile::exists(home() + "/greet-out.txt"),
                              tail(), 5000);
    keyboard.press({keyReturn});
    QTRY_VERIFY2_WITH_TIMEOUT(TestSupport::readFile(home() + "/greet-out.txt") == "ann\n", tail(), 15000);
    QVERIFY2(!QFile::exists(home() + "/green-out.txt"), "only the chosen row ran");
}

void TestPopoverKeys::linkWithShellSyntaxIsConfirmedFirst() {
    QVERIFY(RunningApp::openLink("zorvane://run?name=Greet&who=a;b"));
    QTRY_VERIFY2_WITH_TIMEOUT(logged("confirmation shown for Greet") > 0, tail(), 10000);

    // Confirmed, the link's value stands in the prompt for the user to see; still nothing has run.
    Keyboard keyboard;
    keyboard.press({keyReturn});
    QTRY_VERIFY2_WITH_TIMEOUT(logged("prompt for Greet field who sha256 " + digest("a;b")) > 0, tail(),
                              10000);
    // Escape turns it down, and it never runs.
    keyboard.press({keyEscape});
    QTest::qWait(500);
    QCOMPARE(TestSupport::readFile(home() + "/greet-out.txt"), QByteArray("ann\n"));
}

QTEST_GUILESS_MAIN(TestPopoverKeys)
#include "tst_popoverkeys.moc"
