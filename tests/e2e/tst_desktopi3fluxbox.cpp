// The real zorvane under window managers that treat a transient window in their own way: i3, with a
// fullscreen window in front and with its bar holding the tray, and fluxbox with its default keys. The
// popover shows above a fullscreen window and takes the keys typed, opens in the same place every time,
// is never a window the switcher offers, and gives the keyboard back to the window the user came from.
#include "support/DesktopSession.h"
#include "support/FullscreenWindow.h"
#include "support/PopoverToggle.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace XTest::Keys;
using DS = DesktopSession;
using XTest::Keyboard;

constexpr std::uint32_t keyAlt = 0xffe9;
constexpr std::uint32_t keyTab = 0xff09;

QString ranFile() {
    return qEnvironmentVariable("HOME") + "/gamma-ran";
}
// How often the command the tests search for ran.
int ranCount() {
    QFile file(ranFile());
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("7C2E1A43-9F6D-4E5C-9D3A-4B8F0C6E9A01", "Gamma",
                                           "echo ran >> " + ranFile()),
        TestSupport::backgroundCommandJson("7C2E1A43-9F6D-4E5C-9D3A-4B8F0C6E9A02", "Deploy", "true"),
    };
    return QJsonDocument(commands).toJson();
}

// Where the window is on the screen, as xwininfo has it: xdotool counts the offset of a window inside another
// client's window (the tray icon in the bar) twice.
QRect absolutePlace(quint32 window) {
    const QString info = QString::fromLatin1(DS::run("xwininfo", {"-id", QString::number(window)}));
    const auto number = [&info](const char *label) {
        return QRegularExpression(QStringLiteral("%1: *(-?\\d+)").arg(QLatin1String(label)))
            .match(info)
            .captured(1)
            .toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

// Where the application's windows on screen are: the popover, and the tray icon inside the bar.
QList<QRect> shownPlaces() {
    QList<QRect> places;
    for (const QByteArray &line :
         DS::run("xdotool", {"search", "--onlyvisible", "--class", "^zorvane$"}).split('\n')) {
        if (const quint32 id = line.trimmed().toUInt())
            places.append(absolutePlace(id));
    }
    return places;
}
QRect placeInside(const QRect &bar, bool inside) {
    for (const QRect &place : shownPlaces()) {
        if (bar.contains(place.center()) == inside)
            return place;
    }
    return {};
}

// The first program the window manager named needs; empty when all are there.
QString missingOf(std::initializer_list<const char *> programs) {
    for (const char *program : programs) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QString::fromLatin1(program);
    }
    return {};
}

} // namespace

class TestDesktopI3Fluxbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void popoverTakesTheKeysOverAFullscreenWindowUnderI3();
    void popoverOpensInOnePlaceAboveI3Bar();
    void switcherPassesOverThePopoverUnderFluxbox();

private:
    const char *tail() const { return m_app.tail(); }

    std::unique_ptr<DesktopSession> m_desktop;
    RunningApp m_app;
};

void TestDesktopI3Fluxbox::initTestCase() {
    if (const QString missing = missingOf({"wmctrl", "xdotool", "xprop", "xmessage"}); !missing.isEmpty())
        QSKIP(qPrintable(missing + " is not installed; the desktop tests need wmctrl, xdotool, xprop and "
                                   "xmessage"));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    m_desktop = std::make_unique<DesktopSession>();
    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.appLanguage=en\n"));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true"), tail());
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.log().contains("hot key registered"), tail(), 60000);
}

void TestDesktopI3Fluxbox::cleanupTestCase() {
    m_app.stop();
    m_desktop.reset();
}

void TestDesktopI3Fluxbox::popoverTakesTheKeysOverAFullscreenWindowUnderI3() {
    if (const QString missing = missingOf({"i3"}); !missing.isEmpty())
        QSKIP("i3 is not installed");
    QVERIFY2(m_desktop->startI3("font pango:monospace 8\n"), "i3 manages the display");
    FullscreenWindow terminal("terminal");
    QTRY_VERIFY_WITH_TIMEOUT(DS::windowState(terminal.id()).contains("_NET_WM_STATE_FULLSCREEN") &&
                                 DS::focusedWindow() == terminal.id(),
                             15000);
    Keyboard keyboard;
    // Each round races the window manager over the new window.
    for (int round = 1; round <= 3; ++round) {
        PopoverToggle::to(m_app, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY2_WITH_TIMEOUT(PopoverToggle::painted(m_app), tail(), 15000);
        // The modifiers of the hot key reach the window in front before the key that completes it.
        const int keysBefore = terminal.keys();
        keyboard.type("gam");
        keyboard.press({keyReturn});
        QTRY_VERIFY2_WITH_TIMEOUT(ranCount() == round, tail(), 15000);
        // The first Escape empties the search field, the second closes the popover.
        keyboard.press({keyEscape});
        keyboard.press({keyEscape});
        QTRY_VERIFY2_WITH_TIMEOUT(!PopoverToggle::shown(m_app), tail(), 15000);
        QCOMPARE(terminal.keys(), keysBefore);
        QCOMPARE(DS::focusedWindow(), terminal.id());
    }
}

void TestDesktopI3Fluxbox::popoverOpensInOnePlaceAboveI3Bar() {
    if (const QString missing = missingOf({"i3", "i3bar"}); !missing.isEmpty())
        QSKIP(qPrintable(missing + " is not installed"));
    // The tray on every output, as i3bar has it by default: Xvfb has no primary output to hold it alone.
    QVERIFY2(m_desktop->startI3("font pango:monospace 8\nbar {\n    position bottom\n}\n"),
             "i3 manages the display");
    QTRY_VERIFY_WITH_TIMEOUT(!DS::run("xdotool", {"search", "--onlyvisible", "--class", "i3bar"}).isEmpty(),
                             15000);
    const QRect bar = DS::geometry(
        DS::run("xdotool", {"search", "--onlyvisible", "--class", "i3bar"}).split('\n')[0].toUInt());
    // Opened from the tray once the icon is in it: until then the popover hangs from the screen's corner.
    QRect first;
    for (int attempt = 0; attempt < 20; ++attempt) {
        PopoverToggle::to(m_app, false);
        PopoverToggle::to(m_app, true);
        first = placeInside(bar, false);
        if (first.top() > bar.top() / 4)
            break;
        QTest::qWait(500);
    }
    QVERIFY2(first.bottom() < bar.top() && first.top() > bar.top() / 4,
             qPrintable(QStringLiteral("the popover at %1 %2 hangs above the bar at %3")
                            .arg(first.x())
                            .arg(first.y())
                            .arg(bar.y())));
    for (int round = 0; round < 4; ++round) {
        PopoverToggle::to(m_app, false);
        PopoverToggle::to(m_app, true);
        QCOMPARE(placeInside(bar, false), first);
    }
    // Clear of the popover, the icon closes it at a click and opens it again in the same place.
    const QRect icon = placeInside(bar, true);
    QVERIFY2(!icon.isEmpty(), "the icon is in the bar's tray");
    XTest::Pointer pointer;
    pointer.clickAt(icon.center());
    QTRY_VERIFY2_WITH_TIMEOUT(!PopoverToggle::shown(m_app), tail(), 15000);
    pointer.clickAt(icon.center());
    QTRY_VERIFY2_WITH_TIMEOUT(PopoverToggle::shown(m_app) && PopoverToggle::painted(m_app), tail(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(placeInside(bar, false), first, 15000);
}

void TestDesktopI3Fluxbox::switcherPassesOverThePopoverUnderFluxbox() {
    if (const QString missing = missingOf({"fluxbox"}); !missing.isEmpty())
        QSKIP("fluxbox is not installed");
    // Its default keys, Alt+Tab among them, are copied into the test's private home at its first start.
    QVERIFY2(m_desktop->startWindowManager("fluxbox", {}, "Fluxbox"), "fluxbox manages the display");
    PopoverToggle::to(m_app, false);
    const MessageWindows windows({"first", "second"});
    QTRY_VERIFY_WITH_TIMEOUT(windows.shown(), 15000);
    const quint32 firstWindow = DS::visibleWindow("first");
    const quint32 secondWindow = DS::visibleWindow("second");
    Keyboard keyboard;
    for (int round = 0; round < 3; ++round) {
        DS::run("xdotool", {"windowactivate", "--sync", QString::number(secondWindow)});
        DS::run("xdotool", {"windowactivate", "--sync", QString::number(firstWindow)});
        PopoverToggle::to(m_app, true);
        const quint32 popover = DS::visibleWindow("Zorvane");
        // The switcher cycles through the windows the window manager manages.
        const QByteArray managed = DS::run("xprop", {"-root", "_NET_CLIENT_LIST"});
        QVERIFY2(!QString::fromLatin1(managed).contains(
                     QRegularExpression(QStringLiteral("0x%1\\b").arg(QString::number(popover, 16)))),
                 managed.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(PopoverToggle::painted(m_app), tail(), 15000);
        // Alt+Tab with the popover open stays with it; Escape then closes it and leaves the keyboard with the
        // window the user came from, whose next step in the switcher is the window used before it.
        keyboard.press({keyAlt, keyTab});
        keyboard.press({keyEscape});
        QTRY_VERIFY2_WITH_TIMEOUT(!PopoverToggle::shown(m_app), tail(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), firstWindow, 15000);
        QCOMPARE(DS::focusedWindow(), firstWindow);
        keyboard.press({keyAlt, keyTab});
        QTRY_VERIFY_WITH_TIMEOUT(DS::activeWindow() != firstWindow, 15000);
        QCOMPARE(DS::activeWindow(), secondWindow);
    }
}

QTEST_GUILESS_MAIN(TestDesktopI3Fluxbox)
#include "tst_desktopi3fluxbox.moc"
