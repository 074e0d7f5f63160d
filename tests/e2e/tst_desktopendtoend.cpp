// The real zorvane on a desktop as users have one, the openbox window manager with a tint2 panel: the tray
// icon reads on a dark and on a light panel; the popover has no taskbar entry and no place in the window
// switcher, opens with one press of the hot key on the workspace the user moved to, and keeps its search
// field where it appeared above a bottom panel while the list changes; a minimised settings or editor
// window comes back, in front and with the keyboard, when it is asked for again, and so does one left open
// on another workspace, on the workspace in use; a popover the window manager minimised shows again, and so
// does one it hid by unmapping its frame; the keys typed right after the hot key reach the popover alone.
#include "core/l10n/L10n.h"
#include "support/DesktopSession.h"
#include "support/KeyWitness.h"
#include "support/PopoverToggle.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace XTest::Keys;

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F01", "Green light", "true"),
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F02", "Greet", "true"),
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F03", "Other", "true"),
        // A search typed after the hot key picks Deploy only when every key reached it, once and in order:
        // with the last key missing Depot comes first, with the first one missing Replay.
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F05", "Depot",
                                           "echo run >> \"$HOME/mistyped\""),
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F06", "Replay",
                                           "echo run >> \"$HOME/mistyped\""),
        TestSupport::backgroundCommandJson("6B1D0F32-8E5C-4D4B-8C2F-3A7E9B5D8F04", "Deploy",
                                           "echo run >> \"$HOME/deployed\""),
    };
    return QJsonDocument(commands).toJson();
}

QString tableText(const char *key) {
    return L10n::bundle("en", TestSupport::sourceDir() + "/resources/l10n")
        ->text(QString::fromLatin1(key))
        .value_or(QString());
}

// Pixels of `image` that stand apart from `background` in lightness as far as text from its page does.
int contrastingPixels(const QImage &image, const QColor &background) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) >= 96;
    return count;
}
// Whether the panel has drawn itself: most of `image` is in its colour.
bool panelDrawn(const QImage &image, const QColor &background) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == background.rgb();
    return count > image.width() * image.height() * 9 / 10;
}

using DS = DesktopSession;
using XTest::Keyboard;
using XTest::Pointer;

} // namespace

class TestDesktopEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void trayIconReadsOnThePanel_data();
    void trayIconReadsOnThePanel();
    void popoverIsNoTaskbarOrSwitcherWindow();
    void hotKeyOpensThePopoverOnTheWorkspaceInUse();
    void popoverTheWindowManagerMinimisedShowsAgain();
    void popoverHiddenWithItsFrameShowsAtOnePress();
    void keysTypedRightAfterTheHotKeyReachOnlyThePopover();
    void searchFieldStaysWhereItAppearedAboveABottomPanel();
    void minimisedWindowComesBackWhenAskedFor_data();
    void minimisedWindowComesBackWhenAskedFor();
    void windowOnAnotherWorkspaceComesToTheOneInUse_data();
    void windowOnAnotherWorkspaceComesToTheOneInUse();

private:
    qsizetype logged(const QByteArray &text) const { return m_app.log().count(text); }
    bool popoverShown() const { return PopoverToggle::shown(m_app); }
    // The hot key, pressed until the popover is in the state asked for: a press may reach the server before
    // the application's grab or its last change is in place.
    void togglePopoverTo(bool shown);
    // Opens the window of `id` from the popover as a user does: settings with its keys, the editor with
    // the Add Sub-command entry of a row's menu.
    void openFromThePopover(const QString &id);
    const char *tail() const { return m_app.tail(); }
    // The windows the popover opens: their identifiers and titles.
    static void addWindowRows() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addRow("settings, with its keys") << "settings" << tableText("window.settings");
        QTest::addRow("editor, from a row's Add Sub-command") << "editor" << tableText("window.editor");
    }

    std::unique_ptr<DesktopSession> m_desktop;
    RunningApp m_app;
};

void TestDesktopEndToEnd::initTestCase() {
    if (const QString missing = DesktopSession::missingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing +
                         " is not installed; the desktop tests need openbox, tint2, wmctrl, xdotool, "
                         "xprop and xmessage"));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    m_desktop = std::make_unique<DesktopSession>();
    QVERIFY2(m_desktop->startWindowManager(), "openbox manages the display");
    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.appLanguage=en\n"));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true"), tail());
    QTRY_VERIFY2_WITH_TIMEOUT(logged("hot key registered") > 0, tail(), 60000);
}

void TestDesktopEndToEnd::cleanupTestCase() {
    m_app.stop();
    m_desktop.reset();
}

void TestDesktopEndToEnd::togglePopoverTo(bool shown) {
    PopoverToggle::to(m_app, shown);
}

void TestDesktopEndToEnd::trayIconReadsOnThePanel_data() {
    QTest::addColumn<QString>("colour");
    QTest::addRow("dark panel") << "#000000";
    QTest::addRow("light panel") << "#ececec";
}

void TestDesktopEndToEnd::trayIconReadsOnThePanel() {
    QFETCH(QString, colour);
    QVERIFY(m_desktop->startPanel("bottom", colour));
    // The panel holds the tray alone: whatever stands apart from its colour is the icon, once embedded.
    const QRect screen(QPoint(0, 0), DS::screenSize());
    const QRect panel(0, screen.height() - DS::panelHeight, screen.width(), DS::panelHeight);
    // A 22-pixel icon has room for about 400 pixels of glyph; a tenth of that is a shape the eye finds.
    constexpr int enough = 40;
    QImage strip;
    const bool seen = QTest::qWaitFor(
        [&] {
            strip = DS::grab(panel);
            return panelDrawn(strip, QColor(colour)) && contrastingPixels(strip, QColor(colour)) >= enough;
        },
        30'000);
    strip.save(qEnvironmentVariable("HOME") + "/panel-" + colour.mid(1) + ".png");
    QVERIFY2(seen, qPrintable(QStringLiteral("%1 pixels of the icon stand apart from the panel")
                                  .arg(contrastingPixels(strip, QColor(colour)))));
}

void TestDesktopEndToEnd::popoverIsNoTaskbarOrSwitcherWindow() {
    m_desktop->stopPanel();
    togglePopoverTo(false);
    // Two other windows, the first one used last before the popover opens.
    const MessageWindows windows({"first", "second"});
    QTRY_VERIFY_WITH_TIMEOUT(windows.shown(), 15000);
    const quint32 firstWindow = DS::visibleWindow("first");
    const quint32 secondWindow = DS::visibleWindow("second");
    DS::run("xdotool", {"windowactivate", "--sync", QString::number(secondWindow)});
    DS::run("xdotool", {"windowactivate", "--sync", QString::number(firstWindow)});
    togglePopoverTo(true);
    const quint32 popover = DS::visibleWindow("Zorvane");
    QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), popover, 15000);

    // Back to the first window, then the switcher's next step: the window used before it, passing over
    // the popover, which is no window to switch to.
    DS::run("xdotool", {"windowactivate", "--sync", QString::number(firstWindow)});
    DS::run("xdotool", {"key", "alt+Tab"});
    QTRY_VERIFY_WITH_TIMEOUT(DS::activeWindow() != firstWindow, 15000);
    QCOMPARE(DS::activeWindow(), secondWindow);

    const QByteArray state = DS::windowState(popover);
    QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR") && state.contains("_NET_WM_STATE_SKIP_PAGER"),
             state.constData());
}

void TestDesktopEndToEnd::hotKeyOpensThePopoverOnTheWorkspaceInUse() {
    // Each switch is a race between the window manager hiding the popover and the application noticing;
    // several in a row would show one that is lost.
    for (const int desktop : {1, 2, 0, 1, 0}) {
        togglePopoverTo(true);
        const qsizetype closed = logged("popover closed");
        DS::run("wmctrl", {"-s", QString::number(desktop)});
        QTRY_COMPARE_WITH_TIMEOUT(DS::currentDesktop(), desktop, 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            logged("popover closed") > closed,
            "the popover the window manager hid with the workspace still counts as shown", 15000);
        QVERIFY(DS::visibleWindow("Zorvane") == 0);
        Keyboard().press({keyControl, keyShift, 'r'});
        QTRY_VERIFY2_WITH_TIMEOUT(popoverShown() && DS::visibleWindow("Zorvane") != 0, tail(), 15000);
    }
}

void TestDesktopEndToEnd::popoverTheWindowManagerMinimisedShowsAgain() {
    // Several rounds: a popover shown minimised once stays so at every later press.
    for (int round = 0; round < 3; ++round) {
        togglePopoverTo(true);
        const qsizetype closed = logged("popover closed");
        DS::run("xdotool", {"windowminimize", QString::number(DS::visibleWindow("Zorvane"))});
        QTRY_VERIFY2_WITH_TIMEOUT(logged("popover closed") > closed,
                                  "the popover the window manager minimised still counts as shown", 15000);
        Keyboard().press({keyControl, keyShift, 'r'});
        QTRY_VERIFY2_WITH_TIMEOUT(popoverShown() && DS::visibleWindow("Zorvane") != 0,
                                  "one press does not bring the minimised popover back", 15000);
        QVERIFY(!DS::windowState(DS::visibleWindow("Zorvane")).contains("_NET_WM_STATE_HIDDEN"));
    }
}

void TestDesktopEndToEnd::popoverHiddenWithItsFrameShowsAtOnePress() {
    // Some window managers (i3) hide a window, with the workspace left or behind a fullscreen window, by
    // unmapping the frame they put it in: the window itself stays mapped and is told nothing. Several
    // rounds: each one races the window manager.
    for (int round = 0; round < 3; ++round) {
        togglePopoverTo(true);
        const quint32 popover = DS::visibleWindow("Zorvane");
        const QRegularExpressionMatch parent =
            QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)"))
                .match(QString::fromLatin1(DS::run("xwininfo", {"-tree", "-id", QString::number(popover)})));
        QVERIFY2(parent.hasMatch(), "the window manager frames the popover");
        DS::run("xdotool", {"windowunmap", parent.captured(1)});
        QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow("Zorvane") == 0, 15000);
        Keyboard().press({keyControl, keyShift, 'r'});
        QTRY_VERIFY2_WITH_TIMEOUT(popoverShown() && DS::visibleWindow("Zorvane") != 0,
                                  "one press does not show the popover whose frame was hidden", 15000);
    }
}

void TestDesktopEndToEnd::keysTypedRightAfterTheHotKeyReachOnlyThePopover() {
    togglePopoverTo(false);
    KeyWitness witness("witness");
    QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow("witness") != 0, 15000);
    const auto runs = [](const char *name) {
        QFile file(qEnvironmentVariable("HOME") + '/' + name);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    };
    // The keys follow the hot key with no pause, as a quick hand types them. A key that overtakes the
    // popover's focus shows only now and then, so the search is typed many times.
    Keyboard keyboard;
    for (int round = 1; round <= 40; ++round) {
        DS::run("xdotool", {"windowactivate", "--sync", QString::number(witness.window())});
        QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), witness.window(), 15000);
        // The hot key's modifiers go down in the window in use; they are its only keys.
        const int before = witness.presses() + 2;
        keyboard.press({keyControl, keyShift, 'r'});
        keyboard.type("depl");
        keyboard.press({keyReturn});
        const auto story = [&] {
            return QStringLiteral("round %1: %2 keys reached the window used before, %3 runs of the wrong "
                                  "command\n%4")
                .arg(round)
                .arg(witness.presses() - before)
                .arg(runs("mistyped"))
                .arg(QString::fromLocal8Bit(tail()));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(runs("deployed") >= round || runs("mistyped") > 0, qPrintable(story()),
                                  15000);
        QCOMPARE(runs("mistyped"), 0);
        QCOMPARE(runs("deployed"), round);
        QCOMPARE(witness.presses(), before);
        // Escape empties a search that is left before it closes the popover.
        for (int attempt = 0; attempt < 10 && popoverShown(); ++attempt) {
            keyboard.press({keyEscape});
            std::ignore = QTest::qWaitFor([this] { return !popoverShown(); }, 1000);
        }
        QVERIFY2(!popoverShown(), tail());
    }
}

void TestDesktopEndToEnd::searchFieldStaysWhereItAppearedAboveABottomPanel() {
    QVERIFY(m_desktop->startPanel("bottom", "#303030"));
    const int screenHeight = DS::screenSize().height();
    // Opened from the tray once the icon is in it: until then the popover hangs from the screen's corner.
    QRect first;
    for (int attempt = 0; attempt < 20; ++attempt) {
        togglePopoverTo(false);
        togglePopoverTo(true);
        first = DS::geometry(DS::visibleWindow("Zorvane"));
        if (first.bottom() < screenHeight - DS::panelHeight && first.top() > screenHeight / 4)
            break;
        QTest::qWait(500);
    }
    QVERIFY2(first.top() > screenHeight / 4, "the popover hangs above the tray of the bottom panel");

    // Each step changes the number of rows, and with it the popover's height; backspace brings all back.
    Keyboard keyboard;
    const QList<QList<std::uint32_t>> steps{
        {'g', 'r', 'e', 'e'}, {'t'}, {'x'}, QList<std::uint32_t>(6, keyBackSpace)};
    for (const QList<std::uint32_t> &step : steps) {
        const QRect before = DS::geometry(DS::visibleWindow("Zorvane"));
        for (const std::uint32_t key : step)
            keyboard.press({key});
        QTRY_VERIFY2_WITH_TIMEOUT(DS::geometry(DS::visibleWindow("Zorvane")).height() != before.height(),
                                  tail(), 15000);
        QCOMPARE(DS::geometry(DS::visibleWindow("Zorvane")).top(), first.top());
    }
    m_desktop->stopPanel();
}

void TestDesktopEndToEnd::openFromThePopover(const QString &id) {
    togglePopoverTo(true);
    if (QTest::currentTestFailed())
        return;
    if (id == "settings") {
        // The keys go to the window with the input focus, which the popover takes a moment after it shows.
        Keyboard keyboard;
        for (int attempt = 0; attempt < 10 && popoverShown(); ++attempt) {
            keyboard.press({keyControl, keyComma});
            if (QTest::qWaitFor([this] { return !popoverShown(); }, 2000))
                break;
        }
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("row Greet").isEmpty(), tail(), 15000);
    const qsizetype from = m_app.log().size();
    Pointer pointer;
    pointer.clickAt(m_app.lastPlace("row Greet").center(), Pointer::rightButton);
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("menu entry popover.context.add_subcommand", from).isEmpty(),
                              tail(), 15000);
    // The menu takes clicks once it is mapped; the entry is pressed again while the menu stays.
    for (int attempt = 0; attempt < 10 && popoverShown(); ++attempt) {
        pointer.clickAt(m_app.lastPlace("menu entry popover.context.add_subcommand", from).center());
        if (QTest::qWaitFor([this] { return !popoverShown(); }, 2000))
            break;
    }
}

void TestDesktopEndToEnd::minimisedWindowComesBackWhenAskedFor_data() {
    addWindowRows();
}

void TestDesktopEndToEnd::windowOnAnotherWorkspaceComesToTheOneInUse_data() {
    addWindowRows();
}

void TestDesktopEndToEnd::windowOnAnotherWorkspaceComesToTheOneInUse() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    openFromThePopover(id);
    QTRY_VERIFY2_WITH_TIMEOUT(DS::visibleWindow(title) != 0, tail(), 15000);
    const quint32 window = DS::visibleWindow(title);
    const auto back = qScopeGuard([&] {
        DS::run("wmctrl", {"-i", "-c", QString::number(window)});
        DS::run("wmctrl", {"-s", "0"});
    });

    // Left open on the workspace the user goes away from, asked for on each of the others in turn.
    for (const int desktop : {1, 2}) {
        DS::run("wmctrl", {"-s", QString::number(desktop)});
        QTRY_COMPARE_WITH_TIMEOUT(DS::currentDesktop(), desktop, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow(title) == 0, 15000);
        openFromThePopover(id);
        QTRY_VERIFY2_WITH_TIMEOUT(DS::visibleWindow(title) == window,
                                  "the window stays on the workspace the user left", 15000);
        QCOMPARE(DS::currentDesktop(), desktop);
        QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), window, 15000);
    }
}

void TestDesktopEndToEnd::minimisedWindowComesBackWhenAskedFor() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    openFromThePopover(id);
    QTRY_VERIFY2_WITH_TIMEOUT(DS::visibleWindow(title) != 0, tail(), 15000);
    const quint32 window = DS::visibleWindow(title);

    // Minimised twice over: the window manager takes a moment to hand the first restore its focus.
    for (int round = 0; round < 2; ++round) {
        DS::run("xdotool", {"windowminimize", QString::number(window)});
        QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow(title) == 0, 15000);
        openFromThePopover(id);
        QTRY_VERIFY2_WITH_TIMEOUT(DS::visibleWindow(title) == window, "the minimised window stays minimised",
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), window, 15000);
    }
    DS::run("wmctrl", {"-i", "-c", QString::number(window)});
    QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow(title) == 0, 15000);
}

QTEST_GUILESS_MAIN(TestDesktopEndToEnd)
#include "tst_desktopendtoend.moc"
