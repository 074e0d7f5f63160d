// The real zorvane at twice the size on a small virtual display with 10,000 commands, driven with keys
// through XTest: the popover stays inside the screen, and the row a key moves to is on screen when Return
// runs it.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr std::uint32_t keyReturn = 0xff0d;
constexpr std::uint32_t keyDown = 0xff54;
constexpr int commandCount = 10'000;
constexpr int scale = 2;

QByteArray commandsFile() {
    QJsonArray commands;
    for (int i = 1; i <= commandCount; ++i) {
        const QByteArray id =
            QStringLiteral("8C1D2E3F-4A5B-4C6D-8E7F-%1").arg(i, 12, 10, QChar('0')).toLatin1();
        const QByteArray name = QStringLiteral("Command %1").arg(i).toLatin1();
        commands.append(TestSupport::backgroundCommandJson(
            id.constData(), name.constData(), QStringLiteral("print %1 >> \"$HOME/ran.txt\"").arg(i)));
    }
    return QJsonDocument(commands).toJson();
}

// The screen in the application's own pixels.
QRect logicalScreen() {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QRect area(0, 0, screen->width_in_pixels / scale, screen->height_in_pixels / scale);
    xcb_disconnect(connection);
    return area;
}

using XTest::Keyboard;

} // namespace

class TestPopoverScreenFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void thePopoverAndTheSelectedRowStayOnScreen();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    bool loggedSince(qsizetype from, const QByteArray &text) const {
        return m_app.log().indexOf(text, from) >= 0;
    }
    const char *tail() const {
        m_tail = m_app.logTail();
        return m_tail.constData();
    }

    RunningApp m_app;
    mutable QByteArray m_tail;
};

void TestPopoverScreenFit::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true",
                         {{"QT_SCALE_FACTOR", QString::number(scale)}}),
             tail());
}

void TestPopoverScreenFit::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverScreenFit::thePopoverAndTheSelectedRowStayOnScreen() {
    const QRect screen = logicalScreen();
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("list").isEmpty(), tail(), 30000);
    const QRect popover = m_app.lastPlace("popover");
    QVERIFY2(screen.contains(popover),
             qPrintable(QStringLiteral("popover at %1 %2 %3 %4 on a screen of %5 x %6")
                            .arg(popover.x())
                            .arg(popover.y())
                            .arg(popover.width())
                            .arg(popover.height())
                            .arg(screen.width())
                            .arg(screen.height())));

    // Down until the fifth row is selected (the first presses may come before the popover has the focus),
    // then it must stand wholly in the list on screen when Return runs it.
    Keyboard keyboard;
    const qsizetype from = m_app.log().size();
    for (int attempt = 0; attempt < 20 && !loggedSince(from, "selected Command 5"); ++attempt) {
        keyboard.press({keyDown});
        (void)QTest::qWaitFor([&] { return loggedSince(from, "selected Command 5"); }, 500);
    }
    QVERIFY2(loggedSince(from, "selected Command 5"), tail());
    const QRect list = m_app.lastPlace("list");
    QVERIFY(screen.contains(list));
    QTRY_VERIFY2_WITH_TIMEOUT(list.contains(m_app.lastPlace("row Command 5")), tail(), 10000);
    keyboard.press({keyReturn});
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/ran.txt"), QByteArray("5\n"), 15000);
}

QTEST_GUILESS_MAIN(TestPopoverScreenFit)
#include "tst_popoverscreenfit.moc"
