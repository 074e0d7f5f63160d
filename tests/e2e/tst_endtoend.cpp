// Starts the real zorvane on a storage file of its own, then drives it from outside the way the desktop
// does: later launches with links, a command-line query, a tmux run.
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void directLinkRunRunsInTheBackground();
    void linkValueWithShellCharactersShowsThePopoverInstead();
    void listCommandsAnswersFromTheRunningInstance();
    void tmuxCommandRunsInAPrivateServer();

private:
    QString zorvane() const { return TestSupport::binaryDir() + "/zorvane"; }
    QString home() const { return qEnvironmentVariable("HOME"); }
    // Runs a later launch of zorvane to its end and gives its exit code and output.
    std::pair<int, QByteArray> launch(const QStringList &arguments);
    bool appLogged(const QByteArray &line, qsizetype from);

    QProcess m_app;
    QByteArray m_appLog;
};

namespace {

constexpr auto serviceName = "com.zorvane.app";

QByteArray commandsFile() {
    return R"([
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B01", "name": "Echo",
   "command": "echo ran > \"$HOME/echo-out.txt\"", "targetTerminal": "background",
   "executionMode": "newTab", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []},
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B02", "name": "Tmux",
   "command": "echo tmux > \"$HOME/tmux-out.txt\"", "targetTerminal": "tmux",
   "executionMode": "newWindow", "keepCurrentDirectory": false, "requiresConfirmation": false, "subcommands": []}
])";
}

} // namespace

void TestEndToEnd::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    QVERIFY(QFileInfo(zorvane()).isExecutable());

    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.allowDirectLinkRuns=true\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LOGGING_RULES", "zorvane.shell.debug=true");
    m_app.setProcessEnvironment(environment);
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_app, &QProcess::readyRead, this, [this] { m_appLog += m_app.readAll(); });
    m_app.start(zorvane(), {"--uitest-storage-path", storage});
    QVERIFY(m_app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(serviceName), 10000);
}

void TestEndToEnd::cleanupTestCase() {
    QProcess::execute("tmux", {"kill-server"});
    m_app.terminate();
    if (!m_app.waitForFinished(5000))
        m_app.kill();
    m_app.waitForFinished();
}

std::pair<int, QByteArray> TestEndToEnd::launch(const QStringList &arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(zorvane(), arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return {-1, process.readAll()};
    }
    return {process.exitCode(), process.readAll()};
}

bool TestEndToEnd::appLogged(const QByteArray &line, qsizetype from) { return m_appLog.indexOf(line, from) >= 0; }

void TestEndToEnd::directLinkRunRunsInTheBackground() {
    const auto [code, output] = launch({"zorvane://run?name=Echo"});
    QVERIFY2(code == 0, output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/echo-out.txt"), QByteArray("ran\n"), 10000);
}

void TestEndToEnd::linkValueWithShellCharactersShowsThePopoverInstead() {
    QFile::remove(home() + "/echo-out.txt");
    const qsizetype logStart = m_appLog.size();
    const auto [code, output] = launch({"zorvane://run?name=Echo&target=a;reboot"});
    QVERIFY2(code == 0, output.constData());
    QTRY_VERIFY_WITH_TIMEOUT(appLogged("popover shown", logStart), 10000);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(home() + "/echo-out.txt"));
}

void TestEndToEnd::listCommandsAnswersFromTheRunningInstance() {
    const auto [code, output] = launch({"--list-commands"});
    QVERIFY2(code == 0, output.constData());
    QVERIFY(output.contains("6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B01\tEcho\t"));
    QVERIFY(output.contains("\tTmux\t"));
}

void TestEndToEnd::tmuxCommandRunsInAPrivateServer() {
    const auto [code, output] = launch({"zorvane://run?id=6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B02"});
    QVERIFY2(code == 0, output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(home() + "/tmux-out.txt"), QByteArray("tmux\n"), 15000);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
