#include "platform/linux/DisplayProbe.h"
#include "support/VirtualDisplay.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>

// An X server started without -noreset resets whenever its last client leaves and refuses clients for that
// moment. Other programs connecting and leaving all the time (here a thread doing nothing else) make such
// moments many; the check of a launch must not take one for a missing display.
class TestDisplayProbe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_folder.isValid());
        m_server = std::make_unique<VirtualDisplay>(m_folder.path());
        QVERIFY(!m_server->display().isEmpty());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void aDisplayThatResetsIsFoundEveryTime() {
        qputenv("DISPLAY", m_server->display());
        std::atomic<bool> stop = false;
        std::thread comings([&] {
            while (!stop) {
                xcb_connection_t *connection = xcb_connect(m_server->display().constData(), nullptr);
                xcb_disconnect(connection);
            }
        });
        int missed = 0;
        for (int probe = 0; probe < 60; ++probe) {
            if (!DisplayProbe().reachable())
                ++missed;
        }
        stop = true;
        comings.join();
        QCOMPARE(missed, 0);
    }

    void aDisplayWithNoServerIsNotReachable_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("no display") << QByteArray();
        QTest::newRow("a display number with no server") << QByteArray(":4711");
        QTest::newRow("a display over the network that does not answer") << QByteArray("127.0.0.1:4711");
    }

    void aDisplayWithNoServerIsNotReachable() {
        QFETCH(QByteArray, display);
        qputenv("DISPLAY", display);
        QVERIFY(!DisplayProbe().reachable());
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<VirtualDisplay> m_server;
};

QTEST_GUILESS_MAIN(TestDisplayProbe)
#include "tst_displayprobe.moc"
