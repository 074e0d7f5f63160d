/*
 * Checks how the runner drives Terminal and iTerm2 through AppleScript: the escaping of a command,
 * the script text for a terminal and mode, and what becomes of the script runner's exit status and
 * output. A shell script in a temporary folder takes the place of the script runner and records
 * what it receives there. A test writes replies into that folder, calls TerminalRunner with
 * services() pointing at it, then reads back the call count and the scripts. init() empties the
 * folder before each test row, so calls count from 1 again and no reply carries over.
 */
#include "core/l10n/L10n.h"
#include "core/runner/RunnerPermissions.h"
#include "core/runner/TerminalRunner.h"
#include "support/FakeWorkspace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Error = TerminalRunnerError;

namespace {

// Answers permission questions from two plain fields, so a test sets the system's answer by
// assignment. The defaults let a run go ahead; the terminal asked about makes no difference to the
// answer.
class FakePermissions final : public RunnerPermissions {
public:
    AutomationStatus status = AutomationStatus::permitted;
    bool trusted = true;
    AutomationStatus automationPermission(TargetTerminal) const override { return status; }
    bool isAccessibilityTrusted() const override { return trusted; }
};

// Stands in for the script runner: call N keeps its arguments and its script, then does what reply.N says
// (nothing means success).
const QByteArray fakeScriptRunner = R"(#!/bin/sh
dir=$(dirname "$0")
n=$(( $(cat "$dir/count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$dir/count"
printf '%s\n' "$@" > "$dir/args.$n"
[ -f "$dir/noread" ] && exit 0
cat > "$dir/script.$n"
[ -f "$dir/reply.$n" ] && . "$dir/reply.$n"
exit 0
)";

// The texts as the runner must build them, letter for letter; the escaped line goes at each marker.
const QString terminalNewWindow = QStringLiteral(R"as(tell application id "com.apple.Terminal"
    do script "⟨E⟩"
    activate
end tell)as");

// The marker stands in both branches, since `selected tab of front window` needs a window with a
// tab. The loop looks for a visible one first; if there is none, a plain `do script` opens its own
// window.
const QString terminalActiveWindow = QStringLiteral(R"as(tell application id "com.apple.Terminal"
    set hasTabWindow to false
    repeat with w in windows
        if visible of w and (count of tabs of w) > 0 then
            set hasTabWindow to true
            exit repeat
        end if
    end repeat
    activate
    if hasTabWindow then
        do script "⟨E⟩" in selected tab of front window
    else
        do script "⟨E⟩"
    end if
end tell)as");

// The new tab comes from a key press sent through System Events, which goes to the frontmost
// application, so `activate` and a short delay come first. The second delay gives the tab time to
// appear; without it the command could land in the tab that was selected before.
const QString terminalNewTab = QStringLiteral(R"as(tell application id "com.apple.Terminal"
    set hasTabWindow to false
    repeat with w in windows
        if visible of w and (count of tabs of w) > 0 then
            set hasTabWindow to true
            exit repeat
        end if
    end repeat
    if hasTabWindow then
        activate
        delay 0.1
        tell application "System Events"
            tell process "Terminal"
                key code 17 using command down
            end tell
        end tell
        delay 0.25
        do script "⟨E⟩" in selected tab of front window
    else
        do script "⟨E⟩"
        activate
    end if
end tell)as");

// `wasRunning` has to be read before `activate`, which starts the application. If iTerm2 was not
// running but has a window afterwards, that window came with the launch, so the command goes into
// its session instead of a second tab.
const QString iTermNewTab = QStringLiteral(R"as(tell application id "com.googlecode.iterm2"
    set wasRunning to running
    activate
    if (count of windows) > 0 then
        if wasRunning then
            tell current window
                set newTab to (create tab with default profile)
                tell current session of newTab
                    write text "⟨E⟩"
                end tell
            end tell
        else
            tell current session of current window
                write text "⟨E⟩"
            end tell
        end if
    else
        set newWindow to (create window with default profile)
        tell current session of newWindow
            write text "⟨E⟩"
        end tell
    end if
end tell)as");

// The same launch check as for a new tab, the other way round: a window that came with the launch
// already counts as the new one, and a window is created in the remaining cases.
const QString iTermNewWindow = QStringLiteral(R"as(tell application id "com.googlecode.iterm2"
    set wasRunning to running
    activate
    if (count of windows) > 0 and not wasRunning then
        tell current session of current window
            write text "⟨E⟩"
        end tell
    else
        set newWindow to (create window with default profile)
        tell current session of newWindow
            write text "⟨E⟩"
        end tell
    end if
end tell)as");

// No `wasRunning` here, because an existing window is the right target whether or not the launch
// has just opened it.
const QString iTermActiveWindow = QStringLiteral(R"as(tell application id "com.googlecode.iterm2"
    activate
    if (count of windows) > 0 then
        tell current session of current window
            write text "⟨E⟩"
        end tell
    else
        set newWindow to (create window with default profile)
        tell current session of newWindow
            write text "⟨E⟩"
        end tell
    end if
end tell)as");

// Replaces the marker wherever it occurs, for example in both branches of terminalNewTab. The text
// is taken by value, so the shared constants stay unfilled for the next test.
QString filled(QString text, const QString &body) {
    return text.replace(QStringLiteral("⟨E⟩"), body);
}

CommandItem runItem(TargetTerminal terminal, ExecutionMode mode) {
    CommandItem item;
    item.name = QStringLiteral("Run");
    item.targetTerminal = terminal;
    item.executionMode = mode;
    return item;
}

TerminalRunOutcome failure(const Error &error) {
    return std::unexpected(TerminalRunFailure(error));
}

TerminalRunResult withFallback(bool used) {
    TerminalRunResult result;
    result.usedWindowFallbackForTerminalTab = used;
    return result;
}

// Builds shell code that the fake runner sources, so its `exit` ends the fake with this status.
// printf with '%s' passes percent signs and backslashes through unchanged. The output stands
// between single quotes and so must not contain a straight one; the typographic apostrophe in
// "Can’t" is fine.
QByteArray reply(const char *output, int status) {
    return QByteArrayLiteral("printf '%s' '") + output + QByteArrayLiteral("'; exit ") +
           QByteArray::number(status);
}

} // namespace

class TestAppleScriptTerminals : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_l10nRoot;
    QTemporaryDir m_runnerDir;
    FakePermissions m_permissions;
    FakeWorkspace m_workspace;

    // Returns a fresh value on each call, so a test can change the folder or the time limit in its
    // own copy. The permissions are passed by pointer, so later changes to m_permissions still
    // reach a runner made earlier.
    TerminalRunner::Services services() {
        TerminalRunner::Services services;
        services.workspace = &m_workspace;
        services.permissions = &m_permissions;
        services.helperDirectory = m_runnerDir.path();
        return services;
    }

    // Calls are numbered from 1. An empty reply does nothing when sourced, so the fake goes on to
    // its final `exit 0` and the call succeeds. A failed write marks the test as failed, but
    // QVERIFY returns from this helper and not from its caller.
    void setReply(int call, const QByteArray &script) {
        QVERIFY(TestSupport::writeFile(m_runnerDir.filePath(QStringLiteral("reply.%1").arg(call)), script));
    }

    // The fake writes the count on its first call, so before that there is nothing to read, and
    // the empty text converts to 0. Tests rely on this to show that no script was run.
    int calls() const {
        return TestSupport::readFile(m_runnerDir.filePath(QStringLiteral("count"))).trimmed().toInt();
    }

    QString scriptOfCall(int call) const {
        return QString::fromUtf8(
            TestSupport::readFile(m_runnerDir.filePath(QStringLiteral("script.%1").arg(call))));
    }

private Q_SLOTS:
    // Two messages that the runner puts into its errors get fixed English texts here, so the
    // expected errors below can spell them out whatever the language of the system.
    void initTestCase() {
        QVERIFY(TestSupport::writeFile(m_l10nRoot.filePath(QStringLiteral("en.lproj/Localizable.strings")),
                                       "\"error.terminal_timeout\" = \"no answer within %@ s\";\n"
                                       "\"error.applescript_unknown\" = \"unknown script error\";\n"));
        L10n::BundleBox::activate(AppLanguage::en, m_l10nRoot.path(), {});
    }

    // Runs before each data row, not just before each test function. The old count, replies,
    // recorded scripts and the noread marker must all go, or call 1 of the next row would be
    // numbered 2 and find the wrong reply.
    void init() {
        QDir dir(m_runnerDir.path());
        for (const QString &name : dir.entryList(QDir::Files)) {
            QVERIFY(dir.remove(name));
        }
        QVERIFY(TestSupport::writeExecutable(m_runnerDir.filePath(QStringLiteral("zorvane-script-runner")),
                                             fakeScriptRunner));
        // Some tests change the status or the trust; the defaults come back here so that the order
        // of tests does not matter.
        m_permissions = {};
    }

    void escaping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain text") << "ls -la"
                                    << "ls -la";
        QTest::newRow("empty text") << ""
                                    << "";
        QTest::newRow("quotes get a backslash") << R"(echo "a b")"
                                                << R"(echo \"a b\")";
        // Order matters for a backslash followed by a quote: doubling first gives two backslashes,
        // then the quote adds a third, and AppleScript reads the pair back. Escaping the quote
        // first would end in four backslashes and a bare quote, which closes the string early.
        QTest::newRow("backslashes are doubled first") << R"(printf '\n' \")"
                                                       << R"(printf '\\n' \\\")";
        QTest::newRow("two lines are joined by a line feed") << "cd /tmp\nls"
                                                             << R"(cd /tmp" & linefeed & "ls)";
        // CR LF has to count as one line end: "a\r\nb\rc" has two breaks and gives two linefeeds,
        // not three.
        QTest::newRow("CR LF and lone CR end lines too") << "a\r\nb\rc"
                                                         << R"(a" & linefeed & "b" & linefeed & "c)";
        // The result ends in an opening quote. The script template supplies the closing one, so
        // the last operand becomes an empty string and the expression stays valid.
        QTest::newRow("a trailing line break leaves an empty last string") << "ls\n"
                                                                           << R"(ls" & linefeed & ")";
    }

    void escaping() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TerminalRunner::appleScriptStringBody(text), expected);
    }

    // Each row pairs a terminal, a mode and the accessibility trust with the template expected for
    // them. Trust decides between two templates for a new Terminal tab, which needs a key press;
    // without it the window text is expected. Terminals that are not driven by AppleScript give an
    // empty text.
    void scriptTexts_data() {
        QTest::addColumn<TargetTerminal>("terminal");
        QTest::addColumn<ExecutionMode>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("expected");
        using T = TargetTerminal;
        using M = ExecutionMode;
        QTest::newRow("Terminal, new window") << T::terminalApp << M::newWindow << true << terminalNewWindow;
        QTest::newRow("Terminal, new tab without trust opens a window")
            << T::terminalApp << M::newTab << false << terminalNewWindow;
        QTest::newRow("Terminal, new tab with trust presses Command-T")
            << T::terminalApp << M::newTab << true << terminalNewTab;
        QTest::newRow("Terminal, active window")
            << T::terminalApp << M::activeWindow << false << terminalActiveWindow;
        QTest::newRow("iTerm2, new tab") << T::iTerm2 << M::newTab << false << iTermNewTab;
        QTest::newRow("iTerm2, new window") << T::iTerm2 << M::newWindow << true << iTermNewWindow;
        QTest::newRow("iTerm2, active window") << T::iTerm2 << M::activeWindow << false << iTermActiveWindow;
        QTest::newRow("Ghostty has no script") << T::ghostty << M::newWindow << false << QString();
        QTest::newRow("tmux has no script") << T::tmux << M::newTab << false << QString();
        QTest::newRow("background has no script") << T::background << M::newTab << false << QString();
    }

    void scriptTexts() {
        QFETCH(TargetTerminal, terminal);
        QFETCH(ExecutionMode, mode);
        QFETCH(bool, trusted);
        QFETCH(QString, expected);
        // The command mixes plain quotes, quotes already escaped for the shell, and a line break.
        // In the expected body a plain quote gains one backslash, while backslash and quote
        // together become three backslashes and a quote.
        const QString command = QStringLiteral("cd \"/tmp/a b\" && echo \\\"hi\\\"\nls");
        const QString body = QStringLiteral(R"(cd \"/tmp/a b\" && echo \\\"hi\\\"" & linefeed & "ls)");
        QCOMPARE(TerminalRunner::appleScriptText(runItem(terminal, mode), command, trusted),
                 filled(expected, body));
    }

    // The exit status decides first: with 0 the output is ignored. Otherwise a number in
    // parentheses at the very end of the output is the error code, blanks after it aside. -1743
    // and -1744 become permission errors that name the terminal, and other codes travel with the
    // trimmed output as the message.
    void scriptRunnerOutcomes_data() {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<std::optional<Error>>("expected");
        using E = std::optional<Error>;
        const auto terminal = TargetTerminal::iTerm2;
        QTest::newRow("exit 0 succeeds, whatever it printed") << reply("tab 1 of window id 42", 0) << E();
        QTest::newRow("-1743 at the end: automation denied")
            << reply("execution error: Not authorised to send Apple events. (-1743)\n", 1)
            << E(Error::automationPermissionDenied(terminal));
        QTest::newRow("-1744 at the end: consent required")
            << reply("execution error: consent needed (-1744)", 1)
            << E(Error::automationConsentRequired(terminal));
        QTest::newRow("another number is the code, the whole output the message")
            << reply("  12:40: execution error: Can’t get window 1. (-1728)  \n", 1)
            << E(Error::appleScriptExecutionFailed(
                   -1728, QStringLiteral("12:40: execution error: Can’t get window 1. (-1728)")));
        // The text contains -1743, but more words follow it, so it must not be taken for a denied
        // permission.
        QTest::newRow("a number not at the end is no code")
            << reply("error (-1743) while running", 1)
            << E(Error::appleScriptExecutionFailed(std::nullopt,
                                                   QStringLiteral("error (-1743) while running")));
        QTest::newRow("a positive number is a code too")
            << reply("failed (42)", 2)
            << E(Error::appleScriptExecutionFailed(42, QStringLiteral("failed (42)")));
        QTest::newRow("empty output names an unknown error")
            << reply("", 1)
            << E(Error::appleScriptExecutionFailed(std::nullopt, QStringLiteral("unknown script error")));
        // The reply is sourced, so `$$` is the fake runner's own process. It dies without output
        // or exit code, which has to end in the same error as empty output and not in a success.
        QTest::newRow("a runner killed by a signal failed")
            << QByteArray("kill -KILL $$")
            << E(Error::appleScriptExecutionFailed(std::nullopt, QStringLiteral("unknown script error")));
    }

    void scriptRunnerOutcomes() {
        QFETCH(QByteArray, behaviour);
        QFETCH(std::optional<Error>, expected);
        setReply(1, behaviour);
        const QString script = filled(iTermActiveWindow, QStringLiteral("ls"));
        const auto ran = TerminalRunner::runAppleScript(services(), script, TargetTerminal::iTerm2);
        // The call must succeed exactly when no error is expected. This comes before ran.error()
        // is read, which is valid only on a failed result.
        QCOMPARE(ran.has_value(), !expected.has_value());
        if (expected) {
            QVERIFY2(ran.error() == *expected, qPrintable(ran.error().errorDescription()));
        }
        // The script arrives whole on standard input, and "-" tells the runner to read it from there.
        QCOMPARE(TestSupport::readFile(m_runnerDir.filePath(QStringLiteral("args.1"))), QByteArray("-\n"));
        // Comparing the whole text also catches a line end added or lost on the way to standard
        // input.
        QCOMPARE(scriptOfCall(1), script);
    }

    // The helper folder does not exist, so the script runner cannot be started at all. That is
    // reported as a failed compilation, unlike a runner that starts and then exits with an error.
    void missingScriptRunnerCannotCompile() {
        TerminalRunner::Services missing = services();
        missing.helperDirectory = m_runnerDir.filePath(QStringLiteral("nowhere"));
        QVERIFY(
            TerminalRunner::runAppleScript(missing, terminalNewWindow, TargetTerminal::terminalApp).error() ==
            Error::appleScriptCompilationFailed());
    }

    void hangingScriptRunnerTimesOut() {
        // The fake has read the whole script by the time it sources this reply, so the limit is
        // hit while waiting for the exit. `exec` turns the shell itself into the sleep, which
        // leaves no child that could outlive it and hold the output open.
        setReply(1, "exec sleep 30");
        TerminalRunner::Services quick = services();
        quick.processTimeLimit = 1s;
        QVERIFY(
            TerminalRunner::runAppleScript(quick, terminalNewWindow, TargetTerminal::terminalApp).error() ==
            Error::launchFailed(TargetTerminal::terminalApp, QStringLiteral("no answer within 1 s")));
    }

    void runnerThatStopsReadingIsNoFailure() {
        // With this marker the fake exits with 0 before it reads its input. The runner's write of
        // about four million characters then hits a closed pipe, and that write error must not
        // outweigh the successful exit status.
        QVERIFY(TestSupport::writeFile(m_runnerDir.filePath(QStringLiteral("noread")), {}));
        // Far more than a pipe holds, so writing it meets the closed end.
        const QString script = filled(terminalNewWindow, QString(4'000'000, u'x'));
        QVERIFY(TerminalRunner::runAppleScript(services(), script, TargetTerminal::terminalApp).has_value());
    }

    void automationCheck_data() {
        QTest::addColumn<RunnerPermissions::AutomationStatus>("status");
        QTest::addColumn<TerminalRunOutcome>("expected");
        QTest::newRow("denied") << RunnerPermissions::AutomationStatus::denied
                                << failure(Error::automationPermissionDenied(TargetTerminal::iTerm2));
        QTest::newRow("consent required")
            << RunnerPermissions::AutomationStatus::consentRequired
            << failure(Error::automationConsentRequired(TargetTerminal::iTerm2));
        QTest::newRow("permitted") << RunnerPermissions::AutomationStatus::permitted
                                   << TerminalRunOutcome(TerminalRunResult{});
    }

    void automationCheck() {
        QFETCH(RunnerPermissions::AutomationStatus, status);
        QFETCH(TerminalRunOutcome, expected);
        m_permissions.status = status;
        // Tab fallback is off and no window text is given, so the result depends on the permission
        // status alone. The script still holds its unfilled marker, which does no harm because the
        // fake stores the text and never runs it.
        const auto outcome = TerminalRunner::runAppleScriptWithFallback(services(), TargetTerminal::iTerm2,
                                                                        false, false, QString(), iTermNewTab);
        QVERIFY(outcome == expected);
        // A refused check ends the run before any script.
        QCOMPARE(calls(), expected.has_value() ? 1 : 0);
    }

    // scriptsRun names the scripts expected in order, and the replies belong to call numbers, not
    // to scripts. In the untrusted row the first reply therefore answers the window text. A reply
    // for a second call is set in each row, even where that call must not happen.
    void tabFallback_data() {
        QTest::addColumn<bool>("tabFallback");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QByteArray>("firstReply");
        QTest::addColumn<QByteArray>("secondReply");
        QTest::addColumn<QStringList>("scriptsRun");
        QTest::addColumn<TerminalRunOutcome>("expected");
        // An empty reply, which the fake answers with exit status 0.
        const QByteArray ok;
        const QByteArray refused =
            reply("System Events got an error: not allowed assistive access. (-1719)", 1);
        QTest::newRow("untrusted tab: the window text at once")
            << true << false << ok << ok << QStringList{"window"} << TerminalRunOutcome(withFallback(true));
        QTest::newRow("trusted tab that works: no fallback")
            << true << true << ok << ok << QStringList{"tab"} << TerminalRunOutcome(withFallback(false));
        QTest::newRow("key press refused with -1719: the window text follows")
            << true << true << refused << ok << QStringList{"tab", "window"}
            << TerminalRunOutcome(withFallback(true));
        QTest::newRow("key press refused with -25211: the window text follows")
            << true << true << reply("not trusted (-25211)", 1) << ok << QStringList{"tab", "window"}
            << TerminalRunOutcome(withFallback(true));
        // Two errors occur here, -1719 from the tab and -600 from the window. The outcome must
        // carry the second, since the first was already answered by falling back.
        QTest::newRow("the fallback's failure is the run's")
            << true << true << refused << reply("window failed (-600)", 1) << QStringList{"tab", "window"}
            << failure(Error::appleScriptExecutionFailed(-600, QStringLiteral("window failed (-600)")));
        QTest::newRow("another code fails without fallback")
            << true << true << reply("gone (-600)", 1) << ok << QStringList{"tab"}
            << failure(Error::appleScriptExecutionFailed(-600, QStringLiteral("gone (-600)")));
        QTest::newRow("denial in the output fails without fallback")
            << true << true << reply("denied (-1743)", 1) << ok << QStringList{"tab"}
            << failure(Error::automationPermissionDenied(TargetTerminal::terminalApp));
        // The same refusal that leads to the window text above is passed on as an ordinary script
        // error when the run is not a Terminal tab.
        QTest::newRow("-1719 outside a Terminal tab is a failure")
            << false << false << refused << ok << QStringList{"tab"}
            << failure(Error::appleScriptExecutionFailed(
                   -1719,
                   QStringLiteral("System Events got an error: not allowed assistive access. (-1719)")));
    }

    void tabFallback() {
        QFETCH(bool, tabFallback);
        QFETCH(bool, trusted);
        QFETCH(QByteArray, firstReply);
        QFETCH(QByteArray, secondReply);
        QFETCH(QStringList, scriptsRun);
        QFETCH(TerminalRunOutcome, expected);
        setReply(1, firstReply);
        setReply(2, secondReply);
        const QString tab = filled(terminalNewTab, QStringLiteral("ls"));
        const QString window = filled(terminalNewWindow, QStringLiteral("ls"));
        // Without tab fallback the window text is empty, so there is nothing the runner could fall
        // back to.
        const auto outcome =
            TerminalRunner::runAppleScriptWithFallback(services(), TargetTerminal::terminalApp, tabFallback,
                                                       trusted, tabFallback ? window : QString(), tab);
        QVERIFY(outcome == expected);
        // The count is checked before the texts, so a surplus call fails the test even when the
        // expected scripts are right.
        QCOMPARE(calls(), scriptsRun.size());
        for (int call = 1; call <= scriptsRun.size(); ++call) {
            QCOMPARE(scriptOfCall(call), scriptsRun.at(call - 1) == QLatin1String("tab") ? tab : window);
        }
    }

    void runsFromTheEntry_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QStringList>("scriptsRun");
        QTest::newRow("untrusted: the window text, reported as fallback")
            << false << QStringList{terminalNewWindow};
        QTest::newRow("trusted but refused: the tab text, then the window text")
            << true << QStringList{terminalNewTab, terminalNewWindow};
    }

    // Goes through the public entry instead of the static helpers, so the runner itself has to ask
    // for the trust, build both texts, escape the command and choose the fallback. Both rows end
    // with the fallback flag set: one skips the tab script, the other sees it refused.
    void runsFromTheEntry() {
        QFETCH(bool, trusted);
        QFETCH(QStringList, scriptsRun);
        m_permissions.trusted = trusted;
        // In the trusted row call 1 fails with -1719 and call 2 has no reply, so the window script
        // succeeds. In the untrusted row the empty reply lets the single call succeed.
        setReply(1, trusted ? reply("refused (-1719)", 1) : QByteArray());
        const TerminalRunner runner(nullptr, services());
        auto future =
            runner.executePreparedCommand(QStringLiteral("echo \"hi\""), TargetTerminal::terminalApp,
                                          ExecutionMode::newTab, std::nullopt, QStringLiteral("job"), false);
        // qWaitFor keeps processing events while it waits, so work that the run posts to this
        // thread can still be done; a plain blocking wait would hold it up.
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
        QVERIFY(future.result() == TerminalRunOutcome(withFallback(true)));
        QCOMPARE(calls(), scriptsRun.size());
        for (int call = 1; call <= scriptsRun.size(); ++call) {
            QCOMPARE(scriptOfCall(call), filled(scriptsRun.at(call - 1), QStringLiteral(R"(echo \"hi\")")));
        }
    }

    void settingsPanesAreRecorded() {
        TerminalRunner::openAccessibilitySettings();
        TerminalRunner::openAutomationSettings();
        const QList<QUrl> expected{
            QUrl(QStringLiteral(
                "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")),
            QUrl(QStringLiteral(
                "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"))};
        // The whole list is compared, in the order of the calls, so a pane recorded twice or
        // earlier in the process would fail the test as well.
        QCOMPARE(TerminalRunner::openedSettingsPanes(), expected);
    }
};

QTEST_GUILESS_MAIN(TestAppleScriptTerminals)
#include "tst_applescriptterminals.moc"
