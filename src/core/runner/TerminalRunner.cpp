#include "core/runner/TerminalRunner.h"

#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/RunnerPermissions.h"
#include "platform/Process.h"
#include "platform/WorkspaceLookup.h"

#include <QPromise>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>

namespace {

constexpr int shownOutputLength = 400;
constexpr int shownOutputTail = 397;

// `started` is called once the command's own process runs, where that comes before the outcome (a
// background shell); the other branches' outcome is their start.
using BranchWork = std::function<TerminalRunOutcome(const std::function<void()> &started)>;

TerminalRunner::Services resolved(TerminalRunner::Services services) {
    if (services.workspace == nullptr) {
        services.workspace = &WorkspaceLookup::system();
    }
    if (services.permissions == nullptr) {
        services.permissions = &RunnerPermissions::system();
    }
    if (services.registry == nullptr) {
        services.registry = &BackgroundJobRegistry::shared();
    }
    return services;
}

// Steps up to the hand-over: they only read and compute, and run on the general background pool.
std::expected<BranchWork, TerminalRunFailure> prepareRun(const TerminalRunner::Services &services,
                                                         const QString &shellCommand, TargetTerminal terminal,
                                                         ExecutionMode executionMode,
                                                         const std::optional<QString> &tmuxTarget,
                                                         const QString &jobName, bool loadShellProfile) {
    const ExecutionMode mode = normalizedExecutionMode(terminal, executionMode);
    if (shellCommand.isEmpty()) {
        return std::unexpected(TerminalRunnerError::emptyCommand());
    }
    // A shell takes its line as a C string: everything after a NUL would be lost, and the part before it
    // run alone.
    if (shellCommand.contains(QChar::Null)) {
        return std::unexpected(TerminalRunnerError::nulCharacter());
    }
    // Refused before anything starts: the system would refuse the shell itself, and a value filled in
    // from outside (a link) is not bounded otherwise.
    if (const qsizetype length = shellCommand.toUtf8().size(); length > TerminalRunner::longestCommandLine) {
        return std::unexpected(
            TerminalRunnerError::commandTooLong(length, TerminalRunner::longestCommandLine));
    }
    if (!isInstalled(terminal, *services.workspace)) {
        return std::unexpected(TerminalRunnerError::terminalNotInstalled(terminal));
    }

    switch (terminal) {
    case TargetTerminal::background:
        return [registry = services.registry, shellCommand, jobName,
                loadShellProfile](const std::function<void()> &started) -> TerminalRunOutcome {
            auto output = TerminalRunner::runBackgroundCommand(shellCommand, jobName, loadShellProfile,
                                                               *registry, started);
            if (!output) {
                return std::unexpected(output.error());
            }
            TerminalRunResult result;
            if (!output->isEmpty()) {
                result.backgroundOutput = *output;
            }
            return result;
        };
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty:
    case TargetTerminal::wezterm:
    case TargetTerminal::tmux:
        return [services, shellCommand, terminal, mode, tmuxTarget,
                loadShellProfile](const std::function<void()> &) {
            return TerminalRunner::launchCommandLineTerminal(services, shellCommand, terminal, mode,
                                                             tmuxTarget, loadShellProfile);
        };
    case TargetTerminal::terminalApp:
    case TargetTerminal::iTerm2:
        break;
    }

    const bool tabFallback = terminal == TargetTerminal::terminalApp && mode == ExecutionMode::newTab;
    const bool trusted = tabFallback && services.permissions->isAccessibilityTrusted();
    CommandItem item;
    item.name = QStringLiteral("Run");
    item.command = shellCommand;
    item.targetTerminal = terminal;
    item.executionMode = mode;
    const QString script = TerminalRunner::appleScriptText(item, shellCommand, trusted);
    const QString fallbackScript =
        tabFallback ? TerminalRunner::appleScriptText(item, shellCommand, false) : QString();
    return [services, terminal, tabFallback, trusted, fallbackScript, script](const std::function<void()> &) {
        return TerminalRunner::runAppleScriptWithFallback(services, terminal, tabFallback, trusted,
                                                          fallbackScript, script);
    };
}

} // namespace

TerminalRunner::TerminalRunner(QThreadPool *executionQueue, Services services, QObject *parent)
    : QObject(parent), m_executionQueue(executionQueue != nullptr ? executionQueue : sharedExecutionQueue()),
      m_services(resolved(services)) {}

QThreadPool *TerminalRunner::sharedExecutionQueue() {
    static QThreadPool *const queue = [] {
        auto *pool = new QThreadPool;
        pool->setObjectName(QString::fromLatin1(executionQueueName));
        pool->setMaxThreadCount(std::max(minimumExecutionThreads, QThread::idealThreadCount()));
        return pool;
    }();
    return queue;
}

QThreadPool *TerminalRunner::backgroundJobQueue() {
    static QThreadPool *const queue = [] {
        auto *pool = new QThreadPool;
        pool->setObjectName(QString::fromLatin1(backgroundJobQueueName));
        pool->setMaxThreadCount(std::numeric_limits<int>::max());
        return pool;
    }();
    return queue;
}

QFuture<TerminalRunOutcome>
TerminalRunner::executePreparedCommand(const QString &shellCommand, TargetTerminal targetTerminal,
                                       ExecutionMode executionMode, const std::optional<QString> &tmuxTarget,
                                       const QString &jobName, bool loadShellProfile) const {
    // Resolved exactly once: by the check that fails or by the branch's work item.
    auto promise = std::make_shared<QPromise<TerminalRunOutcome>>();
    QFuture<TerminalRunOutcome> future = promise->future();
    promise->setProgressRange(0, 1);
    promise->start();
    QThreadPool::globalInstance()->start([promise, queue = m_executionQueue, services = m_services,
                                          shellCommand, targetTerminal, executionMode, tmuxTarget, jobName,
                                          loadShellProfile] {
        auto prepared = prepareRun(services, shellCommand, targetTerminal, executionMode, tmuxTarget, jobName,
                                   loadShellProfile);
        if (!prepared) {
            promise->addResult(TerminalRunOutcome(std::unexpected(prepared.error())));
            promise->finish();
            return;
        }
        // A background job waits for its shell as long as the shell runs: on a thread of its own, so any
        // number of jobs run at once and no other run ever waits behind one.
        QThreadPool *const runOn =
            targetTerminal == TargetTerminal::background ? TerminalRunner::backgroundJobQueue() : queue;
        runOn->start([promise, work = std::move(*prepared)] {
            promise->addResult(work([&promise] { promise->setProgressValue(1); }));
            promise->finish();
        });
    });
    return future;
}

ProcessOutcome TerminalRunner::runProcess(const QString &executablePath, const QStringList &arguments,
                                          std::chrono::milliseconds timeLimit) {
    Process::Options options;
    options.program = executablePath;
    options.arguments = arguments;
    auto started = Process::start(options);
    if (!started) {
        return {-1, L10n::systemErrorAt(started.error().program, started.error().errorNumber)};
    }
    Process &process = **started;
    if (!process.waitForFinished(Process::Clock::now() + timeLimit)) {
        // Whether it really ends is not awaited; the process handle collects it whenever it does.
        process.sendSignal(SIGTERM);
        return {-1, timeoutText(timeLimit)};
    }
    return {process.terminationStatus(), decodedTrimmedOutput(process.output())};
}

std::expected<void, TerminalRunnerError>
TerminalRunner::runCheckedProcess(const QString &executablePath, const QStringList &arguments,
                                  TargetTerminal terminal, std::chrono::milliseconds timeLimit) {
    const ProcessOutcome outcome = runProcess(executablePath, arguments, timeLimit);
    if (outcome.status == 0) {
        return {};
    }
    const QString message =
        outcome.output.isEmpty() ? QStringLiteral("exit ") + QString::number(outcome.status) : outcome.output;
    return std::unexpected(TerminalRunnerError::launchFailed(terminal, message));
}

QString TerminalRunner::timeoutText(std::chrono::milliseconds timeLimit) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeLimit).count();
    return L10n::format("error.terminal_timeout", QString::number(seconds));
}

std::expected<QString, TerminalRunFailure>
TerminalRunner::runBackgroundCommand(const QString &shellCommand, const QString &jobName,
                                     bool loadShellProfile, BackgroundJobRegistry &registry,
                                     const std::function<void()> &onStarted) {
    Process::Options options;
    options.program = QString::fromLatin1(backgroundShellPath);
    options.arguments =
        loadShellProfile
            ? QStringList{QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), shellCommand}
            : QStringList{QStringLiteral("-l"), QStringLiteral("-c"), shellCommand};
    // An interactive shell must not wait for a user at the keyboard.
    options.input = loadShellProfile ? Process::Input::nullDevice : Process::Input::inherit;
    // The job's own group lets a stop reach what the shell left behind after it exited.
    options.newSession = true;
    auto started = Process::start(options);
    if (!started) {
        return std::unexpected(
            PlatformRunError{L10n::systemErrorAt(started.error().program, started.error().errorNumber)});
    }
    const std::shared_ptr<Process> process = *started;
    const QUuid id = registry.registerJob(jobName, process);
    if (onStarted)
        onStarted();
    // Until every writer has closed the output, then until the shell has exited: no time limit.
    process->waitForFinished();
    if (registry.removeJob(id)) {
        return std::unexpected(TerminalRunnerError::backgroundCancelled());
    }
    const QString text = backgroundOutputText(process->output());
    if (process->terminationStatus() != 0) {
        return std::unexpected(
            TerminalRunnerError::backgroundCommandFailed(process->terminationStatus(), text));
    }
    return text;
}

QString TerminalRunner::decodedTrimmedOutput(const QByteArray &output) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(output);
    if (decoder.hasError()) {
        return {};
    }
    return text.trimmed();
}

QString TerminalRunner::backgroundOutputText(const QByteArray &output) {
    const QString text = decodedTrimmedOutput(output);
    // Counted in characters as the reader sees them, so a cut never splits one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype tailStart = 0;
    int characters = 0;
    while (finder.toPreviousBoundary() >= 0) {
        ++characters;
        if (characters == shownOutputTail) {
            tailStart = finder.position();
        } else if (characters > shownOutputLength) {
            return QStringLiteral("...") + text.mid(tailStart);
        }
    }
    return text;
}
