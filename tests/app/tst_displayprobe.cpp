#include "platform/linux/DisplayProbe.h"
#include "support/VirtualDisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstring>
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
        // The thread never lets the server rest, and on a busy machine each reset takes long: how many
        // attempts a probe needs depends only on the load, so these probes wait as long as it takes.
        int missed = 0;
        for (int probe = 0; probe < 60; ++probe) {
            if (!DisplayProbe(std::chrono::minutes(5)).reachable())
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

    void aSocketNobodyListensOnIsNotWaitedFor() {
        // What a server that crashed leaves behind: its socket, with nobody to answer there. Bound, never
        // listened on; binding claims the name, so test runs side by side each take a number of their own.
        QVERIFY(QDir().mkpath(QStringLiteral("/tmp/.X11-unix")));
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(descriptor >= 0);
        QByteArray number;
        for (int candidate = 4700; candidate < 4800 && number.isEmpty(); ++candidate) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(candidate)))
                continue;
            const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(candidate);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
                number = QByteArray::number(candidate);
        }
        const auto removeSocket = qScopeGuard([&] {
            ::close(descriptor);
            if (!number.isEmpty())
                QFile::remove(QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number));
        });
        QVERIFY(!number.isEmpty());

        qputenv("DISPLAY", ":" + number);
        const std::chrono::minutes patience(2);
        QElapsedTimer probing;
        probing.start();
        QVERIFY(!DisplayProbe(patience).reachable());
        // Gave up at the refusal rather than when its patience ran out.
        QVERIFY(probing.elapsed() < std::chrono::milliseconds(patience).count());
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<VirtualDisplay> m_server;
};

QTEST_GUILESS_MAIN(TestDisplayProbe)
#include "tst_displayprobe.moc"
