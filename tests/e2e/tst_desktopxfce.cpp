// The real zorvane under xfwm4 with an xfce4-panel at the bottom, whose tray takes the icon as a
// StatusNotifierItem over the session bus and tells the application of a click only when the button is up:
// the hot key before any click opens the popover beside that panel; a click on the icon with either button
// opens the popover beside it, a second click closes it and leaves it closed, and a click elsewhere closes
// it too; after a right click the keys reach the popover, not a menu of the panel.
#include "support/DesktopSession.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

using namespace XTest::Keys;
using DS = DesktopSession;

// Running Deploy leaves this file behind.
QString deployedMarker() {
    return qEnvironmentVariable("HOME") + "/deployed";
}

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("4C7E2A10-1B3D-4E5F-9A6B-7C8D9E0F1A01", "Build", "true"),
        TestSupport::backgroundCommandJson("4C7E2A10-1B3D-4E5F-9A6B-7C8D9E0F1A02", "Deploy",
                                           "touch '" + deployedMarker() + "'"),
    };
    return QJsonDocument(commands).toJson();
}

// The panel's band at the bottom of the screen.
QRect panelBand() {
    const QSize screen = DS::screenSize();
    return QRect(0, screen.height() - DS::panelHeight, screen.width(), DS::panelHeight);
}

// Where the icon is drawn in the panel: the box of the pixels that stand apart from the panel's own
// colour, which the blank stretch at its left end shows. Empty until the icon is there.
QRect drawnIcon() {
    const QRect band = panelBand();
    const QImage strip = DS::grab(band);
    if (strip.isNull())
        return {};
    const int background = qGray(strip.pixel(2, strip.height() / 2));
    QRect box;
    int count = 0;
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            if (std::abs(qGray(strip.pixel(x, y)) - background) < 96)
                continue;
            box |= QRect(x, y, 1, 1);
            ++count;
        }
    }
    // A glyph of a few dozen pixels at least; fewer is the panel's edge being drawn.
    return count >= 40 ? box.translated(band.topLeft()) : QRect();
}

} // namespace

class TestDesktopXfce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // First: it is about the popover's place before the icon was ever clicked.
    void hotKeyBeforeAnyClickOpensBesideThePanel();
    void clickOnTheIconTogglesThePopover_data();
    void clickOnTheIconTogglesThePopover();
    void keysAfterARightClickReachThePopover();
    void clickElsewhereClosesThePopover();

private:
    qsizetype logged(const QByteArray &text) const { return m_app.log().count(text); }
    const char *tail() const { return m_app.tail(); }
    // Clicks the icon with `button` and waits until the application has heard of the click.
    void clickIcon(std::uint8_t button);

    std::unique_ptr<DesktopSession> m_desktop;
    RunningApp m_app;
    QRect m_icon;
};

void TestDesktopXfce::initTestCase() {
    if (const QString missing = DesktopSession::missingXfceProgram(); !missing.isEmpty())
        QSKIP(qPrintable(missing + " is not installed; the Xfce tests need xfwm4, xfce4-panel, wmctrl, "
                                   "xdotool and xprop"));
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    m_desktop = std::make_unique<DesktopSession>();
    QVERIFY2(m_desktop->startXfwm(), "xfwm4 manages the display");
    QVERIFY2(m_desktop->startXfcePanel("bottom"), "the panel's notifier host is on the bus");
    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.appLanguage=en\n"));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.tray.debug=true"), tail());
    QTRY_VERIFY2_WITH_TIMEOUT(logged("hot key registered") > 0, tail(), 60000);
    // The icon is the panel's as a notifier item, not embedded as a window of ours.
    QTRY_VERIFY_WITH_TIMEOUT(DS::notifierItems().contains("StatusNotifierItem"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!(m_icon = drawnIcon()).isEmpty(), 30000);
}

void TestDesktopXfce::cleanupTestCase() {
    m_app.stop();
    m_desktop.reset();
}

void TestDesktopXfce::clickIcon(std::uint8_t button) {
    const qsizetype clicks = logged("status item clicked");
    const qsizetype menuReads = logged("tray menu read");
    XTest::Pointer pointer;
    pointer.moveTo(m_icon.center());
    pointer.click(button);
    QTRY_VERIFY2_WITH_TIMEOUT(logged("status item clicked") > clicks, tail(), 15000);
    // A right click has the panel read a fresh menu; a right click before that would get the panel's own.
    if (button == XTest::Pointer::rightButton)
        QTRY_VERIFY2_WITH_TIMEOUT(logged("tray menu read") > menuReads, tail(), 15000);
}

void TestDesktopXfce::hotKeyBeforeAnyClickOpensBesideThePanel() {
    XTest::Keyboard keyboard;
    // The grab may not be in place for the very first press.
    for (int attempt = 0; attempt < 10 && !m_app.popoverShown(); ++attempt) {
        keyboard.press({keyControl, keyShift, 'r'});
        std::ignore = QTest::qWaitFor([&] { return m_app.popoverShown(); }, 3000);
    }
    QVERIFY2(m_app.popoverShown(), tail());
    quint32 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = DS::visibleWindow("Zorvane")) != 0, 15000);
    const QRect frame = DS::geometry(window);
    const QRect band = panelBand();
    // Just above the panel, at its right end where the tray is.
    QVERIFY2(frame.bottom() < band.top() && frame.bottom() >= band.top() - 24,
             qPrintable(QStringLiteral("popover %1,%2 %3x%4 above the panel at %5")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(band.top())));
    QVERIFY(frame.right() >= band.right() - 24);

    keyboard.press({keyControl, keyShift, 'r'});
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.popoverShown(), tail(), 15000);
}

void TestDesktopXfce::clickOnTheIconTogglesThePopover_data() {
    QTest::addColumn<int>("button");
    QTest::addRow("left button") << int(XTest::Pointer::leftButton);
    // The panel shows the item's menu rather than asking the item.
    QTest::addRow("right button") << int(XTest::Pointer::rightButton);
}

void TestDesktopXfce::clickOnTheIconTogglesThePopover() {
    QFETCH(int, button);
    // The press reaches the application before the panel tells of the click: a race each round.
    for (int round = 0; round < 3; ++round) {
        clickIcon(std::uint8_t(button));
        QVERIFY2(m_app.popoverShown(), tail());
        quint32 window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = DS::visibleWindow("Zorvane")) != 0, 15000);
        const QRect frame = DS::geometry(window);
        QVERIFY(frame.bottom() < panelBand().top());
        QVERIFY(frame.left() <= m_icon.center().x() && m_icon.center().x() <= frame.right());

        clickIcon(std::uint8_t(button));
        QVERIFY2(!m_app.popoverShown(), tail());
        QTRY_COMPARE_WITH_TIMEOUT(DS::visibleWindow("Zorvane"), 0u, 15000);
    }
}

void TestDesktopXfce::keysAfterARightClickReachThePopover() {
    clickIcon(XTest::Pointer::rightButton);
    QVERIFY2(m_app.popoverShown(), tail());
    quint32 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = DS::visibleWindow("Zorvane")) != 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(DS::activeWindow(), window, 15000);
    XTest::Keyboard keyboard;
    keyboard.type("dep");
    keyboard.press({keyReturn});
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(deployedMarker()), tail(), 15000);
    // The run may leave a notice in the popover for the first Escape to take away.
    for (int attempt = 0; attempt < 3 && m_app.popoverShown(); ++attempt) {
        keyboard.press({keyEscape});
        std::ignore = QTest::qWaitFor([&] { return !m_app.popoverShown(); }, 5000);
    }
    QVERIFY2(!m_app.popoverShown(), tail());
}

void TestDesktopXfce::clickElsewhereClosesThePopover() {
    clickIcon(XTest::Pointer::leftButton);
    QVERIFY2(m_app.popoverShown(), tail());
    QTRY_VERIFY_WITH_TIMEOUT(DS::visibleWindow("Zorvane") != 0, 15000);
    XTest::Pointer pointer;
    pointer.moveTo(QPoint(40, 40));
    pointer.click();
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.popoverShown(), tail(), 15000);
}

QTEST_MAIN(TestDesktopXfce)
#include "tst_desktopxfce.moc"
