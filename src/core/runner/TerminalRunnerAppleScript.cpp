// TerminalRunner, Terminal and iTerm2: script texts handed to the script runner, and their fallbacks.
#include "core/runner/TerminalRunner.h"

#include "core/l10n/L10n.h"
#include "core/runner/RunnerPermissions.h"
#include "platform/Process.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>

#include <csignal>

namespace {

// Turns an escaped shell line into an AppleScript text for Terminal or iTerm2 and has the script
// runner execute it. appleScriptText() picks a template by terminal and mode and fills in the
// command; runAppleScriptWithFallback() then checks the automation permission, runs the script
// and, for a Terminal tab, may run a new-window script instead. Failures come back as error
// values, sorted by the number at the end of the runner's output. The one state shared between
// calls is the mutex-guarded list of requested settings panes, which the script runs never touch.
Q_LOGGING_CATEGORY(runnerLog, "zorvane.runner")

// The texts of each terminal and mode; the escaped shell line goes wherever the marker stands.
constexpr char16_t commandMarker[] = u"⟨E⟩";

// A new window; also the fallback of a refused or untrusted new tab.
constexpr char16_t terminalNewWindow[] = uR"as(tell application id "com.apple.Terminal"
    do script "⟨E⟩"
    activate
end tell)as";

// The selected tab of the front window, else a new window.
constexpr char16_t terminalActiveWindow[] = uR"as(tell application id "com.apple.Terminal"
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
end tell)as";

// Command-T (key code 17) pressed through System Events; needs the trust to press keys.
constexpr char16_t terminalNewTab[] = uR"as(tell application id "com.apple.Terminal"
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
end tell)as";

// A new tab when iTerm2 was already running; the window a fresh start opened; else a new window.
constexpr char16_t iTermNewTab[] = uR"as(tell application id "com.googlecode.iterm2"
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
end tell)as";

// The window a fresh start opened, else a new window.
constexpr char16_t iTermNewWindow[] = uR"as(tell application id "com.googlecode.iterm2"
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
end tell)as";

// The current session, else a new window.
constexpr char16_t iTermActiveWindow[] = uR"as(tell application id "com.googlecode.iterm2"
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
end tell)as";

// Key presses refused (-1719: the process may not use assistive access; -25211: the same from the
// accessibility layer): a new window still runs the command.
constexpr std::int64_t keyPressRefused = -1719;
constexpr std::int64_t assistiveAccessRefused = -25211;
// The script runner can still report these two after checkAutomationPermission() has passed;
// runAppleScript() turns them into the same errors as that check, so callers see one kind of
// refusal.
constexpr std::int64_t automationDenied = -1743;
constexpr std::int64_t automationConsentNeeded = -1744;

// Fills every marker, since a template may hold several: iTermNewTab has three, one for each
// branch. The body must already be escaped by appleScriptStringBody(), because it lands between
// AppleScript double quotes. Splitting first means that marker text inside the command itself is
// left as it is.
QString filledIn(const char16_t *scriptTemplate, const QString &body) {
    return QString::fromUtf16(scriptTemplate).split(QString::fromUtf16(commandMarker)).join(body);
}

// The error number that a failing script runner ends its message with, as in "... (-1728)".
std::optional<std::int64_t> trailingErrorNumber(const QString &output) {
    // Anchored at the end, with only white space allowed after the bracket, so a bracketed number
    // earlier in the message is passed over: "item (3) failed (-1728)" gives -1728, and "(-1728)
    // failed" gives nothing.
    static const QRegularExpression pattern(QStringLiteral(R"(\((-?\d+)\)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(output);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong code = match.captured(1).toLongLong(&ok);
    // A number too long for 64 bits is not an error number.
    return ok ? std::optional<std::int64_t>(code) : std::nullopt;
}

// Hold the mutex for every read or write of the list.
struct OpenedPanes {
    QMutex mutex;
    QList<QUrl> urls;
};

// A function-local static is built on first use, and C++ makes that first construction safe when
// several threads arrive together.
OpenedPanes &openedPanes() {
    static OpenedPanes panes;
    return panes;
}

// Text that does not parse strictly as a URL is dropped without a log line or an entry. Repeated
// requests are all kept, in the order they were made.
void openSettingsPane(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return;
    }
    qCInfo(runnerLog) << "The desktop has no privacy pane to open for" << url.toString();
    OpenedPanes &panes = openedPanes();
    QMutexLocker locker(&panes.mutex);
    panes.urls.append(url);
}

} // namespace

// Gives only the inside of a quoted string; the template supplies the outer quotes. A two-line
// command "a", "b" becomes a" & linefeed & "b, which between those quotes reads as two strings
// joined by a line feed.
QString TerminalRunner::appleScriptStringBody(const QString &text) {
    QString normalized = text;
    // The pair must go before the lone carriage return, otherwise one Windows line break would
    // turn into two.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    for (QString &line : lines) {
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added in front of each quote would be doubled too and the quote would end the string
        // early. So \" in the command comes out as \\\".
        line.replace(u'\\', QStringLiteral("\\\\"));
        line.replace(u'"', QStringLiteral("\\\""));
    }
    return lines.join(QStringLiteral("\" & linefeed & \""));
}

QString TerminalRunner::appleScriptText(const CommandItem &item, const QString &command,
                                        bool accessibilityTrusted) {
    const QString body = appleScriptStringBody(command);
    switch (item.targetTerminal) {
    case TargetTerminal::terminalApp:
        switch (item.executionMode) {
        case ExecutionMode::newTab:
            // Without the trust to press keys the tab script could not send Command-T, so the
            // window script is given at once. The iTerm2 tab script creates its tab by a direct
            // command and does not depend on this trust.
            return filledIn(accessibilityTrusted ? terminalNewTab : terminalNewWindow, body);
        case ExecutionMode::newWindow:
            return filledIn(terminalNewWindow, body);
        case ExecutionMode::activeWindow:
            return filledIn(terminalActiveWindow, body);
        }
        break;
    case TargetTerminal::iTerm2:
        switch (item.executionMode) {
        case ExecutionMode::newTab:
            return filledIn(iTermNewTab, body);
        case ExecutionMode::newWindow:
            return filledIn(iTermNewWindow, body);
        case ExecutionMode::activeWindow:
            return filledIn(iTermActiveWindow, body);
        }
        break;
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty:
    case TargetTerminal::wezterm:
    case TargetTerminal::tmux:
    case TargetTerminal::background:
        break;
    }
    return {};
}

// Needs a non-null services.permissions, as it is used without a check.
std::expected<void, TerminalRunnerError> TerminalRunner::checkAutomationPermission(const Services &services,
                                                                                   TargetTerminal terminal) {
    switch (services.permissions->automationPermission(terminal)) {
    case RunnerPermissions::AutomationStatus::permitted:
        return {};
    case RunnerPermissions::AutomationStatus::denied:
        return std::unexpected(TerminalRunnerError::automationPermissionDenied(terminal));
    case RunnerPermissions::AutomationStatus::consentRequired:
        return std::unexpected(TerminalRunnerError::automationConsentRequired(terminal));
    }
    return {};
}

std::expected<void, TerminalRunnerError>
TerminalRunner::runAppleScript(const Services &services, const QString &script, TargetTerminal terminal) {
    Process::Options options;
    options.program = scriptRunnerPath(services);
    // The dash tells the runner to read the script from standard input, so the command text does
    // not appear among the process arguments.
    options.arguments = {QStringLiteral("-")};
    options.input = Process::Input::pipe;
    options.inputData = script.toUtf8();
    auto started = Process::start(options);
    if (!started) {
        return std::unexpected(TerminalRunnerError::appleScriptCompilationFailed());
    }
    Process &process = **started;
    // The text is fed while waiting, so a runner that stops reading cannot hold the run past the limit.
    if (!process.waitForFinished(Process::Clock::now() + services.processTimeLimit)) {
        // The error carries the time-out text alone; whatever the runner had printed by then is
        // not read.
        process.sendSignal(SIGTERM);
        return std::unexpected(
            TerminalRunnerError::launchFailed(terminal, timeoutText(services.processTimeLimit)));
    }
    // On success the output is ignored.
    if (process.terminationStatus() == 0) {
        return {};
    }
    const QString output = decodedTrimmedOutput(process.output());
    const std::optional<std::int64_t> code = trailingErrorNumber(output);
    // An output without a trailing number leaves the code empty, which equals neither constant, so
    // it falls through to the general error below.
    if (code == automationConsentNeeded) {
        return std::unexpected(TerminalRunnerError::automationConsentRequired(terminal));
    }
    if (code == automationDenied) {
        return std::unexpected(TerminalRunnerError::automationPermissionDenied(terminal));
    }
    // The code travels with the error because runAppleScriptWithFallback() decides by it. Output
    // ending in "(-1719)" arrives there as code -1719 with the full text as its message.
    return std::unexpected(TerminalRunnerError::appleScriptExecutionFailed(
        code, output.isEmpty() ? L10n::string("error.applescript_unknown") : output));
}

TerminalRunOutcome TerminalRunner::runAppleScriptWithFallback(const Services &services,
                                                              TargetTerminal terminal, bool tabFallback,
                                                              bool trusted, const QString &fallbackScript,
                                                              const QString &script) {
    // A refusal here ends the run without trying the fallback, which would drive the same terminal
    // and need the same permission.
    if (auto permitted = checkAutomationPermission(services, terminal); !permitted) {
        return std::unexpected(permitted.error());
    }
    // The result is flagged only when the fallback script succeeded; if it fails, its own error is
    // returned, not the one that led here.
    const auto runFallback = [&]() -> TerminalRunOutcome {
        if (auto ran = runAppleScript(services, fallbackScript, terminal); !ran) {
            return std::unexpected(ran.error());
        }
        TerminalRunResult result;
        result.usedWindowFallbackForTerminalTab = true;
        return result;
    };
    // The main script is skipped altogether, so the result still tells the caller that a window
    // was opened in place of the tab.
    if (tabFallback && !trusted) {
        return runFallback();
    }
    auto ran = runAppleScript(services, script, terminal);
    if (ran) {
        return TerminalRunResult{};
    }
    // Only a refused key press is retried. In the tab script that step comes before "do script",
    // so the command has not run yet and the new window cannot run it twice. After a time-out that
    // is not known, so the error is returned. Each attempt has its own time limit: with 20
    // seconds, a late refusal plus the fallback can take nearly 40.
    if (tabFallback) {
        const auto *failed = ran.error().as<TerminalRunnerError::AppleScriptExecutionFailed>();
        if (failed != nullptr &&
            (failed->code == keyPressRefused || failed->code == assistiveAccessRefused)) {
            return runFallback();
        }
    }
    return std::unexpected(ran.error());
}

void TerminalRunner::openAccessibilitySettings() {
    openSettingsPane(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
}

void TerminalRunner::openAutomationSettings() {
    openSettingsPane(
        QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"));
}

// Returns a copy taken under the lock, so the caller can go through it freely while later requests
// are added.
QList<QUrl> TerminalRunner::openedSettingsPanes() {
    OpenedPanes &panes = openedPanes();
    QMutexLocker locker(&panes.mutex);
    return panes.urls;
}
