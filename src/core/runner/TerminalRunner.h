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
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class BackgroundJobRegistry;
class QThreadPool;
class RunnerPermissions;
class WorkspaceLookup;

// How long a launched tool (script runner, terminal launcher, tmux) may take before it is stopped.
inline constexpr std::chrono::milliseconds terminalRunnerProcessTimeLimit{20'000};

// What a run needs from its surroundings. Each run takes a copy, so a run in flight never reaches back into
// the runner; whatever the pointers name must outlive the runs.
struct TerminalRunnerServices {
    const WorkspaceLookup *workspace = nullptr;
    const RunnerPermissions *permissions = nullptr;
    BackgroundJobRegistry *registry = nullptr;
    std::chrono::milliseconds processTimeLimit = terminalRunnerProcessTimeLimit;
    // Where zorvane-script-runner and zorvane-open are; empty means beside the running executable.
    QString helperDirectory;
    // Where tmux is looked for; absent means the catalogue's fixed places.
    std::optional<QStringList> tmuxCandidatePaths;
};

// Starts one finished shell line where its command wants it: a terminal, tmux, or a captured background
// shell. The runner keeps no state of its own; the blocking part of every run happens on its execution
// queue, a concurrent pool, so runs started one after another may overlap.
class TerminalRunner : public QObject, public ShellText {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultProcessTimeLimit = terminalRunnerProcessTimeLimit;
    static constexpr const char *executionQueueName = "com.zorvane.terminal-runner";
    static constexpr int minimumExecutionThreads = 64;
    static constexpr const char *backgroundJobQueueName = "com.zorvane.background-jobs";
    static constexpr const char *backgroundShellPath = "/bin/zsh";
    // The longest shell line a run accepts, in bytes of UTF-8: the most that Linux lets one argument of a
    // new process hold (MAX_ARG_STRLEN, 32 pages, with its closing NUL), which a background run or a line
    // typed into tmux's pane needs.
    static constexpr qsizetype longestCommandLine = 32 * 4096 - 1;

    using Services = TerminalRunnerServices;

    // Null members of `services` take the system's lookup and permissions and the shared registry; a null
    // `executionQueue` takes sharedExecutionQueue().
    explicit TerminalRunner(QThreadPool *executionQueue = nullptr, Services services = {},
                            QObject *parent = nullptr);

    // The pool named "com.zorvane.terminal-runner" with at least 64 threads, made on first use and kept
    // until the process ends, so that quitting never waits for a running background job.
    static QThreadPool *sharedExecutionQueue();

    // Background jobs, each on a thread of its own for its whole life, without a bound; made on first use
    // and kept until the process ends.
    static QThreadPool *backgroundJobQueue();

    QThreadPool *executionQueue() const { return m_executionQueue; }
    const Services &services() const { return m_services; }

    // Checks and starts the run: the mode is fitted to the terminal, an empty line (not trimmed) fails with
    // emptyCommand, a line holding a NUL character with nulCharacter, a terminal that is not installed with
    // terminalNotInstalled. The checks run on the general background pool, the branch's blocking work on the
    // execution queue, or for a background job on backgroundJobQueue(). Never touches the main thread;
    // callers continue with .then(context, ...). A background run reports the progress value 1 (of a range
    // 0 to 1) as soon as its shell runs, long before its outcome; every other run has started when its
    // outcome says so. Virtual so that the store can be given a stand-in.
    virtual QFuture<TerminalRunOutcome>
    executePreparedCommand(const QString &shellCommand, TargetTerminal targetTerminal,
                           ExecutionMode executionMode, const std::optional<QString> &tmuxTarget,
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
    // `onStarted` is called once the shell runs.
    static std::expected<QString, TerminalRunFailure>
    runBackgroundCommand(const QString &shellCommand, const QString &jobName, bool loadShellProfile,
                         BackgroundJobRegistry &registry, const std::function<void()> &onStarted = {});
    // The shown form of captured output: decoded as UTF-8 (undecodable output counts as empty), trimmed,
    // and cut to "..." plus the last 397 characters when longer than 400 characters.
    static QString backgroundOutputText(const QByteArray &output);
    // Decoded as UTF-8 (undecodable output counts as empty) and trimmed of white space and line breaks.
    static QString decodedTrimmedOutput(const QByteArray &output);

    // The stand-ins for the system's script runner and application opener.
    static QString scriptRunnerPath(const Services &services);
    static QString openerPath(const Services &services);

    // Terminal and iTerm2, driven by script texts given to the script runner.

    // The text escaped for use between AppleScript double quotes; line breaks become joined strings.
    static QString appleScriptStringBody(const QString &text);
    // The Terminal / iTerm2 script for the terminal and mode carried by `item`; "" for other terminals.
    static QString appleScriptText(const CommandItem &item, const QString &command,
                                   bool accessibilityTrusted);
    // May block while the desktop asks the user.
    static std::expected<void, TerminalRunnerError> checkAutomationPermission(const Services &services,
                                                                              TargetTerminal terminal);
    // Hands the script to the script runner on standard input and waits for it within the time limit.
    static std::expected<void, TerminalRunnerError>
    runAppleScript(const Services &services, const QString &script, TargetTerminal terminal);
    // The queue work of a Terminal / iTerm2 run: the automation check, the script, and for a Terminal tab
    // the new-window fallback when key presses are not trusted or are refused.
    static TerminalRunOutcome runAppleScriptWithFallback(const Services &services, TargetTerminal terminal,
                                                         bool tabFallback, bool trusted,
                                                         const QString &fallbackScript,
                                                         const QString &script);
    // The desktop's privacy panes. Linux has none: the request is logged and kept in
    // openedSettingsPanes(), so the interface can still offer the buttons. Main thread.
    static void openAccessibilitySettings();
    static void openAutomationSettings();
    static QList<QUrl> openedSettingsPanes();

    // Launch scripts: "zorvane-<UUID>.sh" in the user's temporary folder, owner-only, deleting itself
    // before it runs the line and ending in the user's login shell.

    // "-l", and "-i" as well when the user's shell profile is to be loaded.
    static QStringList shellFlags(bool loadShellProfile);
    static QString launchScriptContent(const QString &scriptPath, const QString &command);
    // The script's path, or the file system's error.
    static std::expected<QString, PlatformRunError> writeLaunchScript(const QString &command);

    // Ghostty, kitty, WezTerm, and tmux through runTmux().
    static TerminalRunOutcome launchCommandLineTerminal(const Services &services, const QString &command,
                                                        TargetTerminal terminal, ExecutionMode mode,
                                                        const std::optional<QString> &tmuxTarget,
                                                        bool loadShellProfile);
    // Arguments for the application opener (Ghostty, kitty, WezTerm's second step) or for WezTerm itself.
    static QStringList ghosttyArguments(const QString &applicationPath, const QString &scriptPath,
                                        bool loadShellProfile);
    static QStringList kittyArguments(const QString &applicationPath, const QString &scriptPath,
                                      bool loadShellProfile);
    static QStringList weztermSpawnArguments(ExecutionMode mode, const QString &scriptPath,
                                             bool loadShellProfile);
    static QStringList weztermStartArguments(const QString &applicationPath, const QString &scriptPath,
                                             bool loadShellProfile);

    // tmux: a new window, a pane split from the target, or keys typed into the target pane; with no
    // server or session to take a window or pane, a detached session is started instead.
    static TerminalRunOutcome runTmux(const Services &services, const QString &command, ExecutionMode mode,
                                      const std::optional<QString> &target, bool loadShellProfile);
    // One argument list for the window and pane modes, two for typing into a pane.
    static QList<QStringList> tmuxArguments(ExecutionMode mode, const std::optional<QString> &target,
                                            const QString &scriptPath, const QString &command,
                                            bool loadShellProfile);
    static QString tmuxScriptCommand(const QString &scriptPath, bool loadShellProfile);
    static QString tmuxSessionName(const std::optional<QString> &target);

private:
    QThreadPool *m_executionQueue = nullptr;
    Services m_services;
};
