// The outside-click monitor against a real X server (run under xvfb-run): presses made with XTest over our
// own window, another client's window and the bare root window, and the popover that such a press closes.
#include "DelegateFixture.h"

#include "app/PopoverWindow.h"
#include "platform/linux/OutsideClickMonitorFactory.h"
#include "platform/linux/X11OutsideClickMonitor.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace DelegateFixture;

namespace {

constexpr std::uint8_t leftButton = 1;
constexpr std::uint8_t middleButton = 2;
constexpr std::uint8_t rightButton = 3;

// Another X client: it owns a window of its own and moves and presses the pointer through XTest.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {screen->white_pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 400, 100, 200, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        sync();
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }
    QRect windowRect() const { return QRect(400, 100, 200, 200); }

    void click(QPoint point, std::uint8_t button) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            std::int16_t(point.x()), std::int16_t(point.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
};

// Counts the presses that the window system delivers to one of our windows.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget *window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonPress && watched == m_window->windowHandle())
            ++presses;
        return false;
    }

private:
    QWidget *m_window;
};

// Passes everything on to the real monitor and notes the presses it reports.
class CountingMonitor final : public OutsideClickMonitor {
public:
    CountingMonitor(std::unique_ptr<OutsideClickMonitor> inner, QList<std::optional<QPoint>> &reports)
        : m_inner(std::move(inner)), m_reports(reports) {}
    bool start(Handler handler) override {
        return m_inner->start([this, handler = std::move(handler)](std::optional<QPoint> point) {
            m_reports.append(point);
            handler(point);
        });
    }
    void stop() override { m_inner->stop(); }
    bool isStarted() const override { return m_inner->isStarted(); }

private:
    std::unique_ptr<OutsideClickMonitor> m_inner;
    QList<std::optional<QPoint>> &m_reports;
};

} // namespace

class TestX11OutsideClick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyPressesOutsideOurWindowsAreReported();
    void aPressElsewhereClosesThePopover();

private:
    std::unique_ptr<OtherClient> m_other;
};

void TestX11OutsideClick::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    m_other = std::make_unique<OtherClient>();
    QVERIFY(m_other->isConnected());
}

void TestX11OutsideClick::onlyPressesOutsideOurWindowsAreReported() {
    QWidget ours;
    ours.setGeometry(100, 100, 200, 200);
    ours.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ours));

    std::unique_ptr<OutsideClickMonitor> monitor = createOutsideClickMonitor();
    QVERIFY(dynamic_cast<X11OutsideClickMonitor *>(monitor.get()));
    QList<QPoint> reported;
    QVERIFY(monitor->start([&](std::optional<QPoint> point) {
        QVERIFY(point);
        reported.append(*point);
    }));
    QVERIFY(monitor->isStarted());

    // A raw press names no place, so the monitor asks where the pointer is when the press comes in. Each
    // press is therefore waited for before the pointer moves on: a reported press by its report, a press
    // on our window by the press our window receives after the raw one. Presses arrive in order, so a
    // report that follows a press shows that the press before it was passed over.
    PressCounter oursPressed(&ours);
    const QPoint onOurs = ours.geometry().center();
    const QPoint onOther = m_other->windowRect().center();
    const QPoint onRoot(700, 400);
    m_other->click(onOurs, leftButton);
    QTRY_COMPARE(oursPressed.presses, 1);
    m_other->click(onOther, leftButton);
    QTRY_COMPARE(reported, (QList<QPoint>{onOther}));
    m_other->click(onOther, middleButton);
    m_other->click(onOther, rightButton);
    QTRY_COMPARE(reported.size(), 2);
    m_other->click(onRoot, leftButton);
    QTRY_COMPARE(reported.size(), 3);
    QCOMPARE(reported, (QList<QPoint>{onOther, onOther, onRoot}));

    monitor->stop();
    QVERIFY(!monitor->isStarted());
    m_other->click(onOther, leftButton);
    m_other->click(onOurs, leftButton);
    QTRY_COMPARE(oursPressed.presses, 2);
    QVERIFY(monitor->start([&](std::optional<QPoint> point) { reported.append(point.value_or(QPoint())); }));
    m_other->click(onRoot, leftButton);
    QTRY_COMPARE(reported.size(), 4);
    QCOMPARE(reported.last(), onRoot);
    monitor->stop();
}

void TestX11OutsideClick::aPressElsewhereClosesThePopover() {
    Fixture fixture;
    QList<std::optional<QPoint>> reports;
    auto options = fixture.options();
    options.makeClickMonitor = [&] {
        return std::make_unique<CountingMonitor>(createOutsideClickMonitor(), reports);
    };
    AppDelegate delegate(options);
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    delegate.showPopover();
    QVERIFY(QTest::qWaitForWindowExposed(delegate.popover()));

    PressCounter popoverPressed(delegate.popover());
    m_other->click(delegate.popover()->frameGeometry().center(), leftButton);
    QTRY_COMPARE(popoverPressed.presses, 1);
    QVERIFY(delegate.isPopoverShown());
    m_other->click(m_other->windowRect().center(), leftButton);
    QTRY_VERIFY(!delegate.isPopoverShown());
    QCOMPARE(reports, (QList<std::optional<QPoint>>{m_other->windowRect().center()}));
    QVERIFY(!delegate.hasGlobalClickMonitor());
}

int main(int argc, char **argv) {
    // The harness runs every test offscreen; this one needs the X server that xvfb-run started.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestX11OutsideClick test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11outsideclick.moc"
