#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <tuple>

// A virtual X display of a test's own, started with the arguments given (the display number is chosen by
// Xvfb), and ended with it.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString &folder, const QStringList &arguments = {}) {
        const QString numberFile = folder + QStringLiteral("/display-number");
        m_server.start(QStringLiteral("sh"),
                       QStringList{QStringLiteral("-c"),
                                   QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp "
                                                  "-screen 0 640x480x24 \"$@\" 3>\"$0\""),
                                   numberFile} +
                           arguments);
        if (!m_server.waitForStarted())
            return;
        // Xvfb writes the number once it accepts clients; on a busy machine that may take many seconds.
        const auto written = [&] {
            QFile file(numberFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray number = file.readAll();
            if (!number.endsWith('\n'))
                return false;
            m_display = ":" + number.trimmed();
            return true;
        };
        // Left empty when it never comes; the test then says the display did not start.
        std::ignore =
            QTest::qWaitFor([&] { return written() || m_server.state() == QProcess::NotRunning; }, 120'000);
    }
    ~VirtualDisplay() {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // ":<number>", or empty when the server did not start.
    const QByteArray &display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};
