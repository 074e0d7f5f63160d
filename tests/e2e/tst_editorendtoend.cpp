// The real zorvane: the popover's add button clicked, a name and a command typed into the editor with real
// key presses (xdotool, through XTest), saved with Ctrl+Return; the storage file on disk holds the new
// command and the popover comes back. Escape pressed to close an open drop-down list closes only the list.
#include "support/PopupWindows.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TestEditorEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void typedCommandIsSavedToTheStorageFile();
    void escapeClosesAnOpenListAndKeepsTheForm();

private:
    // Runs xdotool to its end; absent when it failed, else what it printed.
    std::optional<QByteArray> xdotool(const QStringList &arguments);
    // The visible top-level window of that exact title, or 0.
    QByteArray windowNamed(const QString &title);
    QJsonArray storedCommands() const;
    // Clicks the popover's add button and waits for the editor to have the keyboard.
    void openTheEditorFromThePopover();

    QString m_storage;
    RunningApp m_app;
};

void TestEditorEndToEnd::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is installed");

    m_storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(m_storage, R"([
  {"id": "6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B11", "name": "Existing", "command": "true",
   "targetTerminal": "background", "executionMode": "newTab", "keepCurrentDirectory": false,
   "requiresConfirmation": false, "subcommands": []}
])"));

    QVERIFY2(m_app.start(m_storage, "zorvane.shell.debug=true", {}, {"--uitest-open-popover"}),
             m_app.logTail().constData());
}

void TestEditorEndToEnd::cleanupTestCase() {
    m_app.stop();
}

std::optional<QByteArray> TestEditorEndToEnd::xdotool(const QStringList &arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("xdotool", arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QByteArray TestEditorEndToEnd::windowNamed(const QString &title) {
    const QByteArray windows = xdotool({"search", "--onlyvisible", "--name", ".*"}).value_or(QByteArray());
    for (const QByteArray &window : windows.split('\n')) {
        if (!window.isEmpty() && xdotool({"getwindowname", window}).value_or(QByteArray()).trimmed() == title)
            return window;
    }
    return {};
}

QJsonArray TestEditorEndToEnd::storedCommands() const {
    return QJsonDocument::fromJson(TestSupport::readFile(m_storage)).array();
}

void TestEditorEndToEnd::openTheEditorFromThePopover() {
    QTRY_VERIFY_WITH_TIMEOUT(m_app.log().contains("popover shown"), 15000);
    QByteArray popover;
    QTRY_VERIFY_WITH_TIMEOUT(!(popover = windowNamed("Zorvane")).isEmpty(), 10000);
    // The footer's add button sits at the popover's bottom left.
    QMap<QString, int> geometry;
    for (const QByteArray &line :
         xdotool({"getwindowgeometry", "--shell", popover}).value_or("").split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() == 2)
            geometry.insert(QString::fromLatin1(pair.at(0)), pair.at(1).toInt());
    }
    QVERIFY(geometry.value("HEIGHT") > 40);
    const int x = geometry.value("X") + 45;
    const int y = geometry.value("Y") + geometry.value("HEIGHT") - 18;
    QVERIFY(xdotool({"mousemove", QString::number(x), QString::number(y), "click", "1"}));

    // The editor comes up with the keyboard in its name field; without a window manager the test hands the
    // window the X input focus itself.
    QVERIFY(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "Command Editor", "windowfocus", "--sync"}));
}

void TestEditorEndToEnd::typedCommandIsSavedToTheStorageFile() {
    openTheEditorFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(xdotool({"type", "--delay", "30", "Deploy site"}));
    QVERIFY(xdotool({"key", "Tab"}));
    QVERIFY(xdotool({"type", "--delay", "30", "make build"}));
    // Return in the command field starts a second line instead of saving.
    QVERIFY(xdotool({"key", "Return"}));
    QVERIFY(xdotool({"type", "--delay", "30", "make deploy"}));
    QTest::qWait(200);
    QCOMPARE(storedCommands().size(), 1);

    const qsizetype logStart = m_app.log().size();
    QVERIFY(xdotool({"key", "ctrl+Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(storedCommands().size(), 2, 10000);
    const QJsonObject saved = storedCommands().at(1).toObject();
    QCOMPARE(saved.value("name").toString(), "Deploy site");
    QCOMPARE(saved.value("command").toString(), "make build\nmake deploy");
    // Saving closes the editor and shows the popover again.
    QTRY_VERIFY_WITH_TIMEOUT(m_app.log().indexOf("popover shown", logStart) >= 0, 10000);
}

void TestEditorEndToEnd::escapeClosesAnOpenListAndKeepsTheForm() {
    // The popover is back after the save of the test before.
    openTheEditorFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(xdotool({"type", "--delay", "30", "Kept"}));
    QVERIFY(xdotool({"key", "Tab"}));
    QVERIFY(xdotool({"type", "--delay", "30", "true"}));
    // From the command field past the directory and its choose button to the terminal picker.
    for (int i = 0; i < 3; ++i)
        QVERIFY(xdotool({"key", "Tab"}));
    const int before = shownPopupWindows();
    // Opened by Space and closed by Escape, again and again: each Escape closes the list alone.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(xdotool({"key", "space"}));
        QTRY_COMPARE_WITH_TIMEOUT(shownPopupWindows(), before + 1, 10000);
        QVERIFY(xdotool({"key", "Escape"}));
        QTRY_COMPARE_WITH_TIMEOUT(shownPopupWindows(), before, 10000);
        QVERIFY2(!windowNamed("Command Editor").isEmpty(), "the editor is still open");
    }
    // The form is still there: what was typed before is saved.
    QVERIFY(xdotool({"key", "ctrl+Return"}));
    QTRY_COMPARE_WITH_TIMEOUT(storedCommands().size(), 3, 10000);
    QCOMPARE(storedCommands().at(2).toObject().value("name").toString(), "Kept");
}

QTEST_GUILESS_MAIN(TestEditorEndToEnd)
#include "tst_editorendtoend.moc"
