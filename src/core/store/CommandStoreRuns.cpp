/*
 * Runs commands for the store and turns each outcome into store state. A run claims the running
 * mark through beginRun, launch builds the shell line and calls the runner on the global thread
 * pool, and a continuation bound to the store reports the start, records output or error and
 * releases the mark with finishRun. One shared RunStart travels with the run, so whichever step
 * first learns whether the command began answers the caller and later reports do nothing. The last
 * functions choose and remember the values of template variables, which a later run can fall back
 * on.
 */
#include "core/store/CommandStore.h"

#include "core/l10n/L10n.h"
#include "core/runner/TerminalRunner.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPromise>
#include <QThreadPool>
#include <QVariantMap>

#include <algorithm>

namespace {

bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

// Whether the command itself ran: a failure of its own, or a stop by the user, says it did; a refusal or a
// terminal that could not be reached says it never began.
bool runStarted(const TerminalRunOutcome &outcome) {
    if (outcome)
        return true;
    // A PlatformRunError gives null here and so counts as not begun.
    const auto *error = std::get_if<TerminalRunnerError>(&outcome.error());
    return error && (error->kind() == TerminalRunnerError::Kind::backgroundCommandFailed ||
                     error->kind() == TerminalRunnerError::Kind::backgroundCancelled);
}

// Reads the variant as one of two types; a further alternative would make the std::get below
// throw.
QString failureText(const TerminalRunFailure &failure) {
    if (const auto *platformError = std::get_if<PlatformRunError>(&failure))
        return platformError->localizedDescription;
    const auto &error = std::get<TerminalRunnerError>(failure);
    const std::optional<QString> recovery = error.recoverySuggestion();
    return recovery ? error.errorDescription() + QLatin1Char(' ') + *recovery : error.errorDescription();
}

} // namespace

// Tells the one who asked for a run, once, whether the command began.
class CommandStore::RunStart {
public:
    explicit RunStart(RunStartReport report) : m_report(std::move(report)) {}

    // False once the report has been given, and also from the beginning when the caller passed no
    // report.
    bool pending() const { return bool(m_report); }
    void started() { settle(std::nullopt); }
    void failed(const QString &reason) { settle(reason); }
    void report(const TerminalRunOutcome &outcome) {
        if (runStarted(outcome))
            started();
        else
            failed(failureText(outcome.error()));
    }

private:
    // The member is emptied before the callback is called, so a callback that leads back here
    // finds nothing left to call. An absent failure means the command began.
    void settle(const std::optional<QString> &failure) {
        if (m_report)
            std::exchange(m_report, {})(failure);
    }

    RunStartReport m_report;
};

// One "all sub-commands" run while it goes through the folder's children.
struct CommandStore::AllSubcommandsRun {
    CommandItem item;
    std::optional<QString> inheritedDirectory;
    VariableValues variables;
    // Index of the sub-command to launch next; it moves on before the launch, not after the
    // outcome.
    qsizetype next = 0;
    // One "[name] output" entry for each child that returned background output, published together
    // when the last child has succeeded.
    QStringList outputLines;
    // Stays true once a child has set it, so the notice is raised at the end of the run and not
    // between children.
    bool usedWindowFallback = false;
    // Finished when the run has ended; dropped unfinished (and so cancelled) if the store goes first.
    QPromise<void> finished;
    std::shared_ptr<RunStart> start;
};

// The returned future carries no outcome: it finishes after concludeRun, and a refused run gives
// one that is already finished. The reason for a refusal reaches the caller only through onStart.
QFuture<void> CommandStore::run(const CommandItem &item, const QList<QUuid> &parentPath,
                                const VariableValues &variables, RunStartReport onStart) {
    auto start = std::make_shared<RunStart>(std::move(onStart));
    if (!beginRun(item, *start))
        return QtFuture::makeReadyFuture();
    const std::optional<QString> inherited = inheritedWorkingDirectory(parentPath);
    // Copied here because buildLine is called on a pool thread, where the store's members must not
    // be read while the store's own thread may change them.
    const EmptyDirectoryBehavior behavior = m_emptyDirectoryBehavior;
    auto buildLine = [item, inherited, behavior, variables] {
        return TerminalRunner::shellCommandLine(item, inherited, behavior, variables);
    };
    return launch(std::move(buildLine), item.targetTerminal, item.executionMode, item.trimmedTmuxTarget(),
                  item.name, start)
        .then(this, [this, item, parentPath, variables, start](const TerminalRunOutcome &outcome) {
            concludeRun(outcome, item, parentPath, variables, *start);
        });
}

// Runs the folders along the path and then the item as one shell line. For the path A, B and the
// item C the chain is A, B, C: terminal, mode and tmux target come from A, while the job name, the
// running mark and the recorded output belong to C.
QFuture<void> CommandStore::runChain(const CommandItem &item, const QList<QUuid> &parentPath,
                                     const VariableValues &variables, RunStartReport onStart) {
    auto start = std::make_shared<RunStart>(std::move(onStart));
    if (!beginRun(item, *start))
        return QtFuture::makeReadyFuture();
    // The item is appended last, so the chain is never empty and first() holds even for an empty
    // path, where the item is its own top.
    const QList<CommandItem> chain = itemsAlong(parentPath) + QList<CommandItem>{item};
    const CommandItem &top = chain.first();
    const EmptyDirectoryBehavior behavior = m_emptyDirectoryBehavior;
    auto buildLine = [chain, behavior, variables] {
        return TerminalRunner::chainedShellCommand(chain, behavior, variables);
    };
    return launch(std::move(buildLine), top.targetTerminal, top.executionMode, top.trimmedTmuxTarget(),
                  item.name, start)
        .then(this, [this, item, parentPath, variables, start](const TerminalRunOutcome &outcome) {
            concludeRun(outcome, item, parentPath, variables, *start);
        });
}

QFuture<void> CommandStore::runAllSubcommands(const CommandItem &item, const QList<QUuid> &parentPath,
                                              const VariableValues &variables, RunStartReport onStart) {
    auto start = std::make_shared<RunStart>(std::move(onStart));
    // Checked before beginRun, so that a folder without children leaves the notices and output of
    // the previous run in place and does not take the running mark.
    if (item.subcommands.isEmpty()) {
        start->failed(TerminalRunnerError::emptyCommand().errorDescription());
        return QtFuture::makeReadyFuture();
    }
    if (!beginRun(item, *start))
        return QtFuture::makeReadyFuture();
    auto run = std::make_shared<AllSubcommandsRun>();
    run->start = start;
    run->item = item;
    // The folder's own directory counts for its children.
    run->inheritedDirectory = inheritedWorkingDirectory(parentPath + QList<QUuid>{item.id});
    run->variables = variables;
    run->finished.start();
    QFuture<void> finished = run->finished.future();
    // Launches the first child only; each later one is launched by the continuation of the one
    // before it.
    runNextSubcommand(run);
    return finished;
}

// Launches one direct child and returns; the continuation calls this again after a success. With
// three children of which the second fails, the third is not launched, the folder gets no success
// mark and the collected lines are not published, though the first child's background output is
// already among the recent runs.
void CommandStore::runNextSubcommand(const std::shared_ptr<AllSubcommandsRun> &run) {
    if (run->next == run->item.subcommands.size()) {
        if (run->usedWindowFallback && !accessibilityNoticeDismissed())
            setAccessibilityFallbackNotice(true);
        if (!run->outputLines.isEmpty())
            setLastBackgroundOutput(run->outputLines.join(QLatin1Char('\n')));
        // The marks belong to the folder, whose id beginRun took, and not to the child that ran
        // last.
        markRunSucceeded(run->item.id);
        finishRun(run->item.id);
        run->finished.finish();
        return;
    }

    // A copy, since the mode may be changed below for this run alone and the stored item must keep
    // its own.
    CommandItem subcommand = run->item.subcommands.at(run->next++);
    // Taking over the active window would run each command where the previous one still runs.
    if (subcommand.targetTerminal != TargetTerminal::background &&
        subcommand.executionMode == ExecutionMode::activeWindow) {
        subcommand.executionMode = ExecutionMode::newTab;
        subcommand.keepCurrentDirectory = false;
    }
    const EmptyDirectoryBehavior behavior = m_emptyDirectoryBehavior;
    auto buildLine = [subcommand, inherited = run->inheritedDirectory, behavior, values = run->variables] {
        return TerminalRunner::shellCommandLine(subcommand, inherited, behavior, values);
    };
    // The continuation's shared pointer keeps the run's state alive between children; nothing else
    // holds on to it once runAllSubcommands has returned.
    launch(std::move(buildLine), subcommand.targetTerminal, subcommand.executionMode,
           subcommand.trimmedTmuxTarget(), subcommand.name, run->start)
        .then(this, [this, run, subcommand](const TerminalRunOutcome &outcome) {
            // Only the first sub-command decides: once one ran, the run has begun.
            run->start->report(outcome);
            // Called again for each child that ran, but the values are the same, so the later
            // calls find nothing changed and write no settings.
            if (runStarted(outcome))
                rememberVariableValues(run->variables);
            if (!outcome) {
                handleRunFailure(outcome.error(), subcommand);
                finishRun(run->item.id);
                run->finished.finish();
                return;
            }
            if (outcome->tmuxDetachedSession)
                setTmuxDetachedSession(outcome->tmuxDetachedSession);
            if (outcome->backgroundOutput) {
                // Both texts go into one arg call, which fills the places in a single pass: a "%2"
                // inside a command's name stays as it is. A child named build with the output ok
                // gives "[build] ok".
                run->outputLines.append(
                    QStringLiteral("[%1] %2").arg(subcommand.name, *outcome->backgroundOutput));
                appendBackgroundRun(subcommand.name, *outcome->backgroundOutput, 0);
            }
            run->usedWindowFallback = run->usedWindowFallback || outcome->usedWindowFallbackForTerminalTab;
            runNextSubcommand(run);
        });
}

// Claims the running mark and clears what the last run left behind. On false the start has been
// settled with a reason and no other state has changed, so the caller must not go on to launch or
// finishRun.
bool CommandStore::beginRun(const CommandItem &item, RunStart &start) {
    // A store made without a runner (only tests do so) has nothing to run with.
    if (!m_terminalRunner) {
        // Still a refusal, though without a text: the report receives an optional that holds a
        // value, and only nullopt stands for a start.
        start.failed(QString());
        return false;
    }
    // Only the same command is refused. Another one may start meanwhile and takes the mark over,
    // which is why finishRun compares ids before it clears.
    if (m_runningCommandID == item.id) {
        start.failed(L10n::string("error.already_running"));
        return false;
    }
    // The handlers set a notice only when their outcome has one, so without this reset an old
    // error or output would stay beside the new run.
    setLastError(std::nullopt);
    setShellProfileEnabledNotice(false);
    setAccessibilityFallbackNotice(false);
    setTmuxDetachedSession(std::nullopt);
    setLastBackgroundOutput(std::nullopt);
    setRunningCommandID(item.id);
    return true;
}

// Moves building the line and calling the runner off the caller's thread. Whatever the pool needs
// is copied into the lambda, so a setting changed after this call does not affect the run.
QFuture<TerminalRunOutcome> CommandStore::launch(std::function<QString()> buildLine, TargetTerminal terminal,
                                                 ExecutionMode mode, const std::optional<QString> &tmuxTarget,
                                                 const QString &jobName,
                                                 const std::shared_ptr<RunStart> &start) {
    // A background shell reports that it runs long before its outcome; only someone waiting for the start
    // needs to hear of it.
    const bool watchStart = terminal == TargetTerminal::background && start->pending();
    return QtFuture::makeReadyFuture()
        .then(QThreadPool::globalInstance(),
              [store = QPointer<CommandStore>(this), buildLine = std::move(buildLine),
               runner = m_terminalRunner, terminal, mode, tmuxTarget, jobName,
               loadShellProfile = m_loadShellProfile, start, watchStart] {
                  QFuture<TerminalRunOutcome> outcome = runner->executePreparedCommand(
                      buildLine(), terminal, mode, tmuxTarget, jobName, loadShellProfile);
                  // The pool thread neither settles the start nor touches the store; it posts the
                  // watching to the application object. The watcher becomes a child of the store,
                  // and a QObject must live in the same thread as its parent.
                  if (watchStart)
                      QMetaObject::invokeMethod(
                          QCoreApplication::instance(),
                          [store, outcome, start] {
                              // Tested when the posted call arrives, since the store may have gone
                              // while it was queued.
                              if (store)
                                  store->watchStart(outcome, start);
                          },
                          Qt::QueuedConnection);
                  // The step returns a future inside a future; unwrap makes the result finish with
                  // the runner's outcome and not with the mere call.
                  return outcome;
              })
        .unwrap();
}

// Takes the first progress value above 0 as the sign that the shell runs. If none arrives, the
// outcome settles the start instead; whichever comes second has no effect.
void CommandStore::watchStart(const QFuture<TerminalRunOutcome> &outcome,
                              const std::shared_ptr<RunStart> &start) {
    auto *watcher = new QFutureWatcher<TerminalRunOutcome>(this);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, watcher, [start](int value) {
        if (value > 0)
            start->started();
    });
    // The connections stand before setFuture so that no signal of a job already under way is
    // missed. The watcher deletes itself at the end, or goes with the store as its child.
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(outcome);
}

// The common end of run and runChain, for success and failure alike. The caller's report comes
// first, and the running mark is released last, after the handlers have set their state.
void CommandStore::concludeRun(const TerminalRunOutcome &outcome, const CommandItem &item,
                               const QList<QUuid> &parentPath, const VariableValues &variables,
                               RunStart &start) {
    start.report(outcome);
    // Only values that a command really ran with are offered again: a refused or unreachable run would
    // otherwise keep whatever a link carried, and fail the same way at every later run.
    if (runStarted(outcome))
        rememberVariableValues(variables);
    if (outcome)
        handleRunSuccess(*outcome, item, parentPath);
    else
        handleRunFailure(outcome.error(), item);
    // Needed after a failure too: with the mark left in place, beginRun would refuse this command
    // as already running.
    finishRun(item.id);
}

void CommandStore::handleRunSuccess(const TerminalRunResult &result, const CommandItem &item,
                                    const QList<QUuid> &parentPath) {
    if (result.usedWindowFallbackForTerminalTab && !accessibilityNoticeDismissed())
        setAccessibilityFallbackNotice(true);
    if (result.tmuxDetachedSession)
        setTmuxDetachedSession(result.tmuxDetachedSession);
    // Tests whether there is an output, not whether it has text: a background command that printed
    // nothing is recorded as well.
    if (result.backgroundOutput) {
        setLastBackgroundOutput(result.backgroundOutput);
        appendBackgroundRun(item.name, *result.backgroundOutput, 0);
    }
    markRunSucceeded(item.id);
    // Only a folder shown at the current level is opened; one run from elsewhere stays where it is.
    if (!item.subcommands.isEmpty() && parentPath == m_navigationPath)
        enter(item.id, false);
}

void CommandStore::handleRunFailure(const TerminalRunFailure &failure, const CommandItem &item) {
    if (const auto *error = std::get_if<TerminalRunnerError>(&failure)) {
        // Recorded before the kind is tested, so a stopped job still appears among the recent runs
        // although it sets no error.
        recordRunFailure(*error, item);
        // The user stopped the job; there is nothing to warn about.
        if (error->kind() != TerminalRunnerError::Kind::backgroundCancelled)
            setLastError(*error);
        return;
    }
    // Wrapped in a TerminalRunnerError, so that the last error has one type whatever failed.
    const auto &platformError = std::get<PlatformRunError>(failure);
    setLastError(
        TerminalRunnerError::appleScriptExecutionFailed(std::nullopt, platformError.localizedDescription));
}

// Leaves a record for the same two kinds that runStarted counts as begun; a run that never began
// adds nothing to the recent runs.
void CommandStore::recordRunFailure(const TerminalRunnerError &error, const CommandItem &item) {
    if (const auto *failed = error.as<TerminalRunnerError::BackgroundCommandFailed>())
        appendBackgroundRun(item.name, failed->output, failed->exitCode);
    else if (error.kind() == TerminalRunnerError::Kind::backgroundCancelled)
        appendBackgroundRun(item.name, L10n::string("background.stopped"), stoppedJobExitCode);
}

void CommandStore::markRunSucceeded(const QUuid &itemID) {
    setLastRunSucceededID(itemID);
    // A later success of the same command renews the mark; the earlier run's clearing must not cut it short.
    const quint64 generation = ++m_successMarkGeneration;
    m_scheduler(successMarkDuration, this, [this, itemID, generation] {
        if (m_successMarkGeneration == generation && m_lastRunSucceededID == itemID)
            setLastRunSucceededID(std::nullopt);
    });
}

void CommandStore::finishRun(const QUuid &itemID) {
    // A run of another command started meanwhile owns the mark now.
    if (m_runningCommandID == itemID)
        setRunningCommandID(std::nullopt);
}

// Puts the newest run first and drops the oldest beyond the limit. The list is built as a copy and
// handed to the setter, not changed in place.
void CommandStore::appendBackgroundRun(const QString &name, const QString &output, std::int32_t exitCode) {
    BackgroundRunRecord record;
    record.commandName = name;
    record.output = output;
    record.exitCode = exitCode;
    record.timestamp = m_clock();
    QList<BackgroundRunRecord> runs = m_recentBackgroundRuns;
    runs.prepend(record);
    // The test matters: resize on a shorter list would pad it with empty records.
    if (runs.size() > recentBackgroundRunLimit)
        runs.resize(recentBackgroundRunLimit);
    setRecentBackgroundRuns(runs);
}

void CommandStore::refreshRunningBackgroundJobs() {
    QList<RunningBackgroundJob> jobs;
    {
        // The lock covers only the copy; sorting and the setter work on the copy after it is
        // released, so they do not hold up whoever needs the lock.
        QMutexLocker locker(&m_backgroundJobs->lock());
        jobs = m_backgroundJobs->jobsSnapshot();
    }
    // Oldest first; jobs with the same start time keep the order of the snapshot.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const RunningBackgroundJob &a, const RunningBackgroundJob &b) {
                         return a.startedAt < b.startedAt;
                     });
    setRunningBackgroundJobs(jobs);
}

bool CommandStore::accessibilityNoticeDismissed() const {
    return m_userDefaults.boolValue(QString::fromLatin1(accessibilityNoticeDismissedKey));
}

// --- Template values ---

std::optional<QString> CommandStore::lastValue(const QString &variable) const {
    const auto found = m_lastVariableValues.constFind(variable);
    // Empty text counts as no value, so resolveVariableValues goes on to the default.
    if (found == m_lastVariableValues.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

std::optional<CommandStore::VariableValues>
CommandStore::resolveVariableValues(const QList<CommandItem> &items, const VariableValues &provided) const {
    // Stays empty when the items use no variables, which is a valid result; nullopt means that
    // some variable has no value. A provided name that no item uses is left out.
    VariableValues resolved;
    for (const TerminalRunner::TemplateVariable &variable : TerminalRunner::templateVariables(items)) {
        const auto providedValue = provided.constFind(variable.name);
        // In order of preference, and blank text is passed over: a provided " ", a remembered
        // "dev" and a default "prod" give "dev".
        const std::optional<QString> candidates[] = {
            providedValue != provided.constEnd() ? std::optional<QString>(*providedValue) : std::nullopt,
            lastValue(variable.name),
            variable.defaultValue,
        };
        const auto chosen =
            std::find_if(std::begin(candidates), std::end(candidates),
                         [](const std::optional<QString> &text) { return text && !isBlank(*text); });
        if (chosen == std::end(candidates))
            return std::nullopt;
        // Stored as it was given; trimming serves only the test for blank text.
        resolved.insert(variable.name, **chosen);
    }
    return resolved;
}

void CommandStore::rememberVariableValues(const VariableValues &values) {
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Blank text never replaces a remembered value. A key not yet known reads as empty text
        // here, which differs from any value that is not blank, so it is added.
        if (isBlank(it.value()) || m_lastVariableValues.value(it.key()) == it.value())
            continue;
        m_lastVariableValues.insert(it.key(), it.value());
        changed = true;
    }
    if (!changed)
        return;
    // As text, so that the settings file stays readable and editable by hand.
    QJsonObject stored;
    // Writes the whole map, not only the changes, because the setting is replaced as one text.
    for (auto it = m_lastVariableValues.cbegin(); it != m_lastVariableValues.cend(); ++it)
        stored.insert(it.key(), it.value());
    m_userDefaults.setValue(QString::fromLatin1(lastVariableValuesKey),
                            QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}
