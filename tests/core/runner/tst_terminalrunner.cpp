/*
 * Runs TerminalRunner against a fake workspace and fake permissions, with real /bin/sh processes
 * for the parts that launch something. One group of tests goes through executePreparedCommand,
 * which returns a future that awaitOutcome turns into a plain result; the other calls the static
 * process helpers directly and waits for them. The runner and its fakes are members shared by the
 * whole run, so a test that changes them has to put them back. Expected time-out texts come from a
 * small strings file written before the first test.
 */
#include "core/l10n/L10n.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/RunnerPermissions.h"
#include "core/runner/TerminalRunner.h"
#include "platform/Process.h"
#include "platform/ProcessInfo.h"
#include "support/FakeWorkspace.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace std::chrono_literals;
using Error = TerminalRunnerError;

namespace {

// Grants whatever is asked and counts the trust queries. The counter is mutable because the query
// is const, and atomic because the runner may ask from a thread of its pool while the test reads
// the count on the main thread.
class CountingPermissions final : public RunnerPermissions {
public:
    mutable std::atomic<int> trustQueries = 0;
    AutomationStatus automationPermission(TargetTerminal) const override {
        return AutomationStatus::permitted;
    }
    bool isAccessibilityTrusted() const override {
        ++trustQueries;
        return true;
    }
};

// Waits with the event loop running, so work queued to the main thread can still proceed; calling
// result() straight away would block it. After 30 seconds it gives an error outcome instead, so a
// stuck run fails the comparison and does not hang the program.
TerminalRunOutcome awaitOutcome(QFuture<TerminalRunOutcome> future) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30'000)) {
        qWarning("run did not finish");
        return std::unexpected(PlatformRunError{QStringLiteral("did not finish")});
    }
    return future.result();
}

TerminalRunOutcome failure(const Error &error) {
    return std::unexpected(TerminalRunFailure(error));
}

QStringList shell(const QString &script) {
    return {QStringLiteral("-c"), script};
}

} // namespace

class TestTerminalRunner : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_l10nRoot;
    FakeWorkspace m_workspace;
    CountingPermissions m_permissions;
    BackgroundJobRegistry m_registry;
    // Declared last because it receives pointers to the three members above. Members are built in
    // order of declaration and destroyed in reverse, so those objects exist for as long as the
    // runner does.
    TerminalRunner m_runner{nullptr, TerminalRunner::Services{&m_workspace, &m_permissions, &m_registry}};

private Q_SLOTS:
    // Activates a strings table with a single known entry, so the time-out tests can compare exact
    // text whatever wording the application ships. The file has to be written before the bundle is
    // activated from that folder.
    void initTestCase() {
        QVERIFY(TestSupport::writeFile(m_l10nRoot.filePath(QStringLiteral("en.lproj/Localizable.strings")),
                                       R"("error.terminal_timeout" = "no answer within %@ s";)"));
        L10n::BundleBox::activate(AppLanguage::en, m_l10nRoot.path(), {});
    }

    // The pool belongs to no single runner: a temporary one made without services returns the same
    // pointer as m_runner.
    void executionQueueIsSharedAndWide() {
        QThreadPool *queue = m_runner.executionQueue();
        QCOMPARE(queue->objectName(), QStringLiteral("com.zorvane.terminal-runner"));
        QVERIFY(queue->maxThreadCount() >= 64);
        QCOMPARE(TerminalRunner().executionQueue(), queue);
    }

    void entryChecks_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<TerminalRunOutcome>("expected");
        // Two errors could apply here, the empty line and the missing application. The row fixes
        // which comes first.
        QTest::newRow("empty line fails before the installed test")
            << QString() << TargetTerminal::iTerm2 << failure(Error::emptyCommand());
        QTest::newRow("empty line in the background")
            << QString() << TargetTerminal::background << failure(Error::emptyCommand());
        // A C string ends at the first NUL, so passed on as it is this line would run "echo
        // before" alone and report success, without its "exit 3".
        QTest::newRow("a line holding a NUL is refused, not run up to it")
            << QStringLiteral("echo before").append(QChar::Null).append(QStringLiteral("; exit 3"))
            << TargetTerminal::background << failure(Error::nulCharacter());
        // A blank is a valid line for the shell, which does nothing and exits with 0, so the
        // result has all its fields at their defaults.
        QTest::newRow("a line of one space is not empty")
            << QStringLiteral(" ") << TargetTerminal::background << TerminalRunOutcome(TerminalRunResult{});
        QTest::newRow("terminal that is not installed")
            << QStringLiteral("echo hi") << TargetTerminal::ghostty
            << failure(Error::terminalNotInstalled(TargetTerminal::ghostty));
    }

    void entryChecks() {
        QFETCH(QString, command);
        QFETCH(TargetTerminal, terminal);
        QFETCH(TerminalRunOutcome, expected);
        const auto outcome = awaitOutcome(m_runner.executePreparedCommand(
            command, terminal, ExecutionMode::newTab, std::nullopt, "job", false));
        QVERIFY(outcome == expected);
    }

    // Both streams end up in one text and the last line break is trimmed. The mode and the
    // optional fourth argument are set on purpose: they must leave no trace in a background
    // result, so every field but the output keeps its default.
    void backgroundBranchFillsOnlyItsOutput() {
        const auto outcome = awaitOutcome(m_runner.executePreparedCommand(
            QStringLiteral("echo hello; echo world >&2"), TargetTerminal::background,
            ExecutionMode::activeWindow, QStringLiteral("main:1"), QStringLiteral("job"), false));
        QVERIFY(outcome.has_value());
        TerminalRunResult expected;
        expected.backgroundOutput = QStringLiteral("hello\nworld");
        QCOMPARE(*outcome, expected);
    }

    // The exit status 2 and the trimmed output both reach the caller inside the error.
    void backgroundFailureComesBackUnchanged() {
        const auto outcome = awaitOutcome(m_runner.executePreparedCommand(
            QStringLiteral("echo oops; exit 2"), TargetTerminal::background, ExecutionMode::newTab,
            std::nullopt, QStringLiteral("job"), false));
        QVERIFY(outcome == failure(Error::backgroundCommandFailed(2, QStringLiteral("oops"))));
    }

    // Of the combinations listed, only a new tab in Terminal asks for accessibility trust, and it
    // asks once. The zero rows guard against a query where it isn't needed.
    void trustIsAskedOnlyForATerminalTab_data() {
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<int>("queries");
        QTest::newRow("Terminal, new tab") << TargetTerminal::terminalApp << ExecutionMode::newTab << 1;
        QTest::newRow("Terminal, new window") << TargetTerminal::terminalApp << ExecutionMode::newWindow << 0;
        QTest::newRow("Terminal, active window")
            << TargetTerminal::terminalApp << ExecutionMode::activeWindow << 0;
        QTest::newRow("iTerm2, new tab") << TargetTerminal::iTerm2 << ExecutionMode::newTab << 0;
    }

    void trustIsAskedOnlyForATerminalTab() {
        QFETCH(TargetTerminal, terminal);
        QFETCH(ExecutionMode, mode);
        QFETCH(int, queries);
        // Registers iTerm2 so that its row gets past the installed check. Otherwise the run would
        // end early and a count of zero would prove nothing.
        m_workspace.applications.insert(QStringLiteral("com.googlecode.iterm2"),
                                        QStringLiteral("/opt/iterm2"));
        // The counter is shared by all rows, so it starts again from zero for each.
        m_permissions.trustQueries = 0;
        awaitOutcome(m_runner.executePreparedCommand(QStringLiteral("ls"), terminal, mode, std::nullopt,
                                                     "job", false));
        // Cleared before the comparison, since a failing QCOMPARE leaves the method at once and
        // the entry would stay for later tests. The outcome of the run is ignored; just the count
        // matters.
        m_workspace.applications.clear();
        QCOMPARE(m_permissions.trustQueries.load(), queries);
    }

    void processOutcomes_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<ProcessOutcome>("expected");
        QTest::newRow("exit 0, trimmed output") << "printf '  hi \\n\\n'" << ProcessOutcome{0, "hi"};
        QTest::newRow("exit 3, silent") << "exit 3" << ProcessOutcome{3, ""};
        QTest::newRow("errors share the output")
            << "echo out; echo err >&2; exit 1" << ProcessOutcome{1, "out\nerr"};
        // The octal escapes print the bytes 0xFF 0xFE, which are not valid UTF-8. The output is
        // then empty text, not replacement characters, and the status stays 0.
        QTest::newRow("undecodable output counts as empty") << "printf '\\377\\376'" << ProcessOutcome{0, ""};
        // SIGTERM has number 15, and the status is that bare number, not the 128 + 15 = 143 a
        // shell would report. Status alone does not tell it from an exit with 15.
        QTest::newRow("ended by a signal reports its number") << "kill -TERM $$" << ProcessOutcome{15, ""};
    }

    void processOutcomes() {
        QFETCH(QString, script);
        QFETCH(ProcessOutcome, expected);
        const ProcessOutcome outcome = TerminalRunner::runProcess(QStringLiteral("/bin/sh"), shell(script));
        QCOMPARE(outcome.status, expected.status);
        QCOMPARE(outcome.output, expected.output);
    }

    // A program that can't be started is reported like a finished one, with status -1 and the
    // system's message for the path as its output. The checked variant wraps that same text in
    // launchFailed.
    void launchErrorIsAnOutcome() {
        const QString path = QStringLiteral("/nonexistent/launcher");
        const ProcessOutcome outcome = TerminalRunner::runProcess(path, {});
        QCOMPARE(outcome.status, -1);
        QCOMPARE(outcome.output, L10n::systemErrorAt(path, ENOENT));
        QVERIFY(TerminalRunner::runCheckedProcess(path, {}, TargetTerminal::kitty).error() ==
                Error::launchFailed(TargetTerminal::kitty, outcome.output));
    }

    void checkedProcess_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::optional<Error>>("expected");
        QTest::newRow("exit 0 with output succeeds") << "echo fine" << std::optional<Error>();
        // With no output to quote, the error text falls back to the exit status, here "exit 3";
        // the next row shows trimmed output taking its place.
        QTest::newRow("exit 3 without output")
            << "exit 3" << std::optional(Error::launchFailed(TargetTerminal::wezterm, "exit 3"));
        QTest::newRow("failure with output names the output")
            << "echo '  no such pane '; exit 1"
            << std::optional(Error::launchFailed(TargetTerminal::wezterm, "no such pane"));
    }

    void checkedProcess() {
        QFETCH(QString, script);
        QFETCH(std::optional<Error>, expected);
        const auto result = TerminalRunner::runCheckedProcess(QStringLiteral("/bin/sh"), shell(script),
                                                              TargetTerminal::wezterm);
        // Comes first because error() may be called only on a result without a value. A mismatch
        // returns here, so the call below is reached just when there is an error to read.
        QCOMPARE(result.has_value(), !expected.has_value());
        if (expected) {
            QVERIFY(result.error() == *expected);
        }
    }

    void hangingLauncherTimesOut() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        // The script writes its process id to a file, and exec then replaces the shell with sleep
        // under that same id. The id in the file is thus the process that hangs, not a shell with
        // a separate child.
        const ProcessOutcome outcome = TerminalRunner::runProcess(
            QStringLiteral("/bin/sh"),
            shell(QStringLiteral("echo $$ > '%1'; echo waiting; exec sleep 30").arg(pidFile)), 1s);
        // The limit of one second gives the same status as a failed launch. The "waiting" already
        // printed is dropped in favor of the time-out text.
        QCOMPARE(outcome.status, -1);
        QCOMPARE(outcome.output, QStringLiteral("no answer within 1 s"));
        // It was asked to end; nothing waited for it, but it is gone soon after.
        const pid_t pid = TestSupport::readFile(pidFile).trimmed().toInt();
        QVERIFY(pid > 0);
        // Checked repeatedly for a few seconds, as the process may still be ending when runProcess
        // returns.
        QTRY_VERIFY(!ProcessInfo::isAlive(pid));
        QVERIFY(TerminalRunner::runCheckedProcess(QStringLiteral("/bin/sh"),
                                                  shell(QStringLiteral("exec sleep 30")),
                                                  TargetTerminal::tmux, 1s)
                    .error() ==
                Error::launchFailed(TargetTerminal::tmux, QStringLiteral("no answer within 1 s")));
        QCOMPARE(TerminalRunner::timeoutText(TerminalRunner::defaultProcessTimeLimit),
                 QStringLiteral("no answer within 20 s"));
    }

    // tr turns four million zero bytes into x, and the two echo calls end that line and add
    // "done". Finding "xx\ndone" at the end shows that the output was read to its last line, with
    // just the final line break trimmed.
    void chattyLauncherIsNotATimeOut() {
        // Megabytes before exiting: read only after the exit, the pipe would fill and the launcher stall.
        const ProcessOutcome outcome = TerminalRunner::runProcess(
            QStringLiteral("/bin/sh"),
            shell(QStringLiteral("head -c 4000000 /dev/zero | tr '\\000' x; echo; echo done")), 10s);
        QCOMPARE(outcome.status, 0);
        QVERIFY(outcome.output.endsWith(QStringLiteral("xx\ndone")));
    }
};

QTEST_GUILESS_MAIN(TestTerminalRunner)
#include "tst_terminalrunner.moc"
