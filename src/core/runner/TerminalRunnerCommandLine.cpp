// TerminalRunner, Ghostty, kitty and WezTerm: their argument lists and how each is started.
#include "core/model/TerminalCatalogue.h"
#include "core/runner/TerminalRunner.h"
#include "platform/WorkspaceLookup.h"

#include <QFile>

namespace {

// The kitty and WezTerm lists pass this path as an argument of its own; Ghostty's list spells the
// same path inside a longer string.
const QString zsh = QStringLiteral("/bin/zsh");

// A launch that did not happen leaves nothing for a terminal to delete.
TerminalRunOutcome failedLaunch(const QString &scriptPath, const TerminalRunnerError &error) {
    // The script deletes itself only when a shell runs it, so after a failed start it has to be
    // removed here.
    QFile::remove(scriptPath);
    return std::unexpected(error);
}

} // namespace

// Ghostty takes the whole command line as one argument, so the flags are joined with spaces and
// the path is quoted and escaped by hand. With the profile loaded, the argument reads
// --command=/bin/zsh -l -i "<scriptPath>".
QStringList TerminalRunner::ghosttyArguments(const QString &applicationPath, const QString &scriptPath,
                                             bool loadShellProfile) {
    return {QStringLiteral("-na"), applicationPath, QStringLiteral("--args"),
            QStringLiteral("--command=/bin/zsh ") + shellFlags(loadShellProfile).join(u' ') +
                QStringLiteral(" \"") + escapeForShellDoubleQuotes(scriptPath) + u'"'};
}

// Each word is a separate argument here, so the script path needs no quoting, unlike in
// ghosttyArguments.
QStringList TerminalRunner::kittyArguments(const QString &applicationPath, const QString &scriptPath,
                                           bool loadShellProfile) {
    return QStringList{QStringLiteral("-na"), applicationPath, QStringLiteral("--args"),
                       QStringLiteral("--single-instance"), zsh} +
           shellFlags(loadShellProfile) + QStringList{scriptPath};
}

// These arguments go straight to the WezTerm executable, not to the opener. The "--" ends
// WezTerm's own options, so that -l and -i reach zsh.
QStringList TerminalRunner::weztermSpawnArguments(ExecutionMode mode, const QString &scriptPath,
                                                  bool loadShellProfile) {
    QStringList arguments{QStringLiteral("cli"), QStringLiteral("spawn")};
    // Every other mode falls through to a plain spawn, without the flag.
    if (mode == ExecutionMode::newWindow) {
        arguments.append(QStringLiteral("--new-window"));
    }
    arguments << QStringLiteral("--") << zsh;
    return arguments + shellFlags(loadShellProfile) + QStringList{scriptPath};
}

// The fallback for when spawning fails. It goes through the opener and takes no mode, so a new
// window and a new tab start alike.
QStringList TerminalRunner::weztermStartArguments(const QString &applicationPath, const QString &scriptPath,
                                                  bool loadShellProfile) {
    return QStringList{QStringLiteral("-na"),   applicationPath,      QStringLiteral("--args"),
                       QStringLiteral("start"), QStringLiteral("--"), zsh} +
           shellFlags(loadShellProfile) + QStringList{scriptPath};
}

// The checks come before the script is written, so a refused or missing terminal leaves no file
// behind. Once a terminal has started, the script stays on disk for the shell to delete; removing
// it here could take it away before it is read.
TerminalRunOutcome TerminalRunner::launchCommandLineTerminal(const Services &services, const QString &command,
                                                             TargetTerminal terminal, ExecutionMode mode,
                                                             const std::optional<QString> &tmuxTarget,
                                                             bool loadShellProfile) {
    if (terminal == TargetTerminal::tmux) {
        return runTmux(services, command, mode, tmuxTarget, loadShellProfile);
    }
    if (terminal != TargetTerminal::ghostty && terminal != TargetTerminal::kitty &&
        terminal != TargetTerminal::wezterm) {
        // Not started from the command line; the entry never sends them here.
        return std::unexpected(TerminalRunnerError::terminalNotInstalled(terminal));
    }
    const std::optional<QString> application = applicationURL(terminal, *services.workspace);
    if (!application) {
        return std::unexpected(TerminalRunnerError::terminalNotInstalled(terminal));
    }
    auto script = writeLaunchScript(command);
    if (!script) {
        return std::unexpected(script.error());
    }
    const QString opener = openerPath(services);
    const auto limit = services.processTimeLimit;

    switch (terminal) {
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty: {
        // The mode plays no part for these two: both get the same arguments whichever mode was
        // asked for.
        const QStringList arguments = terminal == TargetTerminal::ghostty
                                          ? ghosttyArguments(*application, *script, loadShellProfile)
                                          : kittyArguments(*application, *script, loadShellProfile);
        if (auto started = runCheckedProcess(opener, arguments, terminal, limit); !started) {
            return failedLaunch(*script, started.error());
        }
        break;
    }
    case TargetTerminal::wezterm: {
        // WezTerm's own tool is the executable itself; it only reaches a WezTerm that is already running.
        const ProcessOutcome spawned =
            runProcess(*application, weztermSpawnArguments(mode, *script, loadShellProfile), limit);
        // Any non-zero status leads to the fallback, whatever its cause. Only a failure of the
        // fallback itself ends the run with an error.
        if (spawned.status != 0) {
            auto started = runCheckedProcess(
                opener, weztermStartArguments(*application, *script, loadShellProfile), terminal, limit);
            if (!started) {
                return failedLaunch(*script, started.error());
            }
        }
        // The outcome is ignored on purpose: the command has already been handed over, so a
        // failure here must not report the run as failed.
        runProcess(opener, {QStringLiteral("-a"), *application}, limit);
        break;
    }
    // The checks at the top have already returned for these, so the switch does not reach them.
    case TargetTerminal::terminalApp:
    case TargetTerminal::iTerm2:
    case TargetTerminal::tmux:
    case TargetTerminal::background:
        break;
    }
    return TerminalRunResult{};
}
