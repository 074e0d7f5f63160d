/*
 * Builds AppleScript texts with TerminalRunner, runs them through the built helper program, and
 * checks that a terminal launch happens or that the exact error comes back. A fake emulator stands
 * in for the terminal and leaves its arguments and the launch script's mode in its own folder, so
 * the folder holding the records tells which emulator was chosen. Before each test, init() gives a
 * new runtime directory, a PATH with only one fake on it and no TERMINAL; tests that need another
 * lookup change these afterwards. The launched command runs for real and writes to a file in that
 * runtime directory.
 */
#include "core/runner/TerminalRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Error = TerminalRunnerError;

namespace {

// The desktop's terminal emulator: keeps its arguments and the launch script's permissions, then runs what
// follows -e as the real one would in its new window.
const QByteArray fakeTerminal = R"(#!/bin/sh
export PATH=/usr/bin:/bin
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/terminal.args"
stat -c %a "$4" > "$dir/script.mode"
shift
exec "$@"
)";

CommandItem terminalItem(ExecutionMode mode) {
    CommandItem item;
    item.targetTerminal = TargetTerminal::terminalApp;
    item.executionMode = mode;
    return item;
}

} // namespace

// The stand-in for the system's script runner, run for real: it opens the desktop's terminal emulator (a
// fake one, first and alone on PATH) for the Terminal scripts that the runner builds, and fails like the
// real script runner for anything else.
class TestScriptRunner : public QObject {
    Q_OBJECT

private:
    // Folders that serve as PATH entries: m_bin gets x-terminal-emulator, m_otherBin gets myterm,
    // and m_emptyBin stays empty so that a search through it finds nothing.
    QTemporaryDir m_bin;
    QTemporaryDir m_otherBin;
    QTemporaryDir m_emptyBin;
    // Replaced before each test. It serves as XDG_RUNTIME_DIR, so launch scripts and the command's
    // output both land here and nothing carries over from an earlier test.
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<TestSupport::ScopedEnv> m_runtimeDir;
    // The login shell that ends every launch script; here it ends at once.
    TestSupport::ScopedEnv m_shell{"SHELL", "/bin/true"};
    // The values given here last only until the first init(), which puts its own PATH in place and
    // removes TERMINAL.
    TestSupport::ScopedEnv m_path{"PATH", QByteArray()};
    TestSupport::ScopedEnv m_terminal{"TERMINAL", QByteArray()};
    TerminalRunner::Services m_services;

    QString output() const { return m_temporary->filePath(QStringLiteral("out")); }
    // The trailing star also catches names that continue after ".sh", so a leftover under such a
    // name counts too. The output file "out" does not match.
    QStringList launchScripts() const {
        return QDir(m_temporary->path()).entryList({QStringLiteral("zorvane-*.sh*")}, QDir::Files);
    }

    // Checks a launch by the emulator in `folder`. The output is awaited first: the fake writes
    // both of its records before it hands over to the shell, so they are complete once the command
    // has printed. A failed check returns from this function only, so callers make it their last
    // step.
    void expectLaunchedIn(const QString &folder, const QByteArray &expectedOutput) {
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), expectedOutput, 30'000);
        const QStringList arguments = TestSupport::readLines(folder + QStringLiteral("/terminal.args"));
        QCOMPARE(arguments.size(), 4);
        QCOMPARE(arguments.mid(0, 3), (QStringList{"-e", "/bin/zsh", "-l"}));
        // The directory is escaped so that its characters match literally; the name must then be
        // 36 uppercase hex digits or hyphens between "zorvane-" and ".sh".
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/zorvane-[0-9A-F-]{36}\\.sh$")
                                        .arg(QRegularExpression::escape(m_temporary->path())))
                     .match(arguments.at(3))
                     .hasMatch(),
                 qPrintable(arguments.at(3)));
        // Read from the fake's record, since the script itself may be gone by now. Mode 700 keeps
        // the script to its owner.
        QCOMPARE(TestSupport::readFile(folder + QStringLiteral("/script.mode")), QByteArray("700\n"));
        // The script deleted itself when it ran.
        QTRY_VERIFY_WITH_TIMEOUT(launchScripts().isEmpty(), 30'000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(TestSupport::writeExecutable(m_bin.filePath(QStringLiteral("x-terminal-emulator")),
                                             fakeTerminal));
        QVERIFY(TestSupport::writeExecutable(m_otherBin.filePath(QStringLiteral("myterm")), fakeTerminal));
        m_services.helperDirectory = TestSupport::binaryDir();
    }

    void init() {
        // Destroyed before its successor is made: a plain assignment would construct the new guard
        // first and run the old one's destructor after it, while the new value is already in use.
        m_runtimeDir.reset();
        m_temporary = std::make_unique<QTemporaryDir>();
        m_runtimeDir =
            std::make_unique<TestSupport::ScopedEnv>("XDG_RUNTIME_DIR", m_temporary->path().toUtf8());
        qputenv("PATH", m_bin.path().toUtf8());
        qunsetenv("TERMINAL");
        // The fakes' folders outlive a single test, so old records must go: they could pass for a
        // new launch or break the checks that nothing was launched.
        for (const QTemporaryDir *dir : {&m_bin, &m_otherBin}) {
            QFile::remove(dir->filePath(QStringLiteral("terminal.args")));
            QFile::remove(dir->filePath(QStringLiteral("script.mode")));
        }
    }

    void terminalScriptsOpenAWindow_data() {
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("new window") << ExecutionMode::newWindow << false;
        QTest::newRow("active window") << ExecutionMode::activeWindow << false;
        QTest::newRow("new tab") << ExecutionMode::newTab << true;
    }

    // The shell should receive printf '%s\n' "a \"b\"" 'c\d' > 'out', then echo second >> 'out',
    // with the full path for out. printf repeats its format for each argument, giving the lines a
    // "b" and c\d. Had the carriage return reached the shell, it would have become part of the
    // first file name, and out would hold only "second".
    void terminalScriptsOpenAWindow() {
        QFETCH(ExecutionMode, mode);
        QFETCH(bool, trusted);
        // Quotes, a backslash and two lines survive the trip through the script text.
        const QString command =
            QStringLiteral("printf '%s\\n' \"a \\\"b\\\"\" 'c\\d' > '%1'\r\necho second >> '%1'")
                .arg(output());
        const QString script = TerminalRunner::appleScriptText(terminalItem(mode), command, trusted);
        QVERIFY(TerminalRunner::runAppleScript(m_services, script, TargetTerminal::terminalApp).has_value());
        expectLaunchedIn(m_bin.path(), "a \"b\"\nc\\d\nsecond\n");
    }

    void runFromTheEntry() {
        const TerminalRunner runner(nullptr, m_services);
        auto future = runner.executePreparedCommand(QStringLiteral("echo ran > '%1'").arg(output()),
                                                    TargetTerminal::terminalApp, ExecutionMode::newTab,
                                                    std::nullopt, QStringLiteral("job"), false);
        // Waiting this way keeps the event loop turning and bounds the wait; result() on an
        // unfinished future would block without a limit.
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
        // Linux lets the new-tab text run; having no window with tabs, it opens a window itself.
        QVERIFY(future.result() == TerminalRunOutcome(TerminalRunResult{}));
        expectLaunchedIn(m_bin.path(), "ran\n");
    }

    void terminalVariableNamesTheEmulator_data() {
        QTest::addColumn<bool>("byPath");
        QTest::newRow("by name, found on PATH") << false;
        QTest::newRow("by path") << true;
    }

    void terminalVariableNamesTheEmulator() {
        QFETCH(bool, byPath);
        // m_bin is left out, so x-terminal-emulator cannot be found and only TERMINAL leads to a
        // fake. The empty folder comes first, so the search by name has to go on to the second
        // entry.
        qputenv("PATH", (m_emptyBin.path() + u':' + m_otherBin.path()).toUtf8());
        qputenv("TERMINAL",
                byPath ? m_otherBin.filePath(QStringLiteral("myterm")).toUtf8() : QByteArray("myterm"));
        const QString script = TerminalRunner::appleScriptText(
            terminalItem(ExecutionMode::newWindow), QStringLiteral("echo ran > '%1'").arg(output()), false);
        QVERIFY(TerminalRunner::runAppleScript(m_services, script, TargetTerminal::terminalApp).has_value());
        expectLaunchedIn(m_otherBin.path(), "ran\n");
    }

    void otherScriptsFail_data() {
        QTest::addColumn<QString>("script");
        // The rows wrap their numbers in qint64 because a value's type must match its column's
        // exactly; a plain int would stop the test.
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        const QString window = TerminalRunner::appleScriptText(terminalItem(ExecutionMode::newWindow),
                                                               QStringLiteral("ls"), false);
        CommandItem iTerm;
        iTerm.targetTerminal = TargetTerminal::iTerm2;
        iTerm.executionMode = ExecutionMode::newWindow;
        QTest::newRow("iTerm2 is not available")
            << TerminalRunner::appleScriptText(iTerm, QStringLiteral("ls"), false) << qint64(-10814)
            << "zorvane-script-runner: execution error: application id \"com.googlecode.iterm2\" is not "
               "available "
               "on this system. (-10814)";
        // If the id were filled in first and the number by a later arg() call, the %1 inside the
        // id would be replaced as well and the message would name x.-10814.
        QTest::newRow("an application id that looks like a placeholder keeps the error number")
            << "tell application id \"x.%1\"\n    activate\nend tell" << qint64(-10814)
            << "zorvane-script-runner: execution error: application id \"x.%1\" is not available on this "
               "system. (-10814)";
        QTest::newRow("another script")
            << "display dialog \"hi\"" << qint64(-2740)
            << "zorvane-script-runner: syntax error: only the Terminal scripts of "
               "Zorvane can be run here. (-2740)";
        QTest::newRow("a Terminal script that is not quite ours")
            << window + u'\n' << qint64(-2740)
            << "zorvane-script-runner: syntax error: only the "
               "Terminal scripts of Zorvane can be run here. "
               "(-2740)";
        // Removes the closing quote together with the line break and "activate" after it, so the
        // string runs on. The copy is needed because remove() edits in place.
        QTest::newRow("an unfinished string")
            << QString(window).remove(QStringLiteral("\"\n    activate")) << qint64(-2740)
            << "zorvane-script-runner: syntax error: only the Terminal scripts of "
               "Zorvane can be run here. (-2740)";
    }

    void otherScriptsFail() {
        QFETCH(QString, script);
        QFETCH(qint64, code);
        QFETCH(QString, message);
        // The target is the same for each row, the iTerm2 text included, so the differing errors
        // come from the script text alone.
        const auto ran = TerminalRunner::runAppleScript(m_services, script, TargetTerminal::terminalApp);
        QVERIFY(!ran.has_value());
        QVERIFY2(ran.error() == Error::appleScriptExecutionFailed(code, message),
                 qPrintable(ran.error().errorDescription()));
        // An emulator was on PATH and could have been started, so the absence of its record shows
        // that the text was refused before any launch.
        QVERIFY(!QFileInfo::exists(m_bin.filePath(QStringLiteral("terminal.args"))));
        QVERIFY(launchScripts().isEmpty());
    }

    // The script is one that would run elsewhere, and init() has removed TERMINAL, so only the
    // emulator lookup can fail. This message ends without a number in parentheses, and the
    // expected error carries no code.
    void noTerminalEmulatorIsSaidPlainly() {
        qputenv("PATH", m_emptyBin.path().toUtf8());
        const QString script = TerminalRunner::appleScriptText(terminalItem(ExecutionMode::newWindow),
                                                               QStringLiteral("ls"), false);
        const auto ran = TerminalRunner::runAppleScript(m_services, script, TargetTerminal::terminalApp);
        QVERIFY(!ran.has_value());
        QVERIFY(ran.error() ==
                Error::appleScriptExecutionFailed(
                    std::nullopt,
                    QStringLiteral("zorvane-script-runner: no terminal emulator found: install one that "
                                   "provides x-terminal-emulator, or name one in the TERMINAL "
                                   "environment variable.")));
        QVERIFY(launchScripts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
