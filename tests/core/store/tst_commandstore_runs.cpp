/*
 * Checks how the command store turns a run request into a call on the terminal runner, and how the
 * runner's answer turns into the state that the store shows. Most tests build a Harness, whose
 * fake runner records the call from a pool thread and then either answers from a script or holds
 * the call until the test answers it. This lets a test look at the store before, during and after
 * a run. Delayed steps go to a manual scheduler and fire when the test says so. The last test
 * swaps the fake for the real runner and starts real shell processes.
 */
#include "StoreFixture.h"

#include "core/l10n/L10n.h"
#include "core/runner/TerminalRunner.h"
#include "support/ManualScheduler.h"

#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace StoreFixture;
using namespace std::chrono_literals;
using Error = TerminalRunnerError;
using Values = QHash<QString, QString>;
using OptionalValues = std::optional<Values>;
using OptionalError = std::optional<TerminalRunnerError>;

// QFETCH and addColumn need these types known to the meta-type system. The optional types go
// through aliases because the comma inside QHash<QString, QString> would split the macro's
// argument.
Q_DECLARE_METATYPE(TerminalRunOutcome)
Q_DECLARE_METATYPE(TerminalRunResult)
Q_DECLARE_METATYPE(OptionalValues)
Q_DECLARE_METATYPE(OptionalError)

namespace {

// What the store handed to the runner.
struct RunnerCall {
    QString shellCommand;
    TargetTerminal terminal;
    ExecutionMode mode;
    // Empty when the command names no target; otherwise the text exactly as the store passed it,
    // so the tests can see that blanks around it were trimmed.
    std::optional<QString> tmuxTarget;
    QString jobName;
    bool loadShellProfile;
};

// Records every run and answers it with the next scripted outcome; a run without one waits for answer().
// The store calls it from a pool thread.
class FakeRunner final : public TerminalRunner {
public:
    // The registry is the one service given to the base class. Runs do not reach the base class's
    // own launching code, because executePreparedCommand() is overridden below.
    explicit FakeRunner(BackgroundJobRegistry &registry)
        : TerminalRunner(nullptr, Services{nullptr, nullptr, &registry}) {}

    // Outcomes queue up across several calls and are used in order. Script before starting the
    // run: a call that found the queue empty stays held, and outcomes added later do not release
    // it.
    void script(const QList<TerminalRunOutcome> &outcomes) {
        QMutexLocker locker(&m_mutex);
        m_scripted += outcomes;
    }

    // Finishing runs the store's continuation at once, which may call the runner again: not under the lock.
    void answer(qsizetype call, const TerminalRunOutcome &outcome) {
        // Declared outside the locked block so that the promise outlives the lock and can be
        // finished after it is released.
        std::shared_ptr<QPromise<TerminalRunOutcome>> promise;
        {
            QMutexLocker locker(&m_mutex);
            // Taking the entry out means a call can be answered once. A second answer, or one for
            // a call that was scripted or not yet made, gets a null pointer and fails the check
            // below.
            promise = m_held.take(call);
        }
        // On failure this returns from answer() and not from the calling test, which is marked as
        // failed but runs on.
        QVERIFY2(promise, "no such call is waiting");
        // The result must be added before finish(), since a finished promise accepts no more
        // results.
        promise->addResult(outcome);
        promise->finish();
    }

    // Returns a copy taken under the lock, so a test can read it while the pool thread appends.
    // The position in the list is the call number that answer() expects.
    QList<RunnerCall> calls() const {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }
    qsizetype callCount() const { return calls().size(); }

    QFuture<TerminalRunOutcome>
    executePreparedCommand(const QString &shellCommand, TargetTerminal targetTerminal,
                           ExecutionMode executionMode, const std::optional<QString> &tmuxTarget,
                           const QString &jobName, bool loadShellProfile) const override {
        // One lock covers both recording the call and holding its promise. A test that has seen
        // callCount() reach 1 can therefore call answer(0) at once and find the promise in place.
        QMutexLocker locker(&m_mutex);
        m_calls.append({shellCommand, targetTerminal, executionMode, tmuxTarget, jobName, loadShellProfile});
        // Shared ownership lets the same promise live in m_held after this method returns. A
        // QPromise destroyed before it is finished would cancel its future.
        auto promise = std::make_shared<QPromise<TerminalRunOutcome>>();
        promise->start();
        if (m_scripted.isEmpty()) {
            // The key is the index of the call just appended: after the first call the list has
            // size 1, so the promise is held under 0.
            m_held.insert(m_calls.size() - 1, promise);
        } else {
            // Finishing under the lock runs no continuation here, because the future has not been
            // handed out yet and nothing can be attached to it.
            promise->addResult(m_scripted.takeFirst());
            promise->finish();
        }
        return promise->future();
    }

private:
    // The members are mutable because the overridden method is const but has to record its calls.
    mutable QMutex m_mutex;
    mutable QList<RunnerCall> m_calls;
    mutable QList<TerminalRunOutcome> m_scripted;
    // Calls waiting for answer(), by call number. Scripted calls are not entered here, so the keys
    // can have gaps.
    mutable QHash<qsizetype, std::shared_ptr<QPromise<TerminalRunOutcome>>> m_held;
};

// A store on a private file with a fake runner, its own job registry and a manual scheduler.
struct Harness : StoreOnFile {
    // Declared before the runner, whose initializer takes a reference to it. The store itself
    // belongs to the base class and would by default be destroyed after these members, which is
    // why the destructor resets it explicitly.
    BackgroundJobRegistry registry;
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>(registry);
    ManualScheduler scheduler;

    // The scheduler is set before the test can start a run, so the delayed clearing of a success
    // mark lands in scheduler.steps instead of a real timer.
    explicit Harness(const QList<CommandItem> &tree = {}) {
        open(tree, runner, &registry);
        store->setScheduler(scheduler.function());
    }
    // The store follows the registry and the runner: it goes first.
    ~Harness() { store.reset(); }
};

// Changes the terminal alone; the execution mode stays as item() left it, which matters to the
// test of active-window commands.
CommandItem background(const QString &name, const QString &command = {}) {
    CommandItem result = item(name, command);
    result.targetTerminal = TargetTerminal::background;
    return result;
}

// The folder gets no command of its own. Tests that need a runnable folder set one afterwards.
CommandItem folder(const QString &name, const QList<CommandItem> &children) {
    return item(name, {}, children);
}

// The default result carries no output, no tmux session and no fallback flag, so the store has
// nothing to record beyond the success.
TerminalRunOutcome succeeded(const TerminalRunResult &result = {}) {
    return result;
}

TerminalRunOutcome printed(const QString &output) {
    TerminalRunResult result;
    result.backgroundOutput = output;
    return result;
}

// A failed outcome can hold a runner error, as here, or a PlatformRunError, which the table of
// failures builds by hand.
TerminalRunOutcome failed(const TerminalRunnerError &error) {
    return std::unexpected(TerminalRunFailure(error));
}

// qWaitFor processes events while it waits, so continuations that need this thread's event loop
// can run; blocking on the future would hold them up. Taking the future by value allows a
// temporary from run() to be passed directly.
bool finishes(QFuture<void> future, int timeoutMs = 10'000) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Keeps the order of the records, which the store lists newest first.
QStringList outputsOf(const QList<BackgroundRunRecord> &records) {
    QStringList outputs;
    for (const BackgroundRunRecord &record : records)
        outputs.append(record.output);
    return outputs;
}

QStringList namesOf(const QList<RunningBackgroundJob> &jobs) {
    QStringList names;
    for (const RunningBackgroundJob &job : jobs)
        names.append(job.name);
    return names;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot with the same name before it. Each test builds its own store, so the tests do not depend on
// each other's order, apart from the language that initTestCase() selects for all of them.
class TestCommandStoreRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void aRunningCommandIsNotStartedAgain();
    void thePreambleClearsOnlyTheLastRunsState();
    void singleRunEntersAFolderOnlyAtTheNavigationPath_data();
    void singleRunEntersAFolderOnlyAtTheNavigationPath();
    void singleRunInheritsTheNearestDirectory();
    void chainRunsInTheTopAncestorsTerminal_data();
    void chainRunsInTheTopAncestorsTerminal();
    void allSubcommandsStopAtTheFirstFailure();
    void allSubcommandsOpenActiveWindowCommandsInNewTabs();
    void allSubcommandsReadTheSettingsBeforeEach();
    void allSubcommandsJoinTheirOutputs();
    void failuresBecomeRunState_data();
    void failuresBecomeRunState();
    void successBecomesRunState_data();
    void successBecomesRunState();
    void theSixthRecordPushesTheOldestOut();
    void successMarkIsClearedOnlyByTheRunThatSetIt();
    void resolveVariableValues_data();
    void resolveVariableValues();
    void rememberVariableValues();
    void runningJobsFollowTheRegistry();
    void realBackgroundRunsAndStops();
};

void TestCommandStoreRuns::initTestCase() {
    // Fixes the language, because expected texts such as "Stopped by user" are English. If this
    // fails, Qt Test skips the test functions altogether.
    QCOMPARE(L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {}), QStringLiteral("en"));
}

void TestCommandStoreRuns::aRunningCommandIsNotStartedAgain() {
    const CommandItem a = item(QStringLiteral("A"));
    const CommandItem b = item(QStringLiteral("B"));
    Harness h({a, b});

    // Nothing is scripted, so the runner holds this call and the command stays running until
    // answer(0).
    QFuture<void> first = h.store->run(a, {}, {});
    // The mark is set before run() returns and can be compared directly, while the call reaches
    // the runner from a pool thread and has to be waited for.
    QCOMPARE(h.store->runningCommandID(), a.id);
    QTRY_COMPARE(h.runner->callCount(), 1);

    // Whatever the first run shows by now must survive an ignored second start, by any of the three runs.
    h.store->setLastError(Error::emptyCommand());
    h.store->setAccessibilityFallbackNotice(true);
    // The copy keeps the ID of the running command, which makes the store treat it as the same
    // one. It gets a child so that there would be something to run if the start were not ignored.
    const CommandItem aAsFolder = [&] {
        CommandItem copy = a;
        copy.subcommands = {item(QStringLiteral("child"))};
        return copy;
    }();
    // An ignored start returns a future that is already finished, so no waiting is needed. The
    // value for x is passed to show further down that an ignored start remembers nothing.
    QVERIFY(h.store->run(a, {}, {{QStringLiteral("x"), QStringLiteral("1")}}).isFinished());
    QVERIFY(h.store->runChain(a, {}, {}).isFinished());
    QVERIFY(h.store->runAllSubcommands(aAsFolder, {}, {}).isFinished());
    QCOMPARE(h.store->lastError(), Error::emptyCommand());
    QVERIFY(h.store->accessibilityFallbackNotice());
    QCOMPARE(h.store->lastValue(QStringLiteral("x")), std::nullopt);

    // Another command takes the mark over; the earlier run's end leaves it alone.
    QFuture<void> second = h.store->run(b, {}, {});
    QCOMPARE(h.store->runningCommandID(), b.id);
    // An accepted start does clear the error that the three ignored ones left alone.
    QCOMPARE(h.store->lastError(), std::nullopt);
    QTRY_COMPARE(h.runner->callCount(), 2);
    // Call 0 belongs to A, which ends while B is still running. The success mark moves to A
    // although the running mark stays with B: the two are kept separately.
    h.runner->answer(0, succeeded());
    QVERIFY(finishes(first));
    QCOMPARE(h.store->runningCommandID(), b.id);
    QCOMPARE(h.store->lastRunSucceededID(), a.id);
    h.runner->answer(1, succeeded());
    QVERIFY(finishes(second));
    QCOMPARE(h.store->runningCommandID(), std::nullopt);
    // Two calls in total confirm that none of the three ignored starts reached the runner later
    // from the pool.
    QCOMPARE(h.runner->callCount(), 2);
}

void TestCommandStoreRuns::thePreambleClearsOnlyTheLastRunsState() {
    const CommandItem a = background(QStringLiteral("A"), QStringLiteral("echo {{name}}"));
    Harness h({a});
    BackgroundRunRecord earlier;
    earlier.commandName = QStringLiteral("earlier");
    const QUuid otherSuccess = QUuid::createUuid();
    // All the state is given a non-default value first, so that both what is cleared and what is
    // kept can be told apart from a fresh store.
    h.store->setLastError(Error::emptyCommand());
    h.store->setShellProfileEnabledNotice(true);
    h.store->setAccessibilityFallbackNotice(true);
    h.store->setTmuxDetachedSession(QStringLiteral("session"));
    h.store->setLastBackgroundOutput(QStringLiteral("output"));
    h.store->setExternalErrorMessage(QStringLiteral("external"));
    h.store->setStorageErrorMessage(QStringLiteral("storage"));
    h.store->setLastRunSucceededID(otherSuccess);
    h.store->setRecentBackgroundRuns({earlier});

    QFuture<void> run = h.store->run(a, {}, {{QStringLiteral("name"), QStringLiteral("value")}});
    // Read straight after run() with no events processed in between, so these checks cover what
    // run() clears before it returns. The runner cannot have answered, as nothing is scripted.
    QCOMPARE(h.store->lastError(), std::nullopt);
    QVERIFY(!h.store->shellProfileEnabledNotice());
    QVERIFY(!h.store->accessibilityFallbackNotice());
    QCOMPARE(h.store->tmuxDetachedSession(), std::nullopt);
    QCOMPARE(h.store->lastBackgroundOutput(), std::nullopt);
    // The external and storage messages, the other command's success mark and the history do not
    // describe the last run, so a new start leaves them in place.
    QCOMPARE(h.store->externalErrorMessage(), QStringLiteral("external"));
    QCOMPARE(h.store->storageErrorMessage(), QStringLiteral("storage"));
    QCOMPARE(h.store->lastRunSucceededID(), otherSuccess);
    QCOMPARE(h.store->recentBackgroundRuns(), QList<BackgroundRunRecord>{earlier});
    // A value is remembered once the run has started, not before: a refused run leaves nothing behind.
    QCOMPARE(h.store->lastValue(QStringLiteral("name")), std::nullopt);

    QTRY_COMPARE(h.runner->callCount(), 1);
    // Compares the end alone, since a change of directory may precede the command. With name set
    // to "value", "echo {{name}}" becomes "echo value".
    QVERIFY(h.runner->calls().first().shellCommand.endsWith(QStringLiteral("echo value")));
    h.runner->answer(0, succeeded());
    QVERIFY(finishes(run));
    // The value is remembered once the run is done and is also written to the defaults, as one
    // JSON object under a single key.
    QCOMPARE(h.store->lastValue(QStringLiteral("name")), QStringLiteral("value"));
    QCOMPARE(h.defaults.value(QString::fromLatin1(CommandStore::lastVariableValuesKey)),
             QVariant(QStringLiteral(R"({"name":"value"})")));
}

void TestCommandStoreRuns::singleRunEntersAFolderOnlyAtTheNavigationPath_data() {
    QTest::addColumn<bool>("runInner");
    QTest::addColumn<bool>("browseOther");
    // True exactly where the parent path of the folder equals the browsed path: both empty in the
    // first row, both [Other] in the second, but empty against [Other] in the third.
    QTest::addColumn<bool>("entered");
    QTest::newRow("shown at the top level") << false << false << true;
    QTest::newRow("shown inside the browsed folder") << true << true << true;
    QTest::newRow("run while another folder is browsed") << false << true << false;
}

void TestCommandStoreRuns::singleRunEntersAFolderOnlyAtTheNavigationPath() {
    QFETCH(bool, runInner);
    QFETCH(bool, browseOther);
    QFETCH(bool, entered);
    // Each folder has a command, so it can be run, and a child, so there is something to enter.
    // The blanks around the tmux target show that the store trims it.
    auto runnableFolder = [](const QString &name) {
        CommandItem result = folder(name, {item(QStringLiteral("test"))});
        result.command = QStringLiteral("make");
        result.targetTerminal = TargetTerminal::tmux;
        result.executionMode = ExecutionMode::newWindow;
        result.tmuxTarget = QStringLiteral("  work:1 ");
        return result;
    };
    const CommandItem project = runnableFolder(QStringLiteral("Project"));
    const CommandItem inner = runnableFolder(QStringLiteral("Inner"));
    const CommandItem other = folder(QStringLiteral("Other"), {inner});
    Harness h({project, other});
    h.runner->script({succeeded()});
    const QList<QUuid> browsing = browseOther ? QList<QUuid>{other.id} : QList<QUuid>{};
    h.store->setNavigationPath(browsing);
    // Starts as true so that the reset on entering a folder is visible; where the folder is not
    // entered, it must stay true.
    h.store->setEnteredViaBrowse(true);
    const CommandItem &runnable = runInner ? inner : project;
    const QList<QUuid> parentPath = runInner ? QList<QUuid>{other.id} : QList<QUuid>{};

    QVERIFY(finishes(h.store->run(runnable, parentPath, {})));

    // value(0) gives a default-constructed call if none was recorded, so the comparisons fail
    // instead of the index going out of range.
    const RunnerCall call = h.runner->calls().value(0);
    // The expected text comes from the runner's own static function. The test thus checks which
    // item, directory, setting and values the store passes, and not how the shell line is written.
    QCOMPARE(call.shellCommand,
             TerminalRunner::shellCommandLine(runnable, std::nullopt, EmptyDirectoryBehavior::home, {}));
    QCOMPARE(call.terminal, TargetTerminal::tmux);
    QCOMPARE(call.mode, ExecutionMode::newWindow);
    QCOMPARE(call.tmuxTarget, QStringLiteral("work:1"));
    QCOMPARE(call.jobName, runnable.name);
    QCOMPARE(h.store->lastRunSucceededID(), runnable.id);
    if (entered) {
        QCOMPARE(h.store->navigationPath(), browsing + QList<QUuid>{runnable.id});
        QVERIFY(!h.store->enteredViaBrowse());
    } else {
        QCOMPARE(h.store->navigationPath(), browsing);
        QVERIFY(h.store->enteredViaBrowse());
    }
}

void TestCommandStoreRuns::singleRunInheritsTheNearestDirectory() {
    const CommandItem child = item(QStringLiteral("list"), QStringLiteral("ls {{what}}"));
    CommandItem parent = folder(QStringLiteral("Parent"), {child});
    // The child has no directory of its own, so the store has to find this one through the path of
    // parent IDs, and trim it.
    parent.workingDirectory = QStringLiteral("  /srv/parent ");
    Harness h({parent});
    h.runner->script({succeeded()});
    // Differs from the home behavior that a fresh store uses in the other tests, so the expected
    // line tells whether the setting was passed on.
    h.store->setEmptyDirectoryBehavior(EmptyDirectoryBehavior::root);
    h.store->setLoadShellProfile(true);
    const Values values{{QStringLiteral("what"), QStringLiteral("-la")}};

    QVERIFY(finishes(h.store->run(child, {parent.id}, values)));

    const RunnerCall call = h.runner->calls().value(0);
    QCOMPARE(call.shellCommand, TerminalRunner::shellCommandLine(child, QStringLiteral("/srv/parent"),
                                                                 EmptyDirectoryBehavior::root, values));
    // Both sides of the comparison above come from the same function, so these two checks make
    // sure that the directory and the value really appear in the text.
    QVERIFY(call.shellCommand.contains(QStringLiteral("/srv/parent")));
    QVERIFY(call.shellCommand.endsWith(QStringLiteral("ls -la")));
    QVERIFY(call.loadShellProfile);
}

void TestCommandStoreRuns::chainRunsInTheTopAncestorsTerminal_data() {
    // The number of ancestors above the leaf: with 2 the chain is Top, Middle, Leaf; with 0 it is
    // the leaf alone.
    QTest::addColumn<int>("depth");
    QTest::newRow("two levels deep") << 2;
    QTest::newRow("at the top level") << 0;
}

void TestCommandStoreRuns::chainRunsInTheTopAncestorsTerminal() {
    QFETCH(int, depth);
    CommandItem leaf = item(QStringLiteral("Leaf"), QStringLiteral("echo leaf"));
    // The three levels use three different terminals, so the result shows whose was taken:
    // background from Top at depth 2, kitty from the leaf itself at depth 0.
    leaf.targetTerminal = TargetTerminal::kitty;
    CommandItem middle = folder(QStringLiteral("Middle"), {leaf});
    middle.command = QStringLiteral("cd sub");
    middle.targetTerminal = TargetTerminal::tmux;
    CommandItem top = folder(QStringLiteral("Top"), {middle});
    top.command = QStringLiteral("source env.sh");
    top.workingDirectory = QStringLiteral("/srv/top");
    top.targetTerminal = TargetTerminal::background;
    top.executionMode = ExecutionMode::newWindow;
    top.tmuxTarget = QStringLiteral(" t ");
    // At depth 0 the leaf also stands at the top level, and the empty path given to runChain()
    // makes it a chain of one.
    Harness h({top, depth == 0 ? leaf : item(QStringLiteral("unused"))});
    // Output is recorded because the outcome carries it, whatever the terminal: at depth 0 the
    // target is kitty and the record is still made.
    h.runner->script({printed(QStringLiteral("done"))});

    const QList<QUuid> path = depth == 0 ? QList<QUuid>{} : QList<QUuid>{top.id, middle.id};
    const QList<CommandItem> chain =
        depth == 0 ? QList<CommandItem>{leaf} : QList<CommandItem>{top, middle, leaf};
    QVERIFY(finishes(h.store->runChain(leaf, path, {})));

    const RunnerCall call = h.runner->calls().value(0);
    QCOMPARE(call.shellCommand, TerminalRunner::chainedShellCommand(chain, EmptyDirectoryBehavior::home, {}));
    QCOMPARE(call.terminal, chain.first().targetTerminal);
    QCOMPARE(call.mode, chain.first().executionMode);
    QCOMPARE(call.tmuxTarget, chain.first().trimmedTmuxTarget());
    // Terminal, mode and tmux target come from the first item of the chain, but the job, the
    // record and the success mark carry the leaf.
    QCOMPARE(call.jobName, QStringLiteral("Leaf"));
    QCOMPARE(h.store->lastBackgroundOutput(), QStringLiteral("done"));
    QCOMPARE(h.store->recentBackgroundRuns().value(0).commandName, QStringLiteral("Leaf"));
    QCOMPARE(h.store->lastRunSucceededID(), leaf.id);
}

void TestCommandStoreRuns::allSubcommandsStopAtTheFirstFailure() {
    const CommandItem one = background(QStringLiteral("one"));
    const CommandItem two = item(QStringLiteral("two"));
    const CommandItem three = item(QStringLiteral("three"));
    const CommandItem group = folder(QStringLiteral("Group"), {one, two, three});
    Harness h({group});
    const Error launchFailed = Error::launchFailed(TargetTerminal::terminalApp, QStringLiteral("exit 3"));
    // The third outcome is left unused on purpose. If the store went on after the failure, the
    // call would be answered at once and the count below would be 3.
    h.runner->script({printed(QStringLiteral("a")), failed(launchFailed), succeeded()});

    QVERIFY(finishes(h.store->runAllSubcommands(group, {}, {})));

    QCOMPARE(h.runner->callCount(), 2);
    QCOMPARE(h.runner->calls().value(1).jobName, QStringLiteral("two"));
    QCOMPARE(h.store->lastError(), launchFailed);
    // One of the sub-commands did succeed, but neither it nor the group is marked, since the run
    // as a whole failed.
    QCOMPARE(h.store->lastRunSucceededID(), std::nullopt);
    QCOMPARE(h.store->runningCommandID(), std::nullopt);
    // The first sub-command's output was recorded but is not shown for a run that failed.
    QCOMPARE(h.store->lastBackgroundOutput(), std::nullopt);
    QCOMPARE(outputsOf(h.store->recentBackgroundRuns()), QStringList{QStringLiteral("a")});
    // The step that clears a success mark is scheduled on success, so a failed run leaves the
    // scheduler empty.
    QVERIFY(h.scheduler.steps.isEmpty());
}

void TestCommandStoreRuns::allSubcommandsOpenActiveWindowCommandsInNewTabs() {
    // Takes the command by value and returns the changed copy, so it works on temporaries as well.
    auto inActiveWindow = [](CommandItem command) {
        command.executionMode = ExecutionMode::activeWindow;
        command.keepCurrentDirectory = true;
        return command;
    };
    // Both commands ask for the active window and its current directory; they differ in the
    // terminal, kitty against background, and this decides whether the store changes them.
    CommandItem tab = inActiveWindow(item(QStringLiteral("tab")));
    tab.targetTerminal = TargetTerminal::kitty;
    const CommandItem quiet = inActiveWindow(background(QStringLiteral("quiet")));
    CommandItem group = folder(QStringLiteral("Group"), {tab, quiet});
    group.workingDirectory = QStringLiteral("/srv/app");
    Harness h({group});
    h.runner->script({succeeded(), succeeded()});

    QVERIFY(finishes(h.store->runAllSubcommands(group, {}, {})));

    const QList<RunnerCall> calls = h.runner->calls();
    QCOMPARE(calls.size(), 2);
    // Builds what the store is expected to run instead: in a new tab there is no current directory
    // to keep, so that flag is dropped too and the folder's directory applies.
    CommandItem asTab = tab;
    asTab.executionMode = ExecutionMode::newTab;
    asTab.keepCurrentDirectory = false;
    QCOMPARE(calls[0].mode, ExecutionMode::newTab);
    QCOMPARE(calls[0].shellCommand, TerminalRunner::shellCommandLine(asTab, QStringLiteral("/srv/app"),
                                                                     EmptyDirectoryBehavior::home, {}));
    QVERIFY(calls[0].shellCommand.contains(QStringLiteral("/srv/app")));
    // A background command has no window to take over and keeps its own way; as a new process it has no
    // directory to keep either, so it runs in the folder's.
    QCOMPARE(calls[1].mode, ExecutionMode::activeWindow);
    // Written out as text rather than computed, so it also pins down the quoting and the joining
    // of directory and command.
    QCOMPARE(calls[1].shellCommand, "cd \"/srv/app\" && " + quiet.command);
    QCOMPARE(h.store->lastRunSucceededID(), group.id);
    QVERIFY(h.store->navigationPath().isEmpty());
}

void TestCommandStoreRuns::allSubcommandsReadTheSettingsBeforeEach() {
    const CommandItem first = item(QStringLiteral("first"));
    const CommandItem second = item(QStringLiteral("second"));
    const CommandItem group = folder(QStringLiteral("Group"), {first, second});
    Harness h({group});

    // The first call is held, which leaves room to change the settings between the two
    // sub-commands.
    QFuture<void> run = h.store->runAllSubcommands(group, {}, {});
    QTRY_COMPARE(h.runner->callCount(), 1);
    h.store->setEmptyDirectoryBehavior(EmptyDirectoryBehavior::root);
    h.store->setLoadShellProfile(true);
    // The answer lets the store go on to the second sub-command, so both settings must be changed
    // before this line.
    h.runner->answer(0, succeeded());
    QTRY_COMPARE(h.runner->callCount(), 2);
    h.runner->answer(1, succeeded());
    QVERIFY(finishes(run));

    const QList<RunnerCall> calls = h.runner->calls();
    // The first call was prepared before the change and keeps the old behavior and no shell
    // profile; the second one uses the new values, so the settings are not captured once for the
    // whole run.
    QCOMPARE(calls[0].shellCommand,
             TerminalRunner::shellCommandLine(first, std::nullopt, EmptyDirectoryBehavior::home, {}));
    QVERIFY(!calls[0].loadShellProfile);
    QCOMPARE(calls[1].shellCommand,
             TerminalRunner::shellCommandLine(second, std::nullopt, EmptyDirectoryBehavior::root, {}));
    QVERIFY(calls[1].loadShellProfile);
}

void TestCommandStoreRuns::allSubcommandsJoinTheirOutputs() {
    const CommandItem first = background(QStringLiteral("first"));
    const CommandItem second = background(QStringLiteral("second"));
    const CommandItem third = item(QStringLiteral("third"));
    const CommandItem group = folder(QStringLiteral("Group"), {first, second, third});
    Harness h({group});
    // Given to the third command, which prints nothing. The notice and the tmux session must reach
    // the store even though the output comes from the other two.
    TerminalRunResult terminalResult;
    terminalResult.usedWindowFallbackForTerminalTab = true;
    terminalResult.tmuxDetachedSession = QStringLiteral("zorvane-1");
    h.runner->script({printed(QStringLiteral("a")), printed(QStringLiteral("b")), succeeded(terminalResult)});

    QVERIFY(finishes(h.store->runAllSubcommands(group, {}, {})));

    // In a run of several commands each output is labelled with the name of its command and put on
    // its own line; the silent third command adds no line. A single run shows the bare output.
    QCOMPARE(h.store->lastBackgroundOutput(), QStringLiteral("[first] a\n[second] b"));
    const QList<BackgroundRunRecord> records = h.store->recentBackgroundRuns();
    QCOMPARE(records.size(), 2);
    // The newest record comes first, so the second command stands before the first.
    QCOMPARE(records[0].commandName, QStringLiteral("second"));
    QCOMPARE(records[0].output, QStringLiteral("b"));
    QCOMPARE(records[1].commandName, QStringLiteral("first"));
    QCOMPARE(records[1].exitCode, 0);
    QVERIFY(h.store->accessibilityFallbackNotice());
    QCOMPARE(h.store->tmuxDetachedSession(), QStringLiteral("zorvane-1"));
    // The mark goes to the folder whose children ran and not to the last child.
    QCOMPARE(h.store->lastRunSucceededID(), group.id);
    QCOMPARE(h.store->runningCommandID(), std::nullopt);
    // The folder itself is not entered after running its children.
    QVERIFY(h.store->navigationPath().isEmpty());
}

void TestCommandStoreRuns::failuresBecomeRunState_data() {
    QTest::addColumn<TerminalRunOutcome>("outcome");
    QTest::addColumn<OptionalError>("error");
    // An empty text means that no record is expected; the exit code is then not looked at.
    QTest::addColumn<QString>("recordedOutput");
    QTest::addColumn<int>("recordedExitCode");

    const Error commandFailed = Error::backgroundCommandFailed(2, QStringLiteral("boom"));
    QTest::newRow("background command failed")
        << failed(commandFailed) << OptionalError(commandFailed) << QStringLiteral("boom") << 2;
    // Stopping a job is neither an error nor a success: the history gets an entry, but lastError()
    // stays empty and the test finds no success mark.
    QTest::newRow("stopped job: a record, no error")
        << failed(Error::backgroundCancelled()) << OptionalError() << QStringLiteral("Stopped by user") << 15;
    const Error notInstalled = Error::terminalNotInstalled(TargetTerminal::kitty);
    QTest::newRow("terminal not installed: no record")
        << failed(notInstalled) << OptionalError(notInstalled) << QString() << 0;
    // Uses the other kind of failure that an outcome can hold. The store turns it into an error
    // that keeps the message and has no exit code.
    QTest::newRow("platform error as a script failure without code")
        << TerminalRunOutcome(std::unexpected(PlatformRunError{QStringLiteral("cannot start")}))
        << OptionalError(Error::appleScriptExecutionFailed(std::nullopt, QStringLiteral("cannot start")))
        << QString() << 0;
}

void TestCommandStoreRuns::failuresBecomeRunState() {
    QFETCH(TerminalRunOutcome, outcome);
    QFETCH(OptionalError, error);
    QFETCH(QString, recordedOutput);
    QFETCH(int, recordedExitCode);
    const CommandItem job = background(QStringLiteral("job"));
    Harness h({job});
    h.runner->script({outcome});

    QVERIFY(finishes(h.store->run(job, {}, {})));

    QCOMPARE(h.store->lastError(), error);
    QCOMPARE(h.store->lastRunSucceededID(), std::nullopt);
    QCOMPARE(h.store->runningCommandID(), std::nullopt);
    const QList<BackgroundRunRecord> records = h.store->recentBackgroundRuns();
    // A mismatch here ends the test function, so the indexing below is reached only when there is
    // a record.
    QCOMPARE(records.size(), recordedOutput.isEmpty() ? 0 : 1);
    if (!recordedOutput.isEmpty()) {
        QCOMPARE(records[0].commandName, QStringLiteral("job"));
        QCOMPARE(records[0].output, recordedOutput);
        QCOMPARE(records[0].exitCode, recordedExitCode);
    }
}

void TestCommandStoreRuns::successBecomesRunState_data() {
    QTest::addColumn<TerminalRunResult>("result");
    // Stands for a stored choice of the user, which suppresses the notice although the window
    // fallback took place.
    QTest::addColumn<bool>("noticeDismissed");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("tmuxSession");
    QTest::addColumn<QString>("output");

    TerminalRunResult fallback;
    fallback.usedWindowFallbackForTerminalTab = true;
    QTest::newRow("window fallback") << fallback << false << true << QString() << QString();
    QTest::newRow("window fallback, notice dismissed") << fallback << true << false << QString() << QString();
    TerminalRunResult tmux;
    tmux.tmuxDetachedSession = QStringLiteral("zorvane-2");
    QTest::newRow("detached tmux session")
        << tmux << false << false << QStringLiteral("zorvane-2") << QString();
    TerminalRunResult output;
    output.backgroundOutput = QStringLiteral("hi");
    QTest::newRow("background output") << output << false << false << QString() << QStringLiteral("hi");
    // An empty result still counts as a success, but adds no record and shows no output.
    QTest::newRow("background run that printed nothing")
        << TerminalRunResult{} << false << false << QString() << QString();
}

void TestCommandStoreRuns::successBecomesRunState() {
    QFETCH(TerminalRunResult, result);
    QFETCH(bool, noticeDismissed);
    QFETCH(bool, notice);
    QFETCH(QString, tmuxSession);
    QFETCH(QString, output);
    const CommandItem job = background(QStringLiteral("job"));
    Harness h({job});
    // Written after the store was opened, so the row with the dismissed notice holds only if the
    // store looks at the key later than its construction.
    h.defaults.setValue(QString::fromLatin1(CommandStore::accessibilityNoticeDismissedKey), noticeDismissed);
    h.runner->script({succeeded(result)});

    QVERIFY(finishes(h.store->run(job, {}, {})));

    QCOMPARE(h.store->accessibilityFallbackNotice(), notice);
    // Absent and empty are folded together here, because the table writes an empty string where no
    // session or output is expected.
    QCOMPARE(h.store->tmuxDetachedSession().value_or(QString()), tmuxSession);
    QCOMPARE(h.store->lastBackgroundOutput().value_or(QString()), output);
    QCOMPARE(outputsOf(h.store->recentBackgroundRuns()),
             output.isEmpty() ? QStringList() : QStringList{output});
    QCOMPARE(h.store->lastError(), std::nullopt);
    QCOMPARE(h.store->lastRunSucceededID(), job.id);
    QCOMPARE(h.store->runningCommandID(), std::nullopt);
}

void TestCommandStoreRuns::theSixthRecordPushesTheOldestOut() {
    const CommandItem job = background(QStringLiteral("job"));
    Harness h({job});
    const QDateTime start(QDate(2024, 5, 1), QTime(12, 0));
    // Counts the readings of the clock; each reading returns a time one second later than the one
    // before.
    int tick = 0;
    h.store->setClock([&] { return start.addSecs(tick++); });
    for (int run = 1; run <= 6; ++run) {
        // Scripts one outcome per round, so run 1 prints "1" and run 6 prints "6".
        h.runner->script({printed(QString::number(run))});
        QVERIFY(finishes(h.store->run(job, {}, {})));
    }

    const QList<BackgroundRunRecord> records = h.store->recentBackgroundRuns();
    // Six runs leave five records: "1" was the oldest and has dropped out.
    QCOMPARE(outputsOf(records), (QStringList{"6", "5", "4", "3", "2"}));
    // The clock is read once per recorded run: run 1 gets start + 0 and run 6 gets start + 5. A
    // further reading in a run would shift this value.
    QCOMPARE(records.first().timestamp, start.addSecs(5));
    QVERIFY(records[0].id != records[1].id);
}

void TestCommandStoreRuns::successMarkIsClearedOnlyByTheRunThatSetIt() {
    const CommandItem a = item(QStringLiteral("A"));
    const CommandItem b = item(QStringLiteral("B"));
    Harness h({a, b});
    h.runner->script({succeeded(), succeeded(), succeeded(), succeeded()});

    // Two quick successes of one command: the first clearing must not cut the second mark short.
    QVERIFY(finishes(h.store->run(a, {}, {})));
    QVERIFY(finishes(h.store->run(a, {}, {})));
    // Both successes schedule their own clearing; the second does not replace the first.
    QCOMPARE(h.scheduler.steps.size(), 2);
    QCOMPARE(h.scheduler.steps[0].delay, 1500ms);
    QCOMPARE(h.scheduler.steps[0].context.data(), h.store.get());
    // The first step belongs to the first success. The ID is the same for both, so comparing IDs
    // would not be enough to know that the mark has since been set anew.
    h.scheduler.fire(0);
    QCOMPARE(h.store->lastRunSucceededID(), a.id);
    // Index 0 is now the step of the second success, the one that set the mark as it stands.
    h.scheduler.fire(0);
    QCOMPARE(h.store->lastRunSucceededID(), std::nullopt);

    // A later success of another command replaces the mark; the earlier clearing leaves it.
    QVERIFY(finishes(h.store->run(a, {}, {})));
    QVERIFY(finishes(h.store->run(b, {}, {})));
    // This is the clearing scheduled by A, which finds B's mark; the next one is B's own.
    h.scheduler.fire(0);
    QCOMPARE(h.store->lastRunSucceededID(), b.id);
    h.scheduler.fire(0);
    QCOMPARE(h.store->lastRunSucceededID(), std::nullopt);
}

void TestCommandStoreRuns::resolveVariableValues_data() {
    QTest::addColumn<Values>("provided");
    QTest::addColumn<Values>("remembered");
    QTest::addColumn<OptionalValues>("expected");

    // The test resolves two commands together: env has the default "staging" and tag has none. The
    // order of choice is the provided value, the remembered one, then the default, and a value of
    // blanks alone counts as missing.
    const QString env = QStringLiteral("env");
    const QString tag = QStringLiteral("tag");
    QTest::newRow("provided values win")
        << Values{{env, "prod"}, {tag, "v1"}} << Values{{env, "qa"}, {tag, "v0"}}
        << OptionalValues(Values{{env, "prod"}, {tag, "v1"}});
    QTest::newRow("blank provided value falls back to the remembered one")
        << Values{{env, "   "}, {tag, "v1"}} << Values{{env, "qa"}}
        << OptionalValues(Values{{env, "qa"}, {tag, "v1"}});
    // Both the provided " \n" and the remembered blanks are skipped, which leaves "staging" from
    // the command text.
    QTest::newRow("then to the default") << Values{{env, " \n"}, {tag, "v1"}} << Values{{env, "  "}}
                                         << OptionalValues(Values{{env, "staging"}, {tag, "v1"}});
    // Trimming serves to detect blank values; the value that is chosen is passed on with its
    // blanks.
    QTest::newRow("chosen values stay untrimmed") << Values{{env, " prod "}} << Values{{tag, " v2 "}}
                                                  << OptionalValues(Values{{env, " prod "}, {tag, " v2 "}});
    // The empty remembered tag does not count and there is no default, so the whole result is
    // empty although env could be resolved.
    QTest::newRow("a variable without any value yields none")
        << Values{{env, "prod"}} << Values{{tag, ""}} << OptionalValues();
}

void TestCommandStoreRuns::resolveVariableValues() {
    QFETCH(Values, provided);
    QFETCH(Values, remembered);
    QFETCH(OptionalValues, expected);
    Harness h;
    h.store->setLastVariableValues(remembered);
    const QList<CommandItem> items{item(QStringLiteral("deploy"), QStringLiteral("deploy {{env:staging}}")),
                                   item(QStringLiteral("tag"), QStringLiteral("git tag {{tag}}"))};

    QCOMPARE(h.store->resolveVariableValues(items, provided), expected);
    // Without variables the answer is an empty map and not a missing one, so "nothing to fill in"
    // differs from "a value is lacking". Provided values that no command uses are dropped.
    QCOMPARE(h.store->resolveVariableValues({item(QStringLiteral("plain"))}, provided),
             OptionalValues(Values{}));
}

void TestCommandStoreRuns::rememberVariableValues() {
    Harness h;
    const QString key = QString::fromLatin1(CommandStore::lastVariableValuesKey);
    // Sets the values in memory; the later check that the key is absent shows that this alone
    // writes nothing to the defaults.
    h.store->setLastVariableValues(
        {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("e"), QString()}});
    // A remembered empty string is reported like a name that was never stored.
    QCOMPARE(h.store->lastValue(QStringLiteral("e")), std::nullopt);
    QCOMPARE(h.store->lastValue(QStringLiteral("missing")), std::nullopt);

    // Nothing new: nothing is written.
    h.store->rememberVariableValues({});
    // The value for a equals the remembered one and b is blank, so there is no change to save.
    h.store->rememberVariableValues(
        {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), " \t"}});
    QVERIFY(!h.defaults.contains(key));

    // The blank a must not overwrite the remembered "1", while b is new and is stored with its
    // blanks.
    h.store->rememberVariableValues(
        {{QStringLiteral("a"), QStringLiteral("  ")}, {QStringLiteral("b"), " 2 "}});
    QCOMPARE(h.store->lastValue(QStringLiteral("a")), QStringLiteral("1"));
    QCOMPARE(h.store->lastValue(QStringLiteral("b")), QStringLiteral(" 2 "));
    // Parsed before comparing, so the order of keys in the JSON text does not matter. The empty e
    // is still written, even though lastValue() hides it.
    QCOMPARE(QJsonDocument::fromJson(h.defaults.value(key).toString().toUtf8()).toVariant().toMap(),
             (QVariantMap{{QStringLiteral("a"), QStringLiteral("1")},
                          {QStringLiteral("b"), QStringLiteral(" 2 ")},
                          {QStringLiteral("e"), QString()}}));
}

void TestCommandStoreRuns::runningJobsFollowTheRegistry() {
    Harness h;
    QVERIFY(h.store->backgroundJobsObserver());
    const QStringList names{"one", "two", "three", "four", "five"};
    QList<QUuid> ids;
    QDateTime previous;
    for (const QString &name : names) {
        // Distinct start times, so that the order is the store's and not the registry's.
        QTRY_VERIFY(QDateTime::currentDateTime() > previous);
        ids.append(h.registry.registerJob(name, nullptr));
        // Waits until the store's list has caught up with the registry; only then is last() the
        // job just added.
        QTRY_COMPARE(h.store->runningBackgroundJobs().size(), ids.size());
        previous = h.store->runningBackgroundJobs().last().startedAt;
    }
    // Running jobs are listed oldest first, the opposite of the finished records.
    QCOMPARE(namesOf(h.store->runningBackgroundJobs()), names);

    // Removes "two" from the middle, which must not disturb the order of the rest.
    h.registry.removeJob(ids[1]);
    QTRY_COMPARE(namesOf(h.store->runningBackgroundJobs()), (QStringList{"one", "three", "four", "five"}));

    // Announcements after the store is gone reach nobody.
    h.store.reset();
    h.registry.removeJob(ids[0]);
    // Delivers events that the removal may have queued, so that a notification still aimed at the
    // destroyed store would show up inside this test.
    QCoreApplication::processEvents();
}

void TestCommandStoreRuns::realBackgroundRunsAndStops() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // Declared before the store, as are the defaults, because locals are destroyed in reverse
    // order and the store refers to both.
    BackgroundJobRegistry registry(BackgroundJobRegistry::StopTiming{500ms, 50ms});
    auto runner =
        std::make_shared<TerminalRunner>(nullptr, TerminalRunner::Services{nullptr, nullptr, &registry});
    CommandStore store(std::make_unique<StorageService>(dir.filePath(QStringLiteral("commands.json"))),
                       runner, defaults, registry);

    // The shell prints "world" with a line break, but the output expected below is "world" alone:
    // the trailing break does not reach the store's state.
    const CommandItem greet = background(QStringLiteral("greet"), QStringLiteral("printf '%s\\n' {{who}}"));
    QVERIFY(finishes(store.run(greet, {}, {{QStringLiteral("who"), QStringLiteral("world")}}), 30'000));
    QCOMPARE(store.lastError(), std::nullopt);
    QCOMPARE(store.lastBackgroundOutput(), QStringLiteral("world"));
    QCOMPARE(store.recentBackgroundRuns().value(0).commandName, QStringLiteral("greet"));
    QCOMPARE(store.recentBackgroundRuns().value(0).output, QStringLiteral("world"));

    const CommandItem sleeper = background(QStringLiteral("sleeper"), QStringLiteral("sleep 30"));
    QFuture<void> running = store.run(sleeper, {}, {});
    // The job has to be listed before its ID can be read for the cancel, and a real process takes
    // time to start.
    QTRY_COMPARE_WITH_TIMEOUT(namesOf(store.runningBackgroundJobs()), QStringList{QStringLiteral("sleeper")},
                              10'000);
    // Cancels through the registry, so the store learns of the stop from the outcome of the run.
    registry.cancel(store.runningBackgroundJobs().first().id);
    QVERIFY(finishes(running, 30'000));

    QCOMPARE(store.lastError(), std::nullopt);
    const BackgroundRunRecord stopped = store.recentBackgroundRuns().value(0);
    QCOMPARE(stopped.commandName, QStringLiteral("sleeper"));
    QCOMPARE(stopped.output, QStringLiteral("Stopped by user"));
    QCOMPARE(stopped.exitCode, 15);
    // The stopped run is added to the history beside the earlier success and does not replace it.
    QCOMPARE(store.recentBackgroundRuns().size(), 2);
    // The list of running jobs may empty a little after the run's future finishes, so this check
    // waits.
    QTRY_VERIFY(store.runningBackgroundJobs().isEmpty());
    QCOMPARE(store.runningCommandID(), std::nullopt);
}

// Creates a QCoreApplication, so the tests run without a display. The include below is needed
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCommandStoreRuns)
#include "tst_commandstore_runs.moc"
