#pragma once

#include "core/model/CommandItem.h"
#include "core/model/ModelEnums.h"
#include "core/runner/ShellText.h"
#include "core/runner/TerminalRunResult.h"
#include "core/runner/TerminalRunnerError.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

class BackgroundJobRegistry;
class QThreadPool;
class RunnerPermissions;
class WorkspaceLookup;

// What a run needs from its surroundings. Each run takes a copy, so a run in flight never reaches back into
// the runner; whatever the pointers name must outlive the runs.
struct TerminalRunnerServices {
    const WorkspaceLookup *workspace = nullptr;
    const RunnerPermissions *permissions = nullptr;
    BackgroundJobRegistry *registry = nullptr;
    std::chrono::milliseconds processTimeLimit{20'000};
};

// Starts one finished shell line where its command wants it: a terminal, tmux, or a captured background
// shell. The runner keeps no state of its own; the blocking part of every run happens on its execution
// queue, a concurrent pool, so runs started one after another may overlap.
class TerminalRunner : public QObject, public ShellText {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultProcessTimeLimit =
        TerminalRunnerServices{}.processTimeLimit;
    static constexpr const char *executionQueueName = "com.zorvane.terminal-runner";
    // A background job holds a thread for its whole life.
    static constexpr int minimumExecutionThreads = 64;
    static constexpr const char *backgroundShellPath = "/bin/zsh";

    using Services = TerminalRunnerServices;

    // Null members of `services` take the system's lookup and permissions and the shared registry; a null
    // `executionQueue` takes sharedExecutionQueue().
    explicit TerminalRunner(QThreadPool *executionQueue = nullptr, Services services = {},
                            QObject *parent = nullptr);

    // The pool named "com.zorvane.terminal-runner" with at least 64 threads, made on first use and kept
    // until the process ends, so that quitting never waits for a running background job.
    static QThreadPool *sharedExecutionQueue();

    QThreadPool *executionQueue() const { return m_executionQueue; }
    const Services &services() const { return m_services; }

    // Checks and starts the run: the mode is fitted to the terminal, an empty line (not trimmed) fails with
    // emptyCommand, a terminal that is not installed with terminalNotInstalled. The checks run on the
    // general background pool, the branch's blocking work on the execution queue. Never touches the main
    // thread; callers continue with .then(context, ...).
    QFuture<TerminalRunOutcome> executePreparedCommand(const QString &shellCommand,
                                                       TargetTerminal targetTerminal,
                                                       ExecutionMode executionMode,
                                                       const std::optional<QString> &tmuxTarget,
                                                       const QString &jobName, bool loadShellProfile) const;

    // Runs an executable with the application's environment, directory and standard input; output and
    // errors are read together, decoded as UTF-8 and trimmed. Status -1 when it cannot be started (the
    // output is then the launch error's description) or runs past `timeLimit` (it is sent SIGTERM and the
    // output is the localised time-out text). Never fails. Blocks the calling thread.
    static ProcessOutcome runProcess(const QString &executablePath, const QStringList &arguments,
                                     std::chrono::milliseconds timeLimit = defaultProcessTimeLimit);
    // runProcess(), failing with launchFailed(terminal, output or "exit <status>") for any status but 0.
    static std::expected<void, TerminalRunnerError>
    runCheckedProcess(const QString &executablePath, const QStringList &arguments, TargetTerminal terminal,
                      std::chrono::milliseconds timeLimit = defaultProcessTimeLimit);
    // The localised "error.terminal_timeout" text for a limit, in whole seconds.
    static QString timeoutText(std::chrono::milliseconds timeLimit);

    // Runs the line with "/bin/zsh" to its end on the calling thread and lists it in `registry` meanwhile.
    // Returns the trimmed output, shortened to "..." and its last 397 characters when longer than 400.
    // Fails with backgroundCommandFailed (status not 0), backgroundCancelled (stopped through the registry)
    // or, unchanged, the platform's error when the shell cannot be started.
    static std::expected<QString, TerminalRunFailure> runBackgroundCommand(const QString &shellCommand,
                                                                           const QString &jobName,
                                                                           bool loadShellProfile,
                                                                           BackgroundJobRegistry &registry);
    // The shown form of captured output: decoded as UTF-8 (undecodable output counts as empty), trimmed,
    // and cut to "..." plus the last 397 characters when longer than 400 characters.
    static QString backgroundOutputText(const QByteArray &output);
    // Decoded as UTF-8 (undecodable output counts as empty) and trimmed of white space and line breaks.
    static QString decodedTrimmedOutput(const QByteArray &output);

    // Branches, each run on the execution queue. The terminal branches are completed by the AppleScript,
    // command-line and tmux launchers; until then they report the terminal as not installed.

    // The Terminal / iTerm2 script for the terminal and mode carried by `item`; "" for other terminals.
    static QString appleScriptText(const CommandItem &item, const QString &command,
                                   bool accessibilityTrusted);
    static TerminalRunOutcome runAppleScriptWithFallback(const Services &services, TargetTerminal terminal,
                                                         bool tabFallback, bool trusted,
                                                         const QString &fallbackScript,
                                                         const QString &script);
    // Ghostty, kitty, WezTerm, and tmux through runTmux().
    static TerminalRunOutcome launchCommandLineTerminal(const Services &services, const QString &command,
                                                        TargetTerminal terminal, ExecutionMode mode,
                                                        const std::optional<QString> &tmuxTarget,
                                                        bool loadShellProfile);
    static TerminalRunOutcome runTmux(const Services &services, const QString &command, ExecutionMode mode,
                                      const std::optional<QString> &target, bool loadShellProfile);

private:
    QThreadPool *m_executionQueue = nullptr;
    Services m_services;
};
