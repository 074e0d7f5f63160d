/*
 * Runs the tmux side of TerminalRunner, first through its pure helpers for argument lists, script
 * quoting and session names, then against a live tmux server. The live cases send a command that
 * writes a file, poll until the pane's shell has written it, and then ask tmux which windows,
 * panes or sessions exist. They also look for launch scripts left in the runtime folder. The
 * environment variables set before each case carry the state: they decide which server both the
 * runner and the test's own tmux calls reach, and where scripts land, so they must be in place
 * before the first call.
 */
#include "core/runner/TerminalRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using Error = TerminalRunnerError;

namespace {

// Used for the test's own queries and given to the runner as its single candidate, so both sides
// talk through the same binary.
const QString tmuxPath = QStringLiteral("/usr/bin/tmux");
// How long a window's shell may take to start and run its line on a busy machine.
constexpr int shellPatience = 30'000;

// Finds its server through TMUX_TMPDIR in the environment, so it sees whatever the runner under
// test has just done.
ProcessOutcome tmux(const QStringList &arguments) {
    return TerminalRunner::runProcess(tmuxPath, arguments);
}

// Process output arrives without a final newline, so n lines hold n - 1 newlines: "0\n1" gives 1 +
// 1 = 2. Empty output needs its own branch, or it would count as one line.
int lineCount(const QString &text) {
    return text.isEmpty() ? 0 : int(text.count(u'\n')) + 1;
}

TerminalRunOutcome failure(const Error &error) {
    return std::unexpected(TerminalRunFailure(error));
}

// The result of a run that had to start its own session. A run that reached an existing session
// yields a default TerminalRunResult instead.
TerminalRunResult detached(const QString &session) {
    TerminalRunResult result;
    result.tmuxDetachedSession = session;
    return result;
}

} // namespace

// tmux runs against a real tmux server. The harness gives every test its own TMUX_TMPDIR; each case takes a
// fresh folder inside it, so the server that the runs reach (tmux's default socket there) is its own and a
// server still shutting down after the previous case is never met.
class TestTmuxRuns : public QObject {
    Q_OBJECT

private:
    // The shell of the server's panes, and the login shell every launch script ends in.
    TestSupport::ScopedEnv m_shell{"SHELL", "/bin/sh"};
    // Holds the command's output file and the launch scripts of one case. Replacing it deletes the
    // previous case's folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<TestSupport::ScopedEnv> m_runtimeDir;
    std::unique_ptr<TestSupport::ScopedEnv> m_tmuxDir;
    // Read at construction, before init() overrides the variable. Reading it later would nest each
    // case's folder in the previous one and lengthen the socket path.
    const QString m_harnessTmuxDir = qEnvironmentVariable("TMUX_TMPDIR");
    // Counts data rows as well as plain test functions, because Qt Test calls init() before each
    // row.
    int m_case = 0;
    TerminalRunner::Services m_services;

    QString output() const { return m_temporary->filePath(QStringLiteral("out")); }
    // The quotes keep a folder name with spaces in one piece. The pane's shell leaves "ran\n" in
    // the file.
    QString command() const { return QStringLiteral("echo ran > '%1'").arg(output()); }
    // The trailing * in the pattern also catches names that continue after .sh, so a partly
    // written variant would be noticed too.
    QStringList launchScripts() const {
        return QDir(m_temporary->path()).entryList({QStringLiteral("zorvane-*.sh*")}, QDir::Files);
    }

    // Creates session "dev" with one window holding one pane, which the later counts start from.
    // It is detached because the test has no terminal to attach, and the size is given because no
    // client supplies one.
    void startServer() {
        const ProcessOutcome started = tmux({"new-session", "-d", "-s", "dev", "-x", "120", "-y", "40"});
        QVERIFY2(started.status == 0, qPrintable(started.output));
    }

    // Returns once tmux has answered, not once the command has run, which is why callers poll for
    // the output file.
    TerminalRunOutcome run(ExecutionMode mode, const std::optional<QString> &target) {
        return TerminalRunner::runTmux(m_services, command(), mode, target, false);
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the other test functions. An empty TMUX_TMPDIR would put
    // the case folders directly under the root.
    void initTestCase() {
        QVERIFY2(QFileInfo(tmuxPath).isExecutable(), "tmux is needed");
        QVERIFY(!m_harnessTmuxDir.isEmpty());
    }

    void init() {
        // Short names: the socket's path must fit in a socket address.
        const QString tmuxDir = m_harnessTmuxDir + QStringLiteral("/%1").arg(++m_case);
        QVERIFY(QDir().mkpath(tmuxDir));
        // The old guard has to go first. Plain assignment would build the new guard and only then
        // destroy the old one, whose restore would overwrite the fresh value.
        m_tmuxDir.reset();
        m_tmuxDir = std::make_unique<TestSupport::ScopedEnv>("TMUX_TMPDIR", tmuxDir.toUtf8());
        m_runtimeDir.reset();
        m_temporary = std::make_unique<QTemporaryDir>();
        // The runner writes its scripts to this folder, which is what lets launchScripts() see
        // them.
        m_runtimeDir =
            std::make_unique<TestSupport::ScopedEnv>("XDG_RUNTIME_DIR", m_temporary->path().toUtf8());
        // Undoes changes a case made to the services, such as the candidate path replaced in
        // withoutTmuxNothingIsWritten().
        m_services = {};
        m_services.tmuxCandidatePaths = QStringList{tmuxPath};
    }

    // The status is ignored, since some cases never have a server. The case's TMUX_TMPDIR is still
    // set here, so only its own server is stopped.
    void cleanup() { tmux({"kill-server"}); }

    // Each expected value is a list of tmux calls, and each call a list of arguments without the
    // program name.
    void argumentLists_data() {
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<QList<QStringList>>("expected");
        const QString script = QStringLiteral("/bin/zsh -l '/run/zorvane-1.sh'");
        const QString line = QStringLiteral("make test");
        using Target = std::optional<QString>;
        // The colon after "dev" marks it as a session and leaves the window open, so tmux picks a
        // free index.
        QTest::newRow("new window in a session") << ExecutionMode::newTab << Target("dev")
                                                 << QList<QStringList>{{"new-window", "-t", "dev:", script}};
        // With a window named, -a inserts after it; without -a tmux would try to use index 3
        // itself, which is taken.
        QTest::newRow("new window after a window")
            << ExecutionMode::newTab << Target("dev:3")
            << QList<QStringList>{{"new-window", "-a", "-t", "dev:3", script}};
        QTest::newRow("new window without target")
            << ExecutionMode::newTab << Target() << QList<QStringList>{{"new-window", script}};
        // In tmux the newWindow mode means a split pane, while newTab means a tmux window.
        QTest::newRow("pane split from a target")
            << ExecutionMode::newWindow << Target("dev:1.0")
            << QList<QStringList>{{"split-window", "-t", "dev:1.0", script}};
        QTest::newRow("pane split without target")
            << ExecutionMode::newWindow << Target() << QList<QStringList>{{"split-window", script}};
        // Two calls are needed. With -l the line is typed literally, so a word in it that is also
        // a key name stays text; for the same reason Enter cannot share that call, or its letters
        // would be typed.
        QTest::newRow("keys typed into a target pane")
            << ExecutionMode::activeWindow << Target("dev:1.2")
            << QList<QStringList>{{"send-keys", "-t", "dev:1.2", "-l", line},
                                  {"send-keys", "-t", "dev:1.2", "Enter"}};
        QTest::newRow("keys typed into the current pane")
            << ExecutionMode::activeWindow << Target()
            << QList<QStringList>{{"send-keys", "-l", line}, {"send-keys", "Enter"}};
    }

    void argumentLists() {
        QFETCH(ExecutionMode, mode);
        QFETCH(std::optional<QString>, target);
        QFETCH(QList<QStringList>, expected);
        QCOMPARE(TerminalRunner::tmuxArguments(mode, target, QStringLiteral("/run/zorvane-1.sh"),
                                               QStringLiteral("make test"), false),
                 expected);
    }

    void scriptCommand_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("loadShellProfile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("login shell") << "/run/user/1000/zorvane-1.sh" << false
                                     << "/bin/zsh -l '/run/user/1000/zorvane-1.sh'";
        // Loading the profile adds -i, which makes the login shell interactive as well.
        QTest::newRow("with the shell profile")
            << "/tmp/a b/zorvane-1.sh" << true << "/bin/zsh -l -i '/tmp/a b/zorvane-1.sh'";
        QTest::newRow("dollar signs and double quotes stay literal in single quotes")
            << "/tmp/$x\"y/zorvane-1.sh" << false << "/bin/zsh -l '/tmp/$x\"y/zorvane-1.sh'";
        // The quote is closed, an escaped quote added, and the quoting reopened: it's becomes
        // it'\''s, which the shell joins back into one word.
        QTest::newRow("a single quote cannot end the quoted path")
            << "/tmp/it's/zorvane-1.sh" << false << "/bin/zsh -l '/tmp/it'\\''s/zorvane-1.sh'";
    }

    void scriptCommand() {
        QFETCH(QString, path);
        QFETCH(bool, loadShellProfile);
        QFETCH(QString, expected);
        QCOMPARE(TerminalRunner::tmuxScriptCommand(path, loadShellProfile), expected);
    }

    // The name is the first non-empty piece between colons: "work:2.1" gives "work" and ":1" gives
    // "1". With no such piece, or no target, it falls back to "zorvane".
    void sessionNames_data() {
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("session of a pane target") << std::optional<QString>("work:2.1") << "work";
        QTest::newRow("plain session") << std::optional<QString>("dev") << "dev";
        QTest::newRow("empty piece before the colon is dropped") << std::optional<QString>(":1") << "1";
        QTest::newRow("nothing but colons") << std::optional<QString>("::") << "zorvane";
        QTest::newRow("no target") << std::optional<QString>() << "zorvane";
    }

    void sessionNames() {
        QFETCH(std::optional<QString>, target);
        QFETCH(QString, expected);
        QCOMPARE(TerminalRunner::tmuxSessionName(target), expected);
    }

    void newWindowRunsTheCommand() {
        startServer();
        QVERIFY(run(ExecutionMode::newTab, QStringLiteral("dev")) == TerminalRunOutcome(TerminalRunResult{}));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        // The window from startServer() plus the new one, which stays open because its script ends
        // in a login shell.
        QCOMPARE(lineCount(tmux({"list-windows", "-t", "dev", "-F", "#{window_index}"}).output), 2);
        // The script is removed after the launch, possibly later than the output appears, so this
        // is polled too.
        QTRY_VERIFY_WITH_TIMEOUT(launchScripts().isEmpty(), shellPatience);
    }

    void newWindowAfterATargetWindow() {
        startServer();
        QVERIFY(run(ExecutionMode::newTab, QStringLiteral("dev:0")) ==
                TerminalRunOutcome(TerminalRunResult{}));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        // Shows the position as well as the count: the new window sits right after window 0.
        QCOMPARE(tmux({"list-windows", "-t", "dev", "-F", "#{window_index}"}).output, QStringLiteral("0\n1"));
    }

    void splitPaneRunsTheCommand() {
        startServer();
        QVERIFY(run(ExecutionMode::newWindow, QStringLiteral("dev:0")) ==
                TerminalRunOutcome(TerminalRunResult{}));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        QCOMPARE(lineCount(tmux({"list-panes", "-t", "dev:0", "-F", "#{pane_index}"}).output), 2);
        QTRY_VERIFY_WITH_TIMEOUT(launchScripts().isEmpty(), shellPatience);
    }

    void keysTypedIntoTheActivePane_data() {
        QTest::addColumn<std::optional<QString>>("target");
        QTest::newRow("target session") << std::optional<QString>("dev");
        // Without -t tmux chooses the pane itself, and "dev" holds the only one.
        QTest::newRow("current pane") << std::optional<QString>();
    }

    void keysTypedIntoTheActivePane() {
        QFETCH(std::optional<QString>, target);
        startServer();
        QVERIFY(run(ExecutionMode::activeWindow, target) == TerminalRunOutcome(TerminalRunResult{}));
        // Typed, not launched: no script is written.
        QVERIFY(launchScripts().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        // Typing must reuse the existing window, not open another.
        QCOMPARE(lineCount(tmux({"list-windows", "-t", "dev", "-F", "#{window_index}"}).output), 1);
    }

    // tmux reads a semicolon at the end of an argument as its own command separator, so such a
    // line loses it unless the runner escapes it.
    void linesAreTypedExactlyWhateverTheyEndWith_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("expected");
        // If the last semicolon went missing, find would reject its unterminated -exec and copy
        // nothing.
        QTest::newRow("find with an escaped ;")
            << "find 'DIR' -name seed -exec cp {} 'OUT' \\;" << QByteArray("seed\n");
        QTest::newRow("a plain ; at the end") << "echo ran > 'OUT';" << QByteArray("ran\n");
        // printf repeats its format for each argument, so "ran" and ";" land on separate lines and
        // the file itself proves the semicolon arrived.
        QTest::newRow("an escaped ; as the last word")
            << "printf '%s\\n' ran > 'OUT' \\;" << QByteArray("ran\n;\n");
    }

    void linesAreTypedExactlyWhateverTheyEndWith() {
        QFETCH(QString, line);
        QFETCH(QByteArray, expected);
        startServer();
        QVERIFY(TestSupport::writeFile(m_temporary->filePath(QStringLiteral("found/seed")), "seed\n"));
        const QString typed =
            QString(line)
                .replace(QStringLiteral("DIR"), m_temporary->filePath(QStringLiteral("found")))
                .replace(QStringLiteral("OUT"), output());
        // Calls the runner directly because run() can only send command().
        QVERIFY(TerminalRunner::runTmux(m_services, typed, ExecutionMode::activeWindow, QStringLiteral("dev"),
                                        false) == TerminalRunOutcome(TerminalRunResult{}));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), expected, shellPatience);
    }

    void noServerStartsADetachedSession_data() {
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<std::optional<QString>>("target");
        QTest::addColumn<QString>("session");
        QTest::newRow("new window for a target")
            << ExecutionMode::newTab << std::optional<QString>("dev:2") << "dev";
        QTest::newRow("new window without target")
            << ExecutionMode::newTab << std::optional<QString>() << "zorvane";
        QTest::newRow("split pane for a target")
            << ExecutionMode::newWindow << std::optional<QString>("work:1.0") << "work";
    }

    void noServerStartsADetachedSession() {
        QFETCH(ExecutionMode, mode);
        QFETCH(std::optional<QString>, target);
        QFETCH(QString, session);
        // Confirms the precondition: a nonzero status means no server answers yet.
        QVERIFY(tmux({"list-sessions"}).status != 0);
        QVERIFY(run(mode, target) == TerminalRunOutcome(detached(session)));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        // An exact match also rules out a second session.
        QCOMPARE(tmux({"list-sessions", "-F", "#{session_name}"}).output, session);
        QTRY_VERIFY_WITH_TIMEOUT(launchScripts().isEmpty(), shellPatience);
    }

    void missingSessionStartsIt() {
        startServer();
        QVERIFY(run(ExecutionMode::newTab, QStringLiteral("build")) == TerminalRunOutcome(detached("build")));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
        // tmux lists sessions by name, so "build" comes before "dev" although it was started
        // later.
        QCOMPARE(tmux({"list-sessions", "-F", "#{session_name}"}).output, QStringLiteral("build\ndev"));
    }

    // The session exists but its window does not. That must be reported as an error, not answered
    // with a detached session as for a missing session.
    void otherFailureDeletesTheScript() {
        startServer();
        const auto outcome = run(ExecutionMode::newTab, QStringLiteral("dev:nosuch"));
        QVERIFY(!outcome.has_value());
        const auto *failed = std::get<Error>(outcome.error()).as<Error::LaunchFailed>();
        QVERIFY(failed != nullptr);
        QCOMPARE(failed->terminal, TargetTerminal::tmux);
        QCOMPARE(failed->message, QStringLiteral("can't find window: nosuch"));
        QVERIFY(launchScripts().isEmpty());
        QCOMPARE(lineCount(tmux({"list-sessions", "-F", "#{session_name}"}).output), 1);
    }

    void typingFailsWithoutStartingASession_data() {
        QTest::addColumn<bool>("serverRuns");
        QTest::addColumn<QString>("expectedMessage");
        QTest::newRow("unknown session") << true << "can't find pane: nosuch";
        // Only the start is compared, because the message goes on with the socket's path.
        QTest::newRow("no server") << false << "error connecting to";
    }

    void typingFailsWithoutStartingASession() {
        QFETCH(bool, serverRuns);
        QFETCH(QString, expectedMessage);
        if (serverRuns) {
            startServer();
        }
        const auto outcome = run(ExecutionMode::activeWindow, QStringLiteral("nosuch"));
        QVERIFY(!outcome.has_value());
        const auto *failed = std::get<Error>(outcome.error()).as<Error::LaunchFailed>();
        QVERIFY(failed != nullptr);
        QVERIFY2(failed->message.startsWith(expectedMessage), qPrintable(failed->message));
        QCOMPARE(tmux({"has-session", "-t", "nosuch"}).status, 1);
        const ProcessOutcome sessions = tmux({"list-sessions", "-F", "#{session_name}"});
        // When listing fails, the output is an error text rather than names, so it is replaced by
        // an empty string before comparing.
        QCOMPARE(sessions.status == 0 ? sessions.output : QString(),
                 serverRuns ? QStringLiteral("dev") : QString());
        QVERIFY(launchScripts().isEmpty());
    }

    void detachedSessionThatFailsDeletesTheScript() {
        // A folder where the server's socket belongs: no server answers there, and none can be started.
        const QString sockets = qEnvironmentVariable("TMUX_TMPDIR");
        // tmux keeps its default socket at tmux-<user id>/default below TMUX_TMPDIR.
        const QString socketDir = sockets + QStringLiteral("/tmux-%1").arg(::getuid());
        QVERIFY(QDir().mkpath(socketDir + QStringLiteral("/default")));
        // tmux refuses a socket folder that others can access, which would produce a different
        // error from the one expected below.
        QVERIFY(QFile::setPermissions(socketDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto outcome = run(ExecutionMode::newTab, QStringLiteral("dev"));
        QVERIFY(outcome ==
                failure(Error::launchFailed(
                    TargetTerminal::tmux,
                    QStringLiteral("error connecting to %1/default (Is a directory)").arg(socketDir))));
        QVERIFY(launchScripts().isEmpty());
    }

    void withoutTmuxNothingIsWritten() {
        // Points into the fresh temporary folder, where no such file exists.
        m_services.tmuxCandidatePaths = QStringList{m_temporary->filePath(QStringLiteral("tmux"))};
        QVERIFY(run(ExecutionMode::newTab, QStringLiteral("dev")) ==
                failure(Error::terminalNotInstalled(TargetTerminal::tmux)));
        QVERIFY(launchScripts().isEmpty());
    }

    void unwritableScriptIsAPlatformError() {
        startServer();
        // Overrides the value from init() until this function ends. The folder is never created,
        // so writing the script fails.
        TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR",
                                       m_temporary->filePath(QStringLiteral("missing")).toUtf8());
        const auto outcome = run(ExecutionMode::newWindow, QStringLiteral("dev"));
        QVERIFY(!outcome.has_value());
        QVERIFY(std::holds_alternative<PlatformRunError>(outcome.error()));
        // The pane count is unchanged: the script is written before tmux is asked to split.
        QCOMPARE(lineCount(tmux({"list-panes", "-t", "dev:0", "-F", "#{pane_index}"}).output), 1);
    }

    void entryDispatchesToTmux() {
        startServer();
        const TerminalRunner runner(nullptr, m_services);
        auto future = runner.executePreparedCommand(command(), TargetTerminal::tmux, ExecutionMode::newTab,
                                                    QStringLiteral("dev"), QStringLiteral("job"), false);
        // Keeps the event loop turning while waiting, so work the runner delivers through it can
        // finish. Asking for the result straight away would block this thread.
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
        QVERIFY(future.result() == TerminalRunOutcome(TerminalRunResult{}));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), shellPatience);
    }
};

// Needs no display, since it creates a QCoreApplication. The moc include after it is required
// because a Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTmuxRuns)
#include "tst_tmuxruns.moc"
