// The real zorvane on a virtual display, driven from the keyboard alone through XTest: the hot key opens the
// popover, part of a name is typed, Down and Return pick a command, its value is typed into the prompt and
// Return runs it in the background. Then a link whose value holds ";" is shown first: confirmed, its value
// stands in the prompt, and nothing runs unless the user runs it.
#include "support/RunningApp.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t keyReturn = 0xff0d;
constexpr std::uint32_t keyDown = 0xff54;
constexpr std::uint32_t keyEscape = 0xff1b;
constexpr std::uint32_t keyControl = 0xffe3;
constexpr std::uint32_t keyShift = 0xffe1;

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

// The keyboard as another X client drives it.
class Keyboard {
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, m_first, std::uint8_t(count)), nullptr);
        if (!reply)
            return;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        for (int code = 0; code < count; ++code)
            for (int column = 0; column < reply->keysyms_per_keycode; ++column)
                if (const xcb_keysym_t symbol = symbols[code * reply->keysyms_per_keycode + column];
                    symbol && !m_codes.contains(symbol))
                    m_codes.insert(symbol, std::uint8_t(m_first + code));
        std::free(reply);
    }
    ~Keyboard() { xcb_disconnect(m_connection); }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    bool knows(std::uint32_t symbol) const { return m_codes.contains(symbol); }

    // Presses the keys in order, then releases them in reverse: one chord.
    void press(const QList<std::uint32_t> &symbols) {
        for (const std::uint32_t symbol : symbols)
            fake(XCB_KEY_PRESS, symbol);
        for (auto it = symbols.crbegin(); it != symbols.crend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        sync();
    }
    // Lower-case letters and digits, one key each.
    void type(const QString &text) {
        for (const QChar c : text)
            press({std::uint32_t(c.unicode())});
    }

private:
    void fake(std::uint8_t type, std::uint32_t symbol) {
        xcb_test_fake_input(m_connection, type, m_codes.value(symbol), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    std::uint8_t m_first = 8;
    QHash<std::uint32_t, std::uint8_t> m_codes;
};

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
    const char *tail() const {
        m_tail = m_app.logTail();
        return m_tail.constData();
    }

    RunningApp m_app;
    mutable QByteArray m_tail;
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
    // The hot key is grabbed a moment after start-up, and every press toggles: pressed again only when a
    // press had time to show the popover and did not.
    const auto shown = [this] { return logged("popover shown") > logged("popover closed"); };
    for (int attempt = 0; attempt < 10 && !shown(); ++attempt) {
        keyboard.press({keyControl, keyShift, 'r'});
        const QDeadlineTimer patience(2000);
        while (!shown() && !patience.hasExpired())
            QTest::qWait(50);
    }
    QVERIFY2(shown(), tail());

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
    QProcess opener;
    opener.start(RunningApp::executable(), {"zorvane://run?name=Greet&who=a;b"});
    QVERIFY(opener.waitForFinished(15000));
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
