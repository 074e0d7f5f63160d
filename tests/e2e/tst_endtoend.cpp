// Starts the real zorvane on a storage file of its own, then drives it from outside the way the desktop
// does: later launches with links, a command-line query, a tmux run.
#include "support/RunningApp.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks a single-instance application from outside, by exit codes, printed output, log lines and
// the files its commands write. One instance is started before the tests and ended after them; a
// test starts a second process through launch(), which finds that instance over the session bus,
// and then polls for the effect, since the launch can end before the command has written its file.
// The tests share the home directory and the growing log, so a test removes a leftover output file
// or notes the log's size before it acts. The tests that must not meet the shared instance bring a
// PrivateBus of their own.
class TestEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void directLinkRunRunsInTheBackground();
    void linkValueWithShellCharactersShowsThePopoverInstead();
    void listCommandsAnswersFromTheRunningInstance();
    void linkFromAShellWithoutADisplayIsHandedOver();
    void withoutAnInstanceOrADisplayTheLaunchSaysSo();
    void tmuxCommandRunsInAPrivateServer();
    void twoLaunchesAtOnceLeaveOneInstance();

private:
    QString zorvane() const { return RunningApp::executable(); }
    QString home() const { return qEnvironmentVariable("HOME"); }
    // Runs a later launch of zorvane to its end and gives its exit code and output.
    std::pair<int, QByteArray> launch(const QStringList &arguments, bool withDisplay = true,
                                      const QByteArray &busAddress = {});
    bool appLogged(const QByteArray &line, qsizetype from);

    RunningApp m_app;
};

namespace {

// The ids are fixed because tests use them in a link and in the expected listing. Echo and Tmux
// overwrite their file with one line, while the two Race commands append to a shared one, so that
// neither run wipes out the other's line. {{tag}} takes its value from the link: tag=one appends
// the line "one".
QByteArray commandsFile() {
    return R"([
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B01", "name": "Echo",
   "command": "echo ran > \"$HOME/echo-out.txt\"", "targetTerminal": "background",
   "executionMode": "newTab", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []},
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B02", "name": "Tmux",
   "command": "echo tmux > \"$HOME/tmux-out.txt\"", "targetTerminal": "tmux",
   "executionMode": "newWindow", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []},
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B03", "name": "Race",
   "command": "echo {{tag}} >> \"$HOME/race-out.txt\"", "targetTerminal": "background",
   "executionMode": "newTab", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []},
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B04", "name": "Race too",
   "command": "echo {{tag}} >> \"$HOME/race-out.txt\"", "targetTerminal": "background",
   "executionMode": "newTab", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []}
])";
}

// A session bus of a test's own. It is ended with SIGTERM and awaited, so that it removes its socket.
class PrivateBus {
public:
    PrivateBus() {
        // With --nofork the daemon stays the direct child, so the signals sent in the destructor
        // reach it; --print-address=1 puts the address on standard output, where it is read below.
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted())
            return;
        // The condition does all the work: it waits until a whole line has come, so that no half
        // address is read, and gives up when 10 seconds pass without new output or the daemon
        // ends.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = m_daemon.readLine().trimmed();
    }
    ~PrivateBus() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon did not start.
    const QByteArray &address() const { return m_address; }

private:
    QProcess m_daemon;
    QByteArray m_address;
};

// Makes the comparison independent of which command wrote first: "two\none\n" and "one\ntwo\n"
// both give {"one", "two"}. The empty piece after the last newline is dropped.
QStringList sortedLines(const QByteArray &text) {
    QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

void TestEndToEnd::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    QVERIFY(QFileInfo(zorvane()).isExecutable());

    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    // Written before the application starts, so that the setting is there from its first read; the
    // tests that expect a link to run its command at once rely on it.
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.allowDirectLinkRuns=true\n"));

    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true"), m_app.logTail().constData());
}

void TestEndToEnd::cleanupTestCase() {
    // The result is ignored: without a tmux server the call merely fails, which is no matter here.
    QProcess::execute("tmux", {"kill-server"});
    m_app.stop();
}

// Gives -1 when the process could not start or was still running after 15 seconds, as a launch
// would be that became an application of its own instead of handing over. A bus address that is
// not empty replaces the inherited one and so decides which instance the launch can find.
std::pair<int, QByteArray> TestEndToEnd::launch(const QStringList &arguments, bool withDisplay,
                                                const QByteArray &busAddress) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (!withDisplay)
        environment.remove("DISPLAY");
    if (!busAddress.isEmpty())
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(busAddress));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(zorvane(), arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        // Awaits the end after the kill, so that the output read next is complete and no running
        // process is destroyed.
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitCode(), process.readAll()};
}

// Looks only at what was logged from the offset `from` on. With a log of 500 bytes noted before an
// action, a "popover shown" at 200 does not count, one at 620 does.
bool TestEndToEnd::appLogged(const QByteArray &line, qsizetype from) {
    return m_app.log().indexOf(line, from) >= 0;
}

void TestEndToEnd::directLinkRunRunsInTheBackground() {
    const auto [code, output] = launch({"zorvane://run?name=Echo"});
    QVERIFY2(code == 0, output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/echo-out.txt"), QByteArray("ran\n"), 10000);
}

void TestEndToEnd::linkValueWithShellCharactersShowsThePopoverInstead() {
    QFile::remove(home() + "/echo-out.txt");
    const qsizetype logStart = m_app.log().size();
    // Echo has no {{target}} in its command, so the semicolon in the value is enough by itself to
    // keep the link from running. The launch still ends with 0, as the link was delivered.
    const auto [code, output] = launch({"zorvane://run?name=Echo&target=a;reboot"});
    QVERIFY2(code == 0, output.constData());
    QTRY_VERIFY_WITH_TIMEOUT(appLogged("popover shown", logStart), 10000);
    // That something does not happen cannot be polled for; the pause gives a wrongly started
    // command time to write its file.
    QTest::qWait(300);
    QVERIFY(!QFile::exists(home() + "/echo-out.txt"));
}

void TestEndToEnd::listCommandsAnswersFromTheRunningInstance() {
    // From a console without a display, as over SSH.
    const auto [code, output] = launch({"--list-commands"}, false);
    QVERIFY2(code == 0, output.constData());
    // Fields are separated by tabs, the id first and the name second.
    QVERIFY(output.contains("6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B01\tEcho\t"));
    QVERIFY(output.contains("\tTmux\t"));
}

void TestEndToEnd::linkFromAShellWithoutADisplayIsHandedOver() {
    // A script or an SSH session: the link reaches the running instance, which runs it.
    QFile::remove(home() + "/echo-out.txt");
    const auto [code, output] = launch({"zorvane://run?name=Echo"}, false);
    QVERIFY2(code == 0, output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/echo-out.txt"), QByteArray("ran\n"), 10000);
}

void TestEndToEnd::withoutAnInstanceOrADisplayTheLaunchSaysSo() {
    const PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    // An open link and a bare launch must both fail alike. The exact code 1 also tells this
    // refusal from the -1 of a launch that hung.
    for (const QStringList &arguments : {QStringList{"zorvane://open"}, QStringList{}}) {
        const auto [code, output] = launch(arguments, false, bus.address());
        QCOMPARE(code, 1);
        QVERIFY2(output.contains("no display"), output.constData());
    }
}

void TestEndToEnd::tmuxCommandRunsInAPrivateServer() {
    const auto [code, output] = launch({"zorvane://run?id=6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B02"});
    QVERIFY2(code == 0, output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/tmux-out.txt"), QByteArray("tmux\n"), 15000);
}

// Both launches look for a running instance before either has taken the bus name; the one that then fails
// to take it must hand its link over and end, not run as a second application. The two links run two
// different commands, since a command that is still running ignores a second run.
void TestEndToEnd::twoLaunchesAtOnceLeaveOneInstance() {
    // On the shared bus the instance from initTestCase would take both links and there would be no
    // race.
    const PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.address()));
    const QString storage = home() + "/fixture/commands.json";
    QProcess first;
    QProcess second;
    for (QProcess *launch : {&first, &second}) {
        launch->setProcessEnvironment(environment);
        launch->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    // Both are started before either is waited for, so that their startups overlap.
    first.start(zorvane(), {"--uitest-storage-path", storage, "zorvane://run?name=Race&tag=one"});
    second.start(zorvane(), {"--uitest-storage-path", storage, "zorvane://run?name=Race%20too&tag=two"});
    QVERIFY(first.waitForStarted());
    QVERIFY(second.waitForStarted());

    // Both lines must arrive, which shows that the link of the launch that lost was run as well.
    QTRY_COMPARE_WITH_TIMEOUT(sortedLines(TestSupport::readFile(home() + "/race-out.txt")),
                              (QStringList{"one", "two"}), 15000);
    // Either launch may win, so the test accepts whichever ends; the polling also processes the
    // events by which QProcess notices the end.
    QTRY_VERIFY_WITH_TIMEOUT(first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning,
                             15000);
    QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
    // Compares addresses to pick the other of the two processes.
    QProcess &running = &ended == &first ? second : first;
    QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);

    // Ended here, while its bus is still up; the bus, declared first, is destroyed last.
    running.terminate();
    if (!running.waitForFinished(5000))
        running.kill();
    running.waitForFinished();
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
