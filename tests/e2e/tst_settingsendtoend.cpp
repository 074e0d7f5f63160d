// The settings window in the real zorvane on a virtual display: opened from the popover with the
// application's settings keys, and launch at login switched on with a click (xdotool, through XTest), which
// writes the autostart entry.
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QProcess>
#include <QtTest>

class TestSettingsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void launchAtLoginSwitchedOnWithAClick();

private:
    static bool xdotool(const QStringList &arguments);
    QString settingsFile() const { return qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf"; }

    QProcess m_app;
    QByteArray m_appLog;
};

bool TestSettingsEndToEnd::xdotool(const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("xdotool", arguments);
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void TestSettingsEndToEnd::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, "[]"));
    // English to begin with, whatever the machine's language.
    QVERIFY(TestSupport::writeFile(settingsFile(), "[General]\nzorvane.settings.appLanguage=en\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_LOGGING_RULES", "zorvane.shell.debug=true");
    m_app.setProcessEnvironment(environment);
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_app, &QProcess::readyRead, this, [this] { m_appLog += m_app.readAll(); });
    m_app.start(TestSupport::binaryDir() + "/zorvane",
                {"--uitest-storage-path", storage, "--uitest-open-popover"});
    QVERIFY(m_app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_appLog.contains("popover shown"), 15000);
}

void TestSettingsEndToEnd::cleanupTestCase() {
    m_app.terminate();
    if (!m_app.waitForFinished(5000))
        m_app.kill();
    m_app.waitForFinished();
}

void TestSettingsEndToEnd::launchAtLoginSwitchedOnWithAClick() {
    // The application's settings keys, pressed while the popover has the keyboard.
    QVERIFY(xdotool({"key", "ctrl+comma"}));
    // Without a window manager the test hands the new window the X input focus itself, and clicks the first
    // switch, launch at login, which writes the autostart entry.
    QVERIFY2(xdotool({"search", "--sync", "--onlyvisible", "--name", "^Zorvane Settings$", "windowfocus",
                      "--sync", "mousemove", "--window", "%1", "40", "60", "click", "1"}),
             m_appLog.right(2000).constData());
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/zorvane.desktop"), 10000);
}

QTEST_GUILESS_MAIN(TestSettingsEndToEnd)
#include "tst_settingsendtoend.moc"
