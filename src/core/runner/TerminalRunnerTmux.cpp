// TerminalRunner, tmux: a new window, a split pane, or keys typed into a pane.
#include "core/model/TerminalCatalogue.h"
#include "core/runner/TerminalRunner.h"

#include <QFile>

#include <algorithm>

namespace {

// What tmux says when there is no server, or no session that could take a new window or pane.
bool meansNoSession(const QString &output) {
    // Matched anywhere in the output and in any case, so "no server running on
    // /tmp/tmux-501/default" counts.
    static const QStringList texts{QStringLiteral("no server running"), QStringLiteral("error connecting"),
                                   QStringLiteral("can't find session"), QStringLiteral("no current session"),
                                   QStringLiteral("no sessions")};
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QString &text) { return output.contains(text, Qt::CaseInsensitive); });
}

// A tmux that fails silently with status 1 gives "exit 1", so the error is not left without a
// message.
QString failureMessage(const ProcessOutcome &outcome) {
    return outcome.output.isEmpty() ? QStringLiteral("exit ") + QString::number(outcome.status)
                                    : outcome.output;
}

// tmux reads an argument that ends in ";" as the end of its own command, even after "-l", and one that ends
// in "\;" as text that ends in ";". Escaping the last ";" once more types every line exactly as given.
QString typedText(const QString &line) {
    // "ls;" becomes "ls\;", while a ";" further inside the line stays as it is.
    return line.endsWith(u';') ? line.chopped(1) + QStringLiteral("\\;") : line;
}

} // namespace

QString TerminalRunner::tmuxScriptCommand(const QString &scriptPath, bool loadShellProfile) {
    // tmux hands the text to a shell. A quote in the folder's name must not end the quoted path early.
    QString quotedPath = scriptPath;
    // Closes the quoted text, adds an escaped quote and opens the quotes again: /tmp/it's/a.sh
    // ends up as '/tmp/it'\''s/a.sh'.
    quotedPath.replace(u'\'', QStringLiteral("'\\''"));
    return QStringLiteral("/bin/zsh ") + shellFlags(loadShellProfile).join(u' ') + QStringLiteral(" '") +
           quotedPath + u'\'';
}

// Takes the part before the first colon: "work:2.1" gives "work". With no target, or one made only
// of colons, the fixed name is used.
QString TerminalRunner::tmuxSessionName(const std::optional<QString> &target) {
    if (target) {
        const QStringList pieces = target->split(u':', Qt::SkipEmptyParts);
        if (!pieces.isEmpty()) {
            return pieces.first();
        }
    }
    return QStringLiteral("zorvane");
}

// Each inner list is one call of tmux, to be run in order. Typing into a pane takes two calls and
// uses only the command; the other modes take one and use only the script path.
QList<QStringList> TerminalRunner::tmuxArguments(ExecutionMode mode, const std::optional<QString> &target,
                                                 const QString &scriptPath, const QString &command,
                                                 bool loadShellProfile) {
    const QStringList targetArguments = target ? QStringList{QStringLiteral("-t"), *target} : QStringList{};
    switch (mode) {
    case ExecutionMode::newTab: {
        QStringList arguments{QStringLiteral("new-window")};
        // A colon means the target names a window, and -a puts the new one right after it. A bare
        // session gets a colon added, "work" becoming "work:", so that tmux reads it as a session
        // and chooses the window's index itself.
        if (target && target->contains(u':')) {
            arguments << QStringLiteral("-a") << QStringLiteral("-t") << *target;
        } else if (target) {
            arguments << QStringLiteral("-t") << *target + u':';
        }
        arguments << tmuxScriptCommand(scriptPath, loadShellProfile);
        return {arguments};
    }
    // In tmux this mode splits a pane rather than opening a window.
    case ExecutionMode::newWindow:
        return {QStringList{QStringLiteral("split-window")} + targetArguments +
                QStringList{tmuxScriptCommand(scriptPath, loadShellProfile)}};
    // With -l the text is typed literally, so a command that happens to be a key name such as
    // "Enter" is not pressed as that key. The second call leaves -l out because there the key is
    // meant.
    case ExecutionMode::activeWindow:
        return {QStringList{QStringLiteral("send-keys")} + targetArguments +
                    QStringList{QStringLiteral("-l"), typedText(command)},
                QStringList{QStringLiteral("send-keys")} + targetArguments +
                    QStringList{QStringLiteral("Enter")}};
    }
    return {};
}

// Typing into a pane needs no script. The other modes write one, try the running server first, and
// start a detached session only if tmux reports that there is none to use.
TerminalRunOutcome TerminalRunner::runTmux(const Services &services, const QString &command,
                                           ExecutionMode mode, const std::optional<QString> &target,
                                           bool loadShellProfile) {
    // Candidate paths set in the services replace the default search.
    const std::optional<QString> tmux =
        services.tmuxCandidatePaths ? TargetTerminals::tmuxExecutablePath(*services.tmuxCandidatePaths)
                                    : TargetTerminals::tmuxExecutablePath();
    if (!tmux) {
        return std::unexpected(TerminalRunnerError::terminalNotInstalled(TargetTerminal::tmux));
    }
    const auto limit = services.processTimeLimit;

    if (mode == ExecutionMode::activeWindow) {
        // Stops at the first failure, so Enter is not sent when the text could not be typed. The
        // script path is empty because this mode does not read it.
        for (const QStringList &arguments :
             tmuxArguments(mode, target, QString(), command, loadShellProfile)) {
            const ProcessOutcome outcome = runProcess(*tmux, arguments, limit);
            if (outcome.status != 0) {
                return std::unexpected(
                    TerminalRunnerError::launchFailed(TargetTerminal::tmux, failureMessage(outcome)));
            }
        }
        return TerminalRunResult{};
    }

    auto script = writeLaunchScript(command);
    if (!script) {
        return std::unexpected(script.error());
    }
    // Modes that run a script produce exactly one call, so the first list is the whole job.
    const ProcessOutcome outcome = runProcess(
        *tmux, tmuxArguments(mode, target, *script, command, loadShellProfile).constFirst(), limit);
    if (outcome.status == 0) {
        return TerminalRunResult{};
    }
    // With any other failure a new session would not help, and as no shell will run the script, it
    // is removed here.
    if (!meansNoSession(outcome.output)) {
        QFile::remove(*script);
        return std::unexpected(TerminalRunnerError::launchFailed(TargetTerminal::tmux, outcome.output));
    }
    // The script from the failed attempt has not run yet, so the new session uses the same file.
    const QString session = tmuxSessionName(target);
    const QStringList arguments{QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-s"),
                                session, tmuxScriptCommand(*script, loadShellProfile)};
    if (auto started = runCheckedProcess(*tmux, arguments, TargetTerminal::tmux, limit); !started) {
        QFile::remove(*script);
        return std::unexpected(started.error());
    }
    TerminalRunResult result;
    // Set only on this path: -d leaves the session without a window on screen, so the caller needs
    // its name to tell where the command runs.
    result.tmuxDetachedSession = session;
    return result;
}
