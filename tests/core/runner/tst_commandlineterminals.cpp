/*
 * Checks how a command line reaches Ghostty, kitty and WezTerm: it is written to a launch script,
 * and an opener or the terminal's own program is called with that script's path. Shell scripts
 * stand in for the terminals and the opener; they save their arguments to files, which the tests
 * read back and compare. init() gives each test a new runtime folder and a clean helper folder, so
 * scripts and opener calls found there belong to the current test. services() picks either the
 * fake opener, which records and replies without starting a terminal, or the real one, which
 * starts the fake terminals. The folder of fake terminals and the workspace are shared by all
 * tests, so changes to them must be undone.
 */
#include "core/l10n/L10n.h"
#include "core/runner/TerminalRunner.h"
#include "support/FakeWorkspace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Error = TerminalRunnerError;

namespace {

// Records every call as <name>.<mode>.args in its folder, then runs the launch script it was given the way
// the real terminal would.
const QByteArray fakeGhostty = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/ghostty.args"
for argument; do
    case $argument in --command=*) eval "exec ${argument#--command=}" ;; esac
done
exit 9
)";

// The shift drops --single-instance, the first argument kitty gets. What is left, such as /bin/zsh
// -l and the script path, is run as it stands, with no second round of shell parsing.
const QByteArray fakeKitty = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/kitty.args"
shift
exec "$@"
)";

// "cli spawn" reaches a running WezTerm (fails when the file no-wezterm exists); "start" opens one. With the
// file record-only it leaves the launch script alone.
const QByteArray fakeWezterm = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/wezterm.$1.args"
if [ "$1" = cli ] && [ -f "$dir/no-wezterm" ]; then echo 'no running wezterm instance'; exit 1; fi
[ -f "$dir/record-only" ] && exit 0
while [ "$1" != "--" ]; do shift; done
shift
"$@" </dev/null >/dev/null 2>&1 &
)";

// A stand-in for the application opener: call N keeps its arguments and does what reply.N says.
const QByteArray fakeOpener = R"(#!/bin/sh
dir=$(dirname "$0")
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
printf '%s\n' "$@" > "$dir/args.$n"
[ -f "$dir/reply.$n" ] && . "$dir/reply.$n"
exit 0
)";

// The star after .sh also matches side files whose names carry a further suffix, so a leftover
// from writing a script shows up too. The result holds bare file names, not paths.
QStringList launchScripts(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("zorvane-*.sh*")}, QDir::Files);
}

// Wraps a runner error the way a failed launch returns it, so that a test can compare whole
// outcomes with ==.
TerminalRunOutcome failure(const Error &error) {
    return std::unexpected(TerminalRunFailure(error));
}

} // namespace

class TestCommandLineTerminals : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_l10nRoot;
    // Holds the fake terminals and, beside them, the argument files they write and the marker
    // files no-wezterm and record-only that change their behaviour.
    QTemporaryDir m_apps;
    // Holds the fake opener with its call counter, the recorded args.N files and the reply.N
    // scripts.
    QTemporaryDir m_fakeHelpers;
    // Kept by pointer so that init() can replace the folder for each test, which also deletes the
    // old one with whatever it held.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // Declared after the folder it points to, so at the end the variable is released before the
    // folder is deleted.
    std::unique_ptr<TestSupport::ScopedEnv> m_runtimeDir;
    // The login shell that ends every launch script; here it ends at once.
    TestSupport::ScopedEnv m_shell{"SHELL", "/bin/true"};
    FakeWorkspace m_workspace;

    QString app(const char *name) const { return m_apps.filePath(QString::fromLatin1(name)); }
    QString output() const { return m_temporary->filePath(QStringLiteral("out")); }
    QString command() const { return QStringLiteral("echo ran > '%1'").arg(output()); }
    QStringList recorded(const QString &file) const { return TestSupport::readLines(file); }

    // The choice is made by folder alone, since the runner looks for its helpers there. Each call
    // returns a fresh value, so a test can swap the workspace or shorten the time limit in its own
    // copy without affecting others. The workspace is held by address and has to outlive the
    // services.
    TerminalRunner::Services services(bool realOpener) const {
        TerminalRunner::Services services;
        services.workspace = &m_workspace;
        services.helperDirectory = realOpener ? TestSupport::binaryDir() : m_fakeHelpers.path();
        return services;
    }

    // The fake opener sources this text instead of running it as a child, so an exit in it ends
    // the opener with that status. Calls are numbered from 1, and a call without a reply file
    // succeeds.
    void setOpenerReply(int call, const QByteArray &script) {
        QVERIFY(TestSupport::writeFile(m_fakeHelpers.filePath(QStringLiteral("reply.%1").arg(call)), script));
    }

    // Rebuilds the calls from the counter and the numbered files: a count of 2 reads args.1 and
    // then args.2. If the opener never ran there is no counter, the number converts to 0 and the
    // list is empty. Each argument was written on its own line.
    QList<QStringList> openerCalls() const {
        QList<QStringList> calls;
        const int count =
            TestSupport::readFile(m_fakeHelpers.filePath(QStringLiteral("count"))).trimmed().toInt();
        for (int call = 1; call <= count; ++call) {
            calls.append(recorded(m_fakeHelpers.filePath(QStringLiteral("args.%1").arg(call))));
        }
        return calls;
    }

    // The one launch script that a run left behind for its terminal.
    QString pendingScript() const {
        // None and several both give an empty string, so a caller's isEmpty() check covers either
        // case.
        const QStringList scripts = launchScripts(m_temporary->path());
        return scripts.size() == 1 ? m_temporary->filePath(scripts.first()) : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        // The one text needed here is the timeout message, whose %@ takes the limit in seconds;
        // the row with the hanging opener expects it.
        QVERIFY(TestSupport::writeFile(m_l10nRoot.filePath(QStringLiteral("en.lproj/Localizable.strings")),
                                       R"("error.terminal_timeout" = "no answer within %@ s";)"));
        L10n::BundleBox::activate(AppLanguage::en, m_l10nRoot.path(), {});
        QVERIFY(TestSupport::writeExecutable(app("ghostty"), fakeGhostty));
        QVERIFY(TestSupport::writeExecutable(app("kitty"), fakeKitty));
        QVERIFY(TestSupport::writeExecutable(app("wezterm"), fakeWezterm));
        // Written without the executable bit on purpose: the real opener must fail on it with a
        // permission error.
        QVERIFY(TestSupport::writeFile(app("not-a-program"), "just text\n"));
        m_workspace.applications = {{QStringLiteral("com.mitchellh.ghostty"), app("ghostty")},
                                    {QStringLiteral("net.kovidgoyal.kitty"), app("kitty")},
                                    {QStringLiteral("com.github.wez.wezterm"), app("wezterm")}};
    }

    void init() {
        // The old override has to go first. Were the new one built while it still existed,
        // releasing the old one afterwards would put back the earlier value and undo the new
        // setting.
        m_runtimeDir.reset();
        m_temporary = std::make_unique<QTemporaryDir>();
        m_runtimeDir =
            std::make_unique<TestSupport::ScopedEnv>("XDG_RUNTIME_DIR", m_temporary->path().toUtf8());
        // Clears the counter, recorded calls and replies of the previous test. The opener lies in
        // the same folder and is deleted with them, which is why it is written again below.
        QDir helpers(m_fakeHelpers.path());
        for (const QString &name : helpers.entryList(QDir::Files)) {
            QVERIFY(helpers.remove(name));
        }
        QVERIFY(
            TestSupport::writeExecutable(m_fakeHelpers.filePath(QStringLiteral("zorvane-open")), fakeOpener));
        // The markers are usually absent, and a failed removal is of no interest, so the result is
        // ignored. Left in place, they would change how the fake WezTerm behaves in the next test.
        QFile::remove(app("no-wezterm"));
        QFile::remove(app("record-only"));
    }

    void launchScriptContent() {
        const auto written = TerminalRunner::writeLaunchScript(QStringLiteral("ls"));
        QVERIFY(written.has_value());
        const QFileInfo info(*written);
        QCOMPARE(info.absolutePath(), m_temporary->path());
        // A UUID in upper case without braces, in groups of 8, 4, 4, 4 and 12 digits.
        QVERIFY(QRegularExpression(QStringLiteral("^zorvane-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.sh$"))
                    .match(info.fileName())
                    .hasMatch());
        // Qt reports the rights of the file's owner and those of the current user separately, and
        // here they are the same person. The expected bits are therefore 0x7700, that is mode
        // 0700, while the mask 0x7777 makes sure that group and others have none.
        QCOMPARE(int(info.permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser));
        // The rm comes before the line, so the script is gone even if the line fails or leaves the
        // shell early. The final exec turns the process into a login shell, which keeps the
        // terminal usable after the line has run.
        QCOMPARE(
            QString::fromUtf8(TestSupport::readFile(*written)),
            QStringLiteral("#!/bin/zsh\nrm -f -- \"%1\"\nls\nexec \"${SHELL:-/bin/zsh}\" -l").arg(*written));
        // Nothing but the script itself: no side file is left over.
        QCOMPARE(launchScripts(m_temporary->path()), QStringList{info.fileName()});
    }

    void launchScriptKeepsTheLineAndEscapesItsPath() {
        // The dollar sign, double quotes and backticks all keep a meaning inside a double-quoted
        // shell string, so each one breaks the rm line if it is not escaped.
        const QString folder = m_temporary->filePath(QStringLiteral("a $HOME \"b\" `c`"));
        QVERIFY(QDir().mkpath(folder));
        TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.toUtf8());
        // The indentation, the quotes and the final newline must survive untouched. As the script
        // adds its own newline after the line, an empty line appears before the exec.
        const QString line = QStringLiteral("echo one\n  echo \"two\"\n");
        const auto written = TerminalRunner::writeLaunchScript(line);
        QVERIFY(written.has_value());
        // Works on a copy, because replace() changes the string in place and the real path is
        // needed again below. The path contains no backslash of its own, so the order of the three
        // replacements does not matter.
        const QString escaped = QString(*written)
                                    .replace(QStringLiteral("$"), QStringLiteral("\\$"))
                                    .replace(QStringLiteral("\""), QStringLiteral("\\\""))
                                    .replace(QStringLiteral("`"), QStringLiteral("\\`"));
        QCOMPARE(QString::fromUtf8(TestSupport::readFile(*written)),
                 QStringLiteral("#!/bin/zsh\nrm -f -- \"") + escaped + QStringLiteral("\"\n") + line +
                     QStringLiteral("\nexec \"${SHELL:-/bin/zsh}\" -l"));
        // Run as the terminal would: the script finds and deletes itself despite the odd folder name.
        TerminalRunner::runProcess(QStringLiteral("/bin/zsh"), {*written});
        // This is the real proof of the escaping: rm -f stays silent about a path that does not
        // exist, so a wrongly expanded name would simply leave the script behind.
        QVERIFY(!QFileInfo::exists(*written));
    }

    void launchScriptFolderFallsBackToTheTemporaryFolder() {
        TestSupport::ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
        // Points the fallback at the test's own folder, so the script can be told apart from other
        // temporary files and is deleted with the folder.
        TestSupport::ScopedEnv tmp("TMPDIR", m_temporary->path().toUtf8());
        const auto written = TerminalRunner::writeLaunchScript(QStringLiteral("ls"));
        QVERIFY(written.has_value());
        QCOMPARE(QFileInfo(*written).absolutePath(), m_temporary->path());
    }

    void unwritableFolderIsAPlatformError() {
        // The folder is never created, so opening a file in it fails with ENOENT. As the script's
        // name is random, only the start and the end of the message can be compared.
        const QString missing = m_temporary->filePath(QStringLiteral("missing"));
        TestSupport::ScopedEnv runtime("XDG_RUNTIME_DIR", missing.toUtf8());
        const auto written = TerminalRunner::writeLaunchScript(QStringLiteral("ls"));
        QVERIFY(!written.has_value());
        QVERIFY(written.error().localizedDescription.startsWith(missing + QStringLiteral("/zorvane-")));
        QVERIFY(
            written.error().localizedDescription.endsWith(QStringLiteral(": ") + L10n::systemError(ENOENT)));
        // The branch passes it on unchanged.
        const auto outcome = TerminalRunner::launchCommandLineTerminal(
            services(false), command(), TargetTerminal::kitty, ExecutionMode::newWindow, std::nullopt, false);
        QVERIFY(!outcome.has_value());
        QVERIFY(std::holds_alternative<PlatformRunError>(outcome.error()));
        QVERIFY(openerCalls().isEmpty());
    }

    void argumentLists_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("/opt/apps/term");
        const QString s = QStringLiteral("/run/user/1000/zorvane-1.sh");
        // Used for both Ghostty and kitty to show the difference: Ghostty takes one command string
        // that is parsed again, kitty takes separate arguments.
        const QString odd = QStringLiteral("/tmp/a$b\"c/zorvane-1.sh");
        QTest::newRow("Ghostty, shell flags and the quoted path in one argument")
            << TerminalRunner::ghosttyArguments(a, s, false)
            << QStringList{"-na", a, "--args", "--command=/bin/zsh -l \"/run/user/1000/zorvane-1.sh\""};
        QTest::newRow("Ghostty with the shell profile")
            << TerminalRunner::ghosttyArguments(a, s, true)
            << QStringList{"-na", a, "--args", "--command=/bin/zsh -l -i \"/run/user/1000/zorvane-1.sh\""};
        // The path /tmp/a$b"c becomes /tmp/a\$b\"c inside the quotes, which the later parsing
        // turns back into the original.
        QTest::newRow("Ghostty escapes a dollar sign and a double quote in the path")
            << TerminalRunner::ghosttyArguments(a, odd, false)
            << QStringList{"-na", a, "--args", "--command=/bin/zsh -l \"/tmp/a\\$b\\\"c/zorvane-1.sh\""};
        // The same odd path goes in unescaped, since no shell parses it; a backslash added here
        // would become part of the file name.
        QTest::newRow("kitty, each its own argument")
            << TerminalRunner::kittyArguments(a, odd, false)
            << QStringList{"-na", a, "--args", "--single-instance", "/bin/zsh", "-l", odd};
        QTest::newRow("kitty with the shell profile")
            << TerminalRunner::kittyArguments(a, s, true)
            << QStringList{"-na", a, "--args", "--single-instance", "/bin/zsh", "-l", "-i", s};
        QTest::newRow("WezTerm spawns a tab")
            << TerminalRunner::weztermSpawnArguments(ExecutionMode::newTab, s, false)
            << QStringList{"cli", "spawn", "--", "/bin/zsh", "-l", s};
        // A tab is what the spawn gives without a flag, so only the window mode adds one. The
        // shell profile adds -i after -l, as for the other terminals.
        QTest::newRow("WezTerm spawns a window")
            << TerminalRunner::weztermSpawnArguments(ExecutionMode::newWindow, s, true)
            << QStringList{"cli", "spawn", "--new-window", "--", "/bin/zsh", "-l", "-i", s};
        // No mode is passed in: the arguments for starting WezTerm are the same whether a tab or a
        // window was asked for.
        QTest::newRow("WezTerm starts")
            << TerminalRunner::weztermStartArguments(a, s, false)
            << QStringList{"-na", a, "--args", "start", "--", "/bin/zsh", "-l", s};
    }

    void argumentLists() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        QCOMPARE(arguments, expected);
    }

    // The expected calls are short words, not full argument lists, because the lists contain the
    // script's random name, which is known only after the launch. The test turns each word into
    // its list.
    void launchersAreCalledInOrder_data() {
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<bool>("weztermRuns");
        QTest::addColumn<QStringList>("expectedCalls");
        QTest::newRow("Ghostty: one opener call")
            << TargetTerminal::ghostty << ExecutionMode::newWindow << true << QStringList{"ghostty"};
        QTest::newRow("kitty: one opener call")
            << TargetTerminal::kitty << ExecutionMode::newWindow << true << QStringList{"kitty"};
        QTest::newRow("WezTerm running: spawn, then bring it forward")
            << TargetTerminal::wezterm << ExecutionMode::newTab << true << QStringList{"front"};
        QTest::newRow("WezTerm not running: spawn fails, start, then bring it forward")
            << TargetTerminal::wezterm << ExecutionMode::newWindow << false << QStringList{"start", "front"};
    }

    void launchersAreCalledInOrder() {
        QFETCH(TargetTerminal, terminal);
        QFETCH(ExecutionMode, mode);
        QFETCH(bool, weztermRuns);
        QFETCH(QStringList, expectedCalls);
        if (!weztermRuns) {
            QVERIFY(TestSupport::writeFile(app("no-wezterm"), {}));
        }
        // Keeps the fake WezTerm from running the script, which would delete itself before its
        // name could be read. The fake looks at no-wezterm first, so a failing spawn still works
        // with both markers set.
        QVERIFY(TestSupport::writeFile(app("record-only"), {}));
        const auto outcome = TerminalRunner::launchCommandLineTerminal(services(false), command(), terminal,
                                                                       mode, std::nullopt, true);
        QVERIFY(outcome == TerminalRunOutcome(TerminalRunResult{}));
        const QString script = pendingScript();
        QVERIFY(!script.isEmpty());
        QList<QStringList> expected;
        for (const QString &call : expectedCalls) {
            if (call == QLatin1String("ghostty")) {
                expected.append(TerminalRunner::ghosttyArguments(app("ghostty"), script, true));
            } else if (call == QLatin1String("kitty")) {
                expected.append(TerminalRunner::kittyArguments(app("kitty"), script, true));
            } else if (call == QLatin1String("start")) {
                expected.append(TerminalRunner::weztermStartArguments(app("wezterm"), script, true));
            } else {
                // This call carries no -n and no arguments for the application, unlike the ones
                // that start a terminal.
                expected.append(QStringList{"-a", app("wezterm")});
            }
        }
        QCOMPARE(openerCalls(), expected);
        // The spawn goes straight to the WezTerm program and does not appear among the opener
        // calls. The fake records its arguments before it decides to fail, so this holds for both
        // WezTerm rows.
        if (terminal == TargetTerminal::wezterm) {
            QCOMPARE(recorded(app("wezterm.cli.args")),
                     TerminalRunner::weztermSpawnArguments(mode, script, true));
        }
    }

    void terminalsRunTheLine_data() {
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<bool>("weztermRuns");
        QTest::newRow("Ghostty") << TargetTerminal::ghostty << ExecutionMode::newWindow << true;
        QTest::newRow("kitty") << TargetTerminal::kitty << ExecutionMode::newWindow << true;
        QTest::newRow("WezTerm, spawned into the running one")
            << TargetTerminal::wezterm << ExecutionMode::newTab << true;
        QTest::newRow("WezTerm, started") << TargetTerminal::wezterm << ExecutionMode::newWindow << false;
    }

    // With the real application opener: the terminal gets the launch script, runs the line, and the script
    // is gone afterwards.
    void terminalsRunTheLine() {
        QFETCH(TargetTerminal, terminal);
        QFETCH(ExecutionMode, mode);
        QFETCH(bool, weztermRuns);
        if (!weztermRuns) {
            QVERIFY(TestSupport::writeFile(app("no-wezterm"), {}));
        }
        const auto outcome = TerminalRunner::launchCommandLineTerminal(services(true), command(), terminal,
                                                                       mode, std::nullopt, false);
        QVERIFY(outcome == TerminalRunOutcome(TerminalRunResult{}));
        // The launch returns once the terminal has been started, not when the line has finished,
        // so the result has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(output()), QByteArray("ran\n"), 30'000);
        QTRY_COMPARE_WITH_TIMEOUT(launchScripts(m_temporary->path()), QStringList(), 30'000);
    }

    // The application is looked up before a script is written, so there is nothing to clean up and
    // the opener is not called.
    void notFoundWritesNoScript() {
        FakeWorkspace empty;
        TerminalRunner::Services nothing = services(false);
        nothing.workspace = &empty;
        const auto outcome = TerminalRunner::launchCommandLineTerminal(
            nothing, command(), TargetTerminal::ghostty, ExecutionMode::newWindow, std::nullopt, false);
        QVERIFY(outcome == failure(Error::terminalNotInstalled(TargetTerminal::ghostty)));
        QVERIFY(launchScripts(m_temporary->path()).isEmpty());
        QVERIFY(openerCalls().isEmpty());
    }

    void failedStartDeletesTheScript_data() {
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<QByteArray>("openerReply");
        QTest::addColumn<std::chrono::milliseconds>("limit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("openerCalls");
        // The spaces around the text are there to show that the opener's output is trimmed before
        // it becomes the message.
        QTest::newRow("opener fails with a message")
            << TargetTerminal::ghostty << QByteArray("echo ' cannot open it '; exit 1") << 20'000ms
            << "cannot open it" << 1;
        // With no output to quote, the message is made from the exit status, here 4.
        QTest::newRow("opener fails silently")
            << TargetTerminal::kitty << QByteArray("exit 4") << 20'000ms << "exit 4" << 1;
        // The limit of 1,000 ms appears in the message as 1 s. The exec makes the sleep take the
        // opener's place, so ending the opener leaves no sleeping child behind.
        QTest::newRow("opener hangs")
            << TargetTerminal::kitty << QByteArray("exec sleep 30") << 1'000ms << "no answer within 1 s" << 1;
        // The failed spawn is not an opener call, so the start is call 1. Bringing the window
        // forward would be call 2 and must not happen.
        QTest::newRow("WezTerm's start fails after its spawn failed: not brought forward")
            << TargetTerminal::wezterm << QByteArray("exit 1") << 20'000ms << "exit 1" << 1;
    }

    void failedStartDeletesTheScript() {
        QFETCH(TargetTerminal, terminal);
        QFETCH(QByteArray, openerReply);
        QFETCH(std::chrono::milliseconds, limit);
        QFETCH(QString, message);
        QFETCH(int, openerCalls);
        QVERIFY(TestSupport::writeFile(app("no-wezterm"), {}));
        setOpenerReply(1, openerReply);
        TerminalRunner::Services fake = services(false);
        fake.processTimeLimit = limit;
        const auto outcome = TerminalRunner::launchCommandLineTerminal(
            fake, command(), terminal, ExecutionMode::newWindow, std::nullopt, false);
        QVERIFY(outcome == failure(Error::launchFailed(terminal, message)));
        // The explicit this is needed because the fetched number of the same name hides the
        // method.
        QCOMPARE(this->openerCalls().size(), openerCalls);
        QVERIFY(launchScripts(m_temporary->path()).isEmpty());
    }

    void realOpenerReportsWhatCannotStart() {
        m_workspace.applications.insert(QStringLiteral("net.kovidgoyal.kitty"), app("not-a-program"));
        const auto outcome = TerminalRunner::launchCommandLineTerminal(
            services(true), command(), TargetTerminal::kitty, ExecutionMode::newWindow, std::nullopt, false);
        // Put back before the checks, because a failing QVERIFY returns at once and later tests
        // would then find the wrong kitty.
        m_workspace.applications.insert(QStringLiteral("net.kovidgoyal.kitty"), app("kitty"));
        QVERIFY(outcome ==
                failure(Error::launchFailed(TargetTerminal::kitty,
                                            QStringLiteral("zorvane-open: cannot start %1: Permission denied")
                                                .arg(app("not-a-program")))));
        QVERIFY(launchScripts(m_temporary->path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandLineTerminals)
#include "tst_commandlineterminals.moc"
