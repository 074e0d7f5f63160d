#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

// The real zorvane started on a virtual display and a private session bus, on a storage file of the test's
// own, with everything it prints kept for the test to read. Stopped when it goes out of scope.
class RunningApp {
public:
    static constexpr auto serviceName = "com.zorvane.app";

    RunningApp() {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, &m_process,
                         [this] { m_log += m_process.readAll(); });
    }
    ~RunningApp() { stop(); }
    RunningApp(const RunningApp &) = delete;
    RunningApp &operator=(const RunningApp &) = delete;

    static QString executable() { return TestSupport::binaryDir() + QStringLiteral("/zorvane"); }

    // Starts it with `loggingRules` (QT_LOGGING_RULES, one rule a line), the variables of `variables` and
    // the further command-line `arguments`; true once it holds its bus name.
    bool start(const QString &storagePath, const QString &loggingRules = {},
               const QHash<QString, QString> &variables = {}, const QStringList &arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!loggingRules.isEmpty())
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            environment.insert(it.key(), it.value());
        m_process.setProcessEnvironment(environment);
        m_process.start(executable(),
                        QStringList{QStringLiteral("--uitest-storage-path"), storagePath} + arguments);
        if (!m_process.waitForStarted())
            return false;
        // A start on a busy machine may take many seconds; one that fails ends the wait at once.
        const QDeadlineTimer deadline(120'000);
        while (!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QString::fromLatin1(serviceName))) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // Hands `link` to the running application the way the desktop does: a second start that passes it on.
    static bool openLink(const QString &link) {
        QProcess opener;
        opener.start(executable(), {link});
        return opener.waitForFinished(15000) && opener.exitStatus() == QProcess::NormalExit;
    }

    const QByteArray &log() const { return m_log; }
    // Whether `text` was logged since byte `from`.
    bool loggedSince(qsizetype from, const QByteArray &text) const { return m_log.indexOf(text, from) >= 0; }
    // Whether the popover is shown, by its logged showings and closings.
    bool popoverShown() const { return m_log.count("popover shown") > m_log.count("popover closed"); }
    qint64 processId() const { return m_process.processId(); }
    // The last place on screen the application logged for `what`, in its lines "<category>: <what> at x y
    // width height"; empty until it logged one.
    // Only lines from byte `from` of the log on count.
    QRect lastPlace(const QString &what, qsizetype from = 0) const {
        static const QRegularExpression line(
            QStringLiteral(R"(^(?:[\w.]+: )?(.+) at (-?\d+) (-?\d+) (\d+) (\d+)$)"));
        QRect found;
        for (const QString &entry : QString::fromUtf8(m_log.mid(from)).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = line.match(entry);
            if (match.hasMatch() && match.captured(1) == what)
                found = QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                              match.captured(5).toInt());
        }
        return found;
    }
    // The end of the log, for a failure message.
    QByteArray logTail() const { return m_log.right(2000); }
    // The same for QVERIFY2's message, which wants a C string; it holds until the next call.
    const char *tail() const {
        m_tail = logTail();
        return m_tail.constData();
    }

private:
    QProcess m_process;
    QByteArray m_log;
    mutable QByteArray m_tail;
};
