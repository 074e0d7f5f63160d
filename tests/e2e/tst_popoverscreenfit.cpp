// The real zorvane at twice the size on a small virtual display with 10,000 commands, driven with keys and
// the pointer through XTest: the popover stays inside the screen, the row a key moves to is on screen when
// Return runs it, and the selected row still shows whole after a new language built the popover again.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using namespace XTest::Keys;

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
    void theSelectedRowStaysWhollyInViewAfterANewLanguage();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
};

void TestPopoverScreenFit::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    // English to begin with, whatever the machine's language.
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.appLanguage=en\n"));
    QVERIFY2(m_app.start(storage,
                         "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true\n"
                         "zorvane.settings.places.debug=true",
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
    for (int attempt = 0; attempt < 20 && !m_app.loggedSince(from, "selected Command 5"); ++attempt) {
        keyboard.press({keyDown});
        (void)QTest::qWaitFor([&] { return m_app.loggedSince(from, "selected Command 5"); }, 500);
    }
    QVERIFY2(m_app.loggedSince(from, "selected Command 5"), tail());
    const QRect list = m_app.lastPlace("list");
    QVERIFY(screen.contains(list));
    QTRY_VERIFY2_WITH_TIMEOUT(list.contains(m_app.lastPlace("row Command 5")), tail(), 10000);
    keyboard.press({keyReturn});
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/ran.txt"), QByteArray("5\n"), 15000);
}

void TestPopoverScreenFit::theSelectedRowStaysWhollyInViewAfterANewLanguage() {
    // Down past the bottom of the list's view and back up, so the selected row stands first in view, far
    // from either end of the list.
    Keyboard keyboard;
    qsizetype from = m_app.log().size();
    for (int i = 0; i < 10; ++i)
        keyboard.press({keyDown});
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(from, "selected Command 15"), tail(), 10000);
    for (int i = 0; i < 4; ++i)
        keyboard.press({keyUp});
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(from, "selected Command 11"), tail(), 10000);

    // Ctrl+, opens the settings, which close the popover; German is picked there with the pointer.
    for (int attempt = 0; attempt < 10 && m_app.popoverShown(); ++attempt) {
        keyboard.press({keyControl, ','});
        (void)QTest::qWaitFor([this] { return !m_app.popoverShown(); }, 2000);
    }
    QVERIFY2(!m_app.popoverShown(), tail());
    const QString picker = QStringLiteral("settings control settings.languagePicker");
    const QString deutsch = QStringLiteral("settings picker settings.languagePicker row Deutsch");
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace(picker).isEmpty(), tail(), 15000);
    XTest::Pointer pointer;
    const auto german = [] {
        return TestSupport::readFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf")
            .contains("appLanguage=de");
    };
    for (int attempt = 0; attempt < 5 && !german(); ++attempt) {
        const qsizetype listed = m_app.log().size();
        pointer.clickAt(m_app.lastPlace(picker).center() * scale);
        if (!QTest::qWaitFor([&] { return !m_app.lastPlace(deutsch, listed).isEmpty(); }, 5000))
            continue;
        pointer.clickAt(m_app.lastPlace(deutsch, listed).center() * scale);
        (void)QTest::qWaitFor(german, 5000);
    }
    QVERIFY2(german(), tail());

    // Opened again, the popover shows the selected row whole in its list.
    from = m_app.log().size();
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.popoverShown() && !m_app.lastPlace("row Command 11", from).isEmpty(),
                              tail(), 15000);
    const QRect list = m_app.lastPlace("list");
    const QRect row = m_app.lastPlace("row Command 11");
    QVERIFY2(list.contains(row), qPrintable(QStringLiteral("row at %1 %2 %3 %4 in a list at %5 %6 %7 %8")
                                                .arg(row.x())
                                                .arg(row.y())
                                                .arg(row.width())
                                                .arg(row.height())
                                                .arg(list.x())
                                                .arg(list.y())
                                                .arg(list.width())
                                                .arg(list.height())));
}

QTEST_GUILESS_MAIN(TestPopoverScreenFit)
#include "tst_popoverscreenfit.moc"
