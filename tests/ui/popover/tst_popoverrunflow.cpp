/*
 * Checks how a run request from the popover turns into a confirmation, a variable prompt or a
 * started run. A request goes through PopoverRunFlow, which keeps its pending records and the
 * typed inputs in PopoverState and hands a due run to the target on a later turn of the event
 * loop. The tests therefore read the state right after the call and the recorded runs after a
 * turn. One test swaps the recording target for a real store with a held runner, and the last one
 * calls a static function on plain lists.
 */
#include "PopoverFixture.h"
#include "RecordingRunTarget.h"
#include "support/HeldRunner.h"
#include "ui/popover/PopoverRunFlow.h"

#include <QtTest>

using namespace StoreFixture;
using Values = QHash<QString, QString>;
using Kind = CommandRunKind;

namespace {

// Prod is guarded while its child is not, and Cleanup is the reverse. Risky has both a guard and a
// variable, Halt a guard alone, Plain neither. The data rows expect these names, variables and the
// default 8080, so a change here moves their expected values.
QList<CommandItem> tree() {
    return {
        item("Ops", "export ENV={{env}}",
             {item("Ping", "ping -c1 host"), item("Serve", "serve --env {{env}} --port {{port:8080}}")}),
        guarded(item("Guarded", "echo guarded", {item("A"), item("B")})),
        guarded(item("Prod", "echo prod", {item("Status", "status")})),
        item("Cleanup", "echo cleanup", {guarded(item("Drop", "drop {{table}}"))}),
        item("Plain", "echo plain"),
        guarded(item("Risky", "rm {{file}}")),
        guarded(item("Halt", "halt")),
    };
}

} // namespace

class TestPopoverRunFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void requestDecidesWhatHappens_data();
    void requestDecidesWhatHappens();
    void confirmingGoesOnToThePromptOrTheRun_data();
    void confirmingGoesOnToThePromptOrTheRun();
    void submittingRunsWithTheTypedValuesAfterClearingThePrompt();
    void cancellingClearsOnlyItsOwnRecord();
    void pendingRecordsOfDifferentCommandsCoexist();
    void editedCommandReopensThePrompt();
    void suppliedValuesServeOnlyTheirRequest_data();
    void suppliedValuesServeOnlyTheirRequest();
    void runningCommandIsStartedOnce();
    void pendingRecordIsShownOnlyWithItsRowOrFolder_data();
    void pendingRecordIsShownOnlyWithItsRowOrFolder();

private:
    PopoverState &state() { return m_popover.state(); }
    LocatedCommand find(const QString &path) const {
        return m_popover.store().resolveCommand(path.split('/')).value();
    }
    void request(const QString &path, Kind kind, bool skip = false) {
        const LocatedCommand found = find(path);
        m_flow->requestRun(found.item, found.parentPath, kind, skip);
    }
    // The runs handed to the store once the event loop has had its turn.
    QStringList runsAfterTurn() {
        // A due run waits in the event loop, and this turn lets it reach the target. The recorded
        // calls are not emptied here, so a second use in the same test lists the earlier runs
        // again.
        QCoreApplication::processEvents();
        QStringList runs;
        for (const RecordingRunTarget::Call &call : m_target->calls)
            runs.append(rawValue(call.kind) + ' ' + call.name);
        return runs;
    }

    // Declared in order of dependence: the target is made from the popover's store, the flow from
    // its state and the target. cleanup() takes them down in reverse, so the flow never outlives
    // what it was built on.
    PopoverFixture m_popover;
    std::unique_ptr<RecordingRunTarget> m_target;
    std::unique_ptr<PopoverRunFlow> m_flow;
};

void TestPopoverRunFlow::init() {
    QVERIFY(m_popover.open(tree()));
    m_target = std::make_unique<RecordingRunTarget>(m_popover.store());
    m_flow = std::make_unique<PopoverRunFlow>(m_popover.state(), *m_target);
}

void TestPopoverRunFlow::cleanup() {
    m_flow.reset();
    m_target.reset();
    m_popover.popoverState.reset();
}

void TestPopoverRunFlow::requestDecidesWhatHappens_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Kind>("kind");
    // "remembered" fills the store's last values, "inputsBefore" the text already typed in the
    // popover. When a prompt opens, a typed text comes first, then the remembered value, then the
    // default written in the command, then empty text.
    QTest::addColumn<Values>("remembered");
    QTest::addColumn<Values>("inputsBefore");
    QTest::addColumn<bool>("confirms");
    QTest::addColumn<QStringList>("prompted");
    QTest::addColumn<Values>("inputsAfter");
    QTest::addColumn<QStringList>("runs");

    const Values none;
    const QStringList noPrompt;
    const QStringList noRun;
    QTest::newRow("neither: runs on the next turn, inputs untouched")
        << "Plain" << Kind::single << none << Values{{"x", "1"}} << false << noPrompt << Values{{"x", "1"}}
        << QStringList{"single Plain"};
    // Risky also has the variable file, yet no prompt opens: the guard is asked about first, and
    // the variables wait until the user confirms.
    QTest::newRow("confirmation keeps the inputs") << "Risky" << Kind::single << none << Values{{"x", "1"}}
                                                   << true << noPrompt << Values{{"x", "1"}} << noRun;
    QTest::newRow("prompt starts with the default, else empty")
        << "Ops/Serve" << Kind::single << none << none << false << QStringList{"env", "port"}
        << Values{{"env", ""}, {"port", "8080"}} << noRun;
    QTest::newRow("remembered value beats the default")
        << "Ops/Serve" << Kind::single << Values{{"port", "9000"}, {"env", "prod"}} << none << false
        << QStringList{"env", "port"} << Values{{"env", "prod"}, {"port", "9000"}} << noRun;
    // Three rules in one row: the typed empty env wins over the remembered prod, port has neither
    // and takes its default 8080, and old is dropped because the command has no such variable.
    QTest::newRow("typed text wins even when empty; other inputs go")
        << "Ops/Serve" << Kind::single << Values{{"env", "prod"}} << Values{{"env", ""}, {"old", "x"}}
        << false << QStringList{"env", "port"} << Values{{"env", ""}, {"port", "8080"}} << noRun;
    // Ops uses env, and Serve uses env and port. Along the chain env comes up twice but is asked
    // for once, which gives env, port.
    QTest::newRow("chain asks for the ancestors' variables first")
        << "Ops/Serve" << Kind::chain << none << none << false << QStringList{"env", "port"}
        << Values{{"env", ""}, {"port", "8080"}} << noRun;
    QTest::newRow("chain of a guarded ancestor confirms")
        << "Prod/Status" << Kind::chain << none << none << true << noPrompt << none << noRun;
    QTest::newRow("the same command alone does not") << "Prod/Status" << Kind::single << none << none << false
                                                     << noPrompt << none << QStringList{"single Status"};
    QTest::newRow("all confirms for the folder's own flag")
        << "Guarded" << Kind::all << none << none << true << noPrompt << none << noRun;
    // Cleanup itself has no guard; the one on Drop is enough. Drop's variable table is not asked
    // for yet, as the confirmation comes first.
    QTest::newRow("all confirms for a sub-command's flag")
        << "Cleanup" << Kind::all << none << none << true << noPrompt << none << noRun;
    QTest::newRow("all asks only for the sub-commands' variables")
        << "Ops" << Kind::all << none << none << false << QStringList{"env", "port"}
        << Values{{"env", ""}, {"port", "8080"}} << noRun;
    QTest::newRow("all without sub-commands still reaches the store")
        << "Plain" << Kind::all << none << none << false << noPrompt << none << QStringList{"all Plain"};
}

void TestPopoverRunFlow::requestDecidesWhatHappens() {
    QFETCH(QString, path);
    QFETCH(Kind, kind);
    QFETCH(Values, remembered);
    QFETCH(Values, inputsBefore);
    QFETCH(bool, confirms);
    QFETCH(QStringList, prompted);
    QFETCH(Values, inputsAfter);
    QFETCH(QStringList, runs);

    m_popover.store().setLastVariableValues(remembered);
    state().setVariableInputs(inputsBefore);
    request(path, kind);
    QVERIFY2(m_target->calls.isEmpty(), "the store is called on a later turn");

    // The pending records and inputs are set within the request itself, so they are compared
    // before the loop turns. The runs come last because reading them turns the loop.
    QCOMPARE(state().pendingConfirmRun().has_value(), confirms);
    if (confirms) {
        const LocatedCommand found = find(path);
        QCOMPARE(*state().pendingConfirmRun(), (PendingConfirmRun{found.item.id, found.parentPath, kind}));
    }
    QCOMPARE(state().pendingVariablePrompt().has_value(), !prompted.isEmpty());
    if (!prompted.isEmpty())
        QCOMPARE(state().pendingVariablePrompt()->variables, prompted);
    QCOMPARE(state().variableInputs(), inputsAfter);
    QCOMPARE(runsAfterTurn(), runs);
}

void TestPopoverRunFlow::confirmingGoesOnToThePromptOrTheRun_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("prompted");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("with variables: the prompt") << "Risky" << QStringList{"file"} << QStringList{};
    QTest::newRow("without: the run") << "Halt" << QStringList{} << QStringList{"single Halt"};
}

void TestPopoverRunFlow::confirmingGoesOnToThePromptOrTheRun() {
    QFETCH(QString, path);
    QFETCH(QStringList, prompted);
    QFETCH(QStringList, runs);

    request(path, Kind::single);
    QVERIFY(state().pendingConfirmRun());
    m_flow->confirmPendingRun(find(path).item, *state().pendingConfirmRun());
    QVERIFY(!state().pendingConfirmRun());
    QCOMPARE(state().pendingVariablePrompt() ? state().pendingVariablePrompt()->variables : QStringList{},
             prompted);
    QCOMPARE(runsAfterTurn(), runs);
}

void TestPopoverRunFlow::submittingRunsWithTheTypedValuesAfterClearingThePrompt() {
    request("Ops/Serve", Kind::chain);
    state().setVariableInputs({{"env", " staging "}, {"port", "8080"}});
    m_flow->submitVariablePrompt(find("Ops/Serve").item, *state().pendingVariablePrompt());
    // The prompt and its inputs are already gone while the target has not been called. The waiting
    // run must therefore carry its own values, untrimmed as typed, instead of reading them from
    // the state when its turn comes.
    QVERIFY(!state().pendingVariablePrompt());
    QVERIFY(state().variableInputs().isEmpty());
    QVERIFY(m_target->calls.isEmpty());

    QCOMPARE(runsAfterTurn(), QStringList{"chain Serve"});
    const RecordingRunTarget::Call call = m_target->calls.first();
    QCOMPARE(call.parentPath, find("Ops/Serve").parentPath);
    QCOMPARE(call.values, (Values{{"env", " staging "}, {"port", "8080"}}));
}

// The two cancels differ in what they clear: cancelling a confirmation leaves the typed inputs
// alone, cancelling a prompt empties them too. Turning the loop at the end shows that neither
// leaves a run waiting.
void TestPopoverRunFlow::cancellingClearsOnlyItsOwnRecord() {
    request("Risky", Kind::single);
    state().setVariableInputs({{"kept", "yes"}});
    m_flow->cancelPendingRun();
    QVERIFY(!state().pendingConfirmRun());
    QCOMPARE(state().variableInputs(), (Values{{"kept", "yes"}}));

    request("Ops/Serve", Kind::single);
    m_flow->cancelVariablePrompt();
    QVERIFY(!state().pendingVariablePrompt());
    QVERIFY(state().variableInputs().isEmpty());
    QCOMPARE(runsAfterTurn(), QStringList{});
}

// There is room for one confirmation and one prompt at a time, and they may belong to different
// commands. Halt's confirmation survives the prompt for Serve, and both survive the run of Plain.
// Risky then takes over the confirmation and closes the prompt, though the texts for env and port
// stay.
void TestPopoverRunFlow::pendingRecordsOfDifferentCommandsCoexist() {
    request("Halt", Kind::single);
    request("Ops/Serve", Kind::single);
    QVERIFY2(state().pendingConfirmRun(), "a prompt leaves another command's confirmation");
    QVERIFY(state().pendingVariablePrompt());
    request("Plain", Kind::single);
    QVERIFY2(state().pendingConfirmRun() && state().pendingVariablePrompt(), "a plain run leaves both");
    request("Risky", Kind::single);
    QVERIFY2(!state().pendingVariablePrompt(), "a confirmation drops the open prompt");
    QCOMPARE(state().pendingConfirmRun()->commandID, find("Risky").item.id);
    QCOMPARE(state().variableInputs(), (Values{{"env", ""}, {"port", "8080"}}));
    QCOMPARE(runsAfterTurn(), QStringList{"single Plain"});
}

void TestPopoverRunFlow::editedCommandReopensThePrompt() {
    request("Ops/Serve", Kind::single);
    const PendingVariablePrompt opened = *state().pendingVariablePrompt();
    // The item as it was before the edit. Both submits below pass this stale copy, so the flow has
    // to consult the stored command to learn of the new variable.
    const CommandItem shown = find("Ops/Serve").item;
    state().setVariableInputs({{"env", "qa"}, {"port", "1"}});

    CommandItem edited = shown;
    edited.command = "serve --env {{env}} --region {{region:eu}}";
    QVERIFY(m_popover.store().updateCommand(edited, opened.parentPath));
    // The open prompt asked for env and port, but the stored command now needs env and region.
    // Instead of running, the flow opens a new prompt: the typed qa stays, region starts with its
    // default eu, port goes.
    m_flow->submitVariablePrompt(shown, opened);

    QVERIFY(state().pendingVariablePrompt());
    QCOMPARE(state().pendingVariablePrompt()->variables, (QStringList{"env", "region"}));
    QCOMPARE(state().variableInputs(), (Values{{"env", "qa"}, {"region", "eu"}}));
    QCOMPARE(runsAfterTurn(), QStringList{});

    m_flow->submitVariablePrompt(shown, *state().pendingVariablePrompt());
    QCOMPARE(runsAfterTurn(), QStringList{"single Serve"});
    QCOMPARE(m_target->calls.first().values, (Values{{"env", "qa"}, {"region", "eu"}}));
}

// An outside request hands "env=prod" for a command; afterwards an unrelated request for "Ops/Serve".
void TestPopoverRunFlow::suppliedValuesServeOnlyTheirRequest_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("ownPromptValue");
    QTest::addColumn<QStringList>("runs");
    // Steps: r request, c confirm, x cancel the confirmation, o another row clears it, s the unrelated
    // request, p cancel the prompt.
    QTest::newRow("confirmed: the values reach the prompt") << "Risky"
                                                            << "rc"
                                                            << "prod" << QStringList{};
    QTest::newRow("cancelled confirmation") << "Risky"
                                            << "rxs"
                                            << "" << QStringList{};
    // Step o clears the record directly in the state, so the flow gets no cancel call. It must
    // still not pass prod on to the next request.
    QTest::newRow("confirmation cleared by a click elsewhere") << "Risky"
                                                               << "ros"
                                                               << "" << QStringList{};
    QTest::newRow("run without a prompt") << "Plain"
                                          << "rs"
                                          << "" << QStringList{"single Plain"};
    // The unrelated request must neither receive nor discard what was supplied for Risky: Serve's
    // env stays empty, and the later confirmation still finds prod for file.
    QTest::newRow("unrelated prompt while the confirmation waits, then confirmed") << "Risky"
                                                                                   << "rsc"
                                                                                   << "prod" << QStringList{};
    // Both requests are for the same command here, and the second must start empty: the supplied
    // values are spent on the first.
    QTest::newRow("cancelled prompt") << "Ops/Serve"
                                      << "rps"
                                      << "" << QStringList{};
}

void TestPopoverRunFlow::suppliedValuesServeOnlyTheirRequest() {
    QFETCH(QString, path);
    QFETCH(QString, steps);
    QFETCH(QString, ownPromptValue);
    QFETCH(QStringList, runs);

    const LocatedCommand own = find(path);
    // Two names hold prod so that one hash fits every row: file is Risky's variable, env is
    // Serve's and shows whether the values leak.
    const Values supplied{{"env", "prod"}, {"file", "prod"}};
    m_flow->seedRequestValues(own.item.id, own.parentPath, Kind::single, supplied);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'r':
            m_flow->requestRun(own.item, own.parentPath, Kind::single, false);
            break;
        case 'c':
            m_flow->confirmPendingRun(own.item, state().pendingConfirmRun().value());
            QCOMPARE(state().pendingVariablePrompt()->commandID, own.item.id);
            QCOMPARE(state().variableInputs().value("file"), ownPromptValue);
            break;
        case 'x':
            m_flow->cancelPendingRun();
            break;
        case 'o':
            state().setPendingConfirmRun(std::nullopt);
            break;
        case 'p':
            m_flow->cancelVariablePrompt();
            break;
        case 's':
            request("Ops/Serve", Kind::single);
            QCOMPARE(state().variableInputs().value("env"), QString());
            break;
        }
    }
    QCOMPARE(runsAfterTurn(), runs);
    if (!steps.endsWith('c'))
        QVERIFY(!state().variableInputs().values().contains("prod"));
}

void TestPopoverRunFlow::runningCommandIsStartedOnce() {
    // Uses a real store on the storage file of the fixture, where Plain resolves as well. The
    // runner keeps its run going until releaseAll(), so the command is still running when the
    // third request arrives. The locals are declared in order of dependence, so the flow is
    // destroyed before the state and target it uses.
    BackgroundJobRegistry registry;
    auto runner = std::make_shared<HeldRunner>(registry);
    CommandStore store(std::make_unique<StorageService>(m_popover.storage.file()), runner,
                       m_popover.storage.defaults, registry);
    CommandStoreRunTarget target(store);
    WindowEnvironment environment;
    environment.store = &store;
    PopoverState popover(environment);
    PopoverRunFlow flow(popover, target);
    const LocatedCommand plain = store.resolveCommand(QStringList{"Plain"}).value();

    // Two clicks before the event loop turns, then one more while the first run goes on.
    flow.requestRun(plain.item, plain.parentPath, Kind::single, false);
    // This request is made before the loop has turned, so no command is running yet that could
    // give the repeat away.
    flow.requestRun(plain.item, plain.parentPath, Kind::single, false);
    QTRY_COMPARE(store.runningCommandID(), std::optional<QUuid>(plain.item.id));
    flow.requestRun(plain.item, plain.parentPath, Kind::single, false);
    QCoreApplication::processEvents();
    QTRY_COMPARE(runner->lines().size(), 1);
    // The wait above ends as soon as one line is there. These 50 ms give a second start time to
    // show up before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(runner->lines().size(), 1);

    runner->releaseAll();
    QTRY_COMPARE(store.runningCommandID(), std::nullopt);
    QCOMPARE(store.lastRunSucceededID(), std::optional<QUuid>(plain.item.id));
}

void TestPopoverRunFlow::pendingRecordIsShownOnlyWithItsRowOrFolder_data() {
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("navigation");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<bool>("shown");
    QTest::newRow("row visible") << QStringList{"Plain", "Risky"} << QStringList{} << true << "Risky" << true;
    QTest::newRow("row hidden by the search")
        << QStringList{"Plain"} << QStringList{} << true << "Risky" << false;
    QTest::newRow("browsed folder in the folder panel")
        << QStringList{} << QStringList{"Guarded"} << true << "Guarded" << true;
    // The path is the same as in the row above and Guarded is still in the tree; the flag alone
    // hides its record.
    QTest::newRow("folder that is gone")
        << QStringList{} << QStringList{"Guarded"} << false << "Guarded" << false;
}

// isShown() needs no flow or state, just an id, the visible items, the navigation path and a flag.
// Each name in "navigation" is looked up from the top level, so a nested folder would need its
// full slash path.
void TestPopoverRunFlow::pendingRecordIsShownOnlyWithItsRowOrFolder() {
    QFETCH(QStringList, visible);
    QFETCH(QStringList, navigation);
    QFETCH(bool, folderExists);
    QFETCH(QString, pending);
    QFETCH(bool, shown);

    QList<CommandItem> items;
    for (const QString &name : visible)
        items.append(find(name).item);
    QList<QUuid> path;
    for (const QString &name : navigation)
        path.append(find(name).item.id);
    QCOMPARE(PopoverRunFlow::isShown(find(pending).item.id, items, path, folderExists), shown);
}

QTEST_GUILESS_MAIN(TestPopoverRunFlow)
#include "tst_popoverrunflow.moc"
