/*
 * Hands run and search requests to a popover through its bridge, or changes the store and state
 * directly, and then compares what the controller's reactions left behind. The results read as
 * short text: pending() gives the open question, such as "confirm Deploy", runs() the commands
 * started, and where() the folder shown, empty at the top level. One fixture object serves the
 * whole class, so init() has to open it on tree() before a test touches it. Most checks follow the
 * hand-over without a wait, so those reactions must finish inside the setter; only the focus moves
 * on a later turn.
 */
#include "PopoverControllerFixture.h"

#include <QtTest>

using StoreFixture::guarded;
using StoreFixture::item;
using ExternalRun = PopoverKeyboardBridge::ExternalRun;
using Values = QHash<QString, QString>;

namespace {

// The entries differ in what stands between a request and its run. Build asks nothing, Deploy asks
// for confirmation and has a value without a default, Greet has a value that defaults to "you",
// and Dev is a folder whose Lint needs a value. Order counts too: tests expect Build, and Serve
// inside Dev, as the first row.
QList<CommandItem> tree() {
    return {item("Build", "make"), guarded(item("Deploy", "deploy {{target}}")),
            item("Greet", "echo hi {{name:you}}"),
            item("Dev", "cd dev", {item("Serve", "serve"), item("Lint", "lint {{path}}")})};
}

} // namespace

class TestPopoverReactions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void externalRun_data();
    void externalRun();
    void confirmedLinkRunShowsItsValuesInThePrompt();
    void runInAnotherFolderWaitsForIt();
    void runWhoseFolderIsGoneWaits();
    void eachHandOverIsTakenOnce();
    void handOverInsideAReactionIsNotLost();
    void requestsHandedOverBeforeAppearingAreTaken();
    void externalSearchShowsAtTheTopLevel();
    void openingKeepsWhatStillMatches();
    void openingReloadsATreeEditedByHand();
    void focusFollowsThePrompt();
    void changingFolderClearsEverything();
    void tappingTheLastCrumbChangesNothing();

private:
    // Only builds the request; the caller still has to set it on the bridge. The path is looked up
    // in the tree as it stands now, so "Dev/Lint" yields Lint's id together with the path of the
    // folder that holds it. Call it before a test deletes or moves that command.
    ExternalRun handOver(const QString &path, CommandRunKind kind = CommandRunKind::single,
                         Values values = {}, bool requireConfirmation = false) const {
        const LocatedCommand found = m_popover.find(path);
        ExternalRun run;
        run.itemID = found.item.id;
        run.parentPath = found.parentPath;
        run.kind = kind;
        run.variables = std::move(values);
        run.requireConfirmation = requireConfirmation;
        return run;
    }

    PopoverControllerFixture m_popover;
};

// Runs before each data row as well as before each plain test, so no row inherits a selection or
// prompt on purpose. When the check fails, the test function is not entered.
void TestPopoverReactions::init() {
    QVERIFY(m_popover.open(tree()));
}

// The last three columns are the expected outcome. An empty pending means no question is open, and
// a run reads as its kind, its name and its values, as in "single Greet {name=Ann}". A row that
// ends in a question expects no run at all.
void TestPopoverReactions::externalRun_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Values>("values");
    QTest::addColumn<bool>("requireConfirmation");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<Values>("inputs");
    QTest::addColumn<QStringList>("runs");

    QTest::newRow("nothing to ask runs at once")
        << "Build" << Values{} << false << "" << Values{} << QStringList{"single Build"};
    QTest::newRow("every value given runs at once with them")
        << "Greet" << Values{{"name", "Ann"}} << false << "" << Values{}
        << QStringList{"single Greet {name=Ann}"};
    QTest::newRow("without values the prompt opens with the default")
        << "Greet" << Values{} << false << "prompt Greet" << Values{{"name", "you"}} << QStringList{};
    // Greet with its value given would run at once, as in the second row; the flag alone turns it
    // into a question. The value must already stand in the inputs, character for character, while
    // the question is open.
    QTest::newRow("a forced confirmation comes first, values kept")
        << "Greet" << Values{{"name", "a;b"}} << true << "confirm Greet" << Values{{"name", "a;b"}}
        << QStringList{};
    QTest::newRow("the command's own confirmation is asked by the request")
        << "Deploy" << Values{{"target", "prod"}} << false << "confirm Deploy" << Values{{"target", "prod"}}
        << QStringList{};
    QTest::newRow("a command deleted meanwhile shows nothing")
        << "Gone" << Values{} << false << "" << Values{} << QStringList{};
}

void TestPopoverReactions::externalRun() {
    QFETCH(QString, path);
    QFETCH(Values, values);
    QFETCH(bool, requireConfirmation);
    QFETCH(QString, pending);
    QFETCH(Values, inputs);
    QFETCH(QStringList, runs);

    // A search that must be gone after a request that was carried out, and still there after one
    // whose command is missing. The selection is read after it is set, so a move caused by the
    // search itself is not blamed on the request.
    m_popover.state().setSearchText(QStringLiteral("x"));
    const std::optional<QUuid> selectedBefore = m_popover.state().selectedCommandID();
    ExternalRun run;
    // No command of that name exists to look up, so the request gets a fresh id that matches
    // nothing and keeps the defaults for the rest.
    if (path == QLatin1String("Gone")) {
        run.itemID = QUuid::createUuid();
    } else {
        run = handOver(path, CommandRunKind::single, values, requireConfirmation);
    }
    m_popover.bridge.setExternalRun(run);

    // The bridge is emptied before the setter returns, whether the request ran, opened a question
    // or found no command.
    QCOMPARE(m_popover.bridge.externalRun(), std::nullopt);
    QCOMPARE(m_popover.pending(), pending);
    QCOMPARE(m_popover.state().variableInputs(), inputs);
    QCOMPARE(m_popover.runs(), runs);
    if (path == QLatin1String("Gone")) {
        QCOMPARE(m_popover.state().selectedCommandID(), selectedBefore);
        QCOMPARE(m_popover.state().searchText(), QStringLiteral("x"));
    } else {
        // Every other row names a top-level command, so its path and its name are the same text.
        QCOMPARE(m_popover.nameOf(m_popover.state().selectedCommandID()), path);
        QCOMPARE(m_popover.state().searchText(), QString());
    }
}

void TestPopoverReactions::confirmedLinkRunShowsItsValuesInThePrompt() {
    // A link run whose every value is known, with direct link runs off: confirmed first, then its values
    // stand in the prompt for the user to see before anything runs.
    m_popover.bridge.setExternalRun(
        handOver("Deploy", CommandRunKind::single, {{"target", "prod; rm -rf ~"}}, true));
    QCOMPARE(m_popover.pending(), QStringLiteral("confirm Deploy"));
    // One confirm answers both the forced question and Deploy's own: what follows is the prompt,
    // not a second confirmation.
    QVERIFY(m_popover.bridge.sendAction(PopoverKeyboardBridge::Action::confirm()));
    QCOMPARE(m_popover.pending(), QStringLiteral("prompt Deploy"));
    QCOMPARE(m_popover.state().variableInputs(), (Values{{"target", "prod; rm -rf ~"}}));
    QCOMPARE(m_popover.runs(), QStringList{});
}

// The request itself takes the popover into Dev; the test never enters the folder. The search and
// the pending delete are set first so that their clearing shows.
void TestPopoverReactions::runInAnotherFolderWaitsForIt() {
    m_popover.state().setSearchText(QStringLiteral("b"));
    m_popover.state().setPendingDeleteID(m_popover.idOf("Build"));
    m_popover.bridge.setExternalRun(handOver("Dev/Lint", CommandRunKind::single, {{"path", "src"}}));

    QCOMPARE(m_popover.where(), QStringLiteral("Dev"));
    QVERIFY(!m_popover.store().enteredViaBrowse());
    // A run for a folder not yet shown is parked in this slot. It must be empty once the folder
    // has been reached, or the run could start a second time.
    QCOMPARE(m_popover.state().pendingExternalRun(), std::nullopt);
    QCOMPARE(m_popover.nameOf(m_popover.state().selectedCommandID()), QStringLiteral("Lint"));
    QCOMPARE(m_popover.state().searchText(), QString());
    QCOMPARE(m_popover.pending(), QString());
    // Entering a folder clears the variable inputs, so the value must travel with the parked
    // request: "src" still arrives and no prompt opens.
    QCOMPARE(m_popover.runs(), QStringList{"single Lint {path=src}"});
}

void TestPopoverReactions::runWhoseFolderIsGoneWaits() {
    ExternalRun run = handOver("Dev/Serve");
    // Serve itself still exists; only the folder path is replaced by an id that leads nowhere. The
    // popover then stays at the top level and the request stays parked.
    run.parentPath = {QUuid::createUuid()};
    m_popover.bridge.setExternalRun(run);
    QCOMPARE(m_popover.where(), QString());
    QCOMPARE(m_popover.state().pendingExternalRun(), run);
    QCOMPARE(m_popover.runs(), QStringList{});

    // A later request that must wait too takes its place.
    const ExternalRun later = handOver("Dev/Serve");
    // Going into Dev and back changes the level twice, and neither level is the one the request
    // names, so it must not be released by the first change that comes along.
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    m_popover.store().goBack();
    QCOMPARE(m_popover.state().pendingExternalRun(), run);
    // This request names Serve's real folder, so it replaces the parked one and goes through.
    // Exactly one run is recorded, which shows that the earlier request was dropped and not run as
    // well.
    m_popover.bridge.setExternalRun(later);
    QCOMPARE(m_popover.state().pendingExternalRun(), std::nullopt);
    QCOMPARE(m_popover.runs(), QStringList{"single Serve"});
}

void TestPopoverReactions::eachHandOverIsTakenOnce() {
    const ExternalRun first = handOver("Build");
    m_popover.bridge.setExternalRun(first);
    // The first request has been taken by now. Emptying the bridge again must not count as another
    // one.
    m_popover.bridge.setExternalRun(std::nullopt);
    QCOMPARE(m_popover.runs(), QStringList{"single Build"});
    // The same command handed over again is a new request.
    m_popover.bridge.setExternalRun(handOver("Build"));
    QCOMPARE(m_popover.runs(), (QStringList{"single Build", "single Build"}));
    // Showing the popover again takes nothing more.
    m_popover.bridge.incrementOpenCount();
    m_popover.controller->reactions().consumeExternalRequests();
    QCOMPARE(m_popover.runs().size(), 2);
}

void TestPopoverReactions::handOverInsideAReactionIsNotLost() {
    // A run handed over while a search is being taken (here by something that watches the search text)
    // must be carried out after the search, not inside it and not never.
    QStringList order;
    // Limits the hand-over to the first text change. A run that is carried out clears the search,
    // which can raise the same signal again; without the flag each run would ask for the next.
    bool once = true;
    connect(&m_popover.state(), &PopoverState::searchTextChanged, this, [&] {
        order.append(QStringLiteral("search ") + m_popover.state().searchText());
        if (std::exchange(once, false))
            m_popover.bridge.setExternalRun(handOver("Build"));
    });
    m_popover.bridge.setExternalSearch(QStringLiteral("bu"));
    // Only the first entry is fixed, because the run that follows clears the search and may add
    // another one.
    QCOMPARE(order.first(), QStringLiteral("search bu"));
    QCOMPARE(m_popover.runs(), QStringList{"single Build"});
    QCOMPARE(m_popover.bridge.externalRun(), std::nullopt);
}

// Needs a fixture of its own, since init() has already opened the shared one. The search waits on
// the bridge and is taken during open().
void TestPopoverReactions::requestsHandedOverBeforeAppearingAreTaken() {
    PopoverControllerFixture later;
    later.bridge.setExternalSearch(QStringLiteral("gre"));
    QVERIFY(later.open(tree()));
    QCOMPARE(later.state().searchText(), QStringLiteral("gre"));
    QCOMPARE(later.nameOf(later.state().selectedCommandID()), QStringLiteral("Greet"));
    QCOMPARE(later.bridge.externalSearch(), std::nullopt);
}

// Starts inside Dev with a chain choice open, both of which the search must leave behind. The text
// is kept with its spaces, yet Deploy is found, so the outer spaces take no part in the match.
void TestPopoverReactions::externalSearchShowsAtTheTopLevel() {
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    m_popover.state().setPendingChainChoiceID(m_popover.idOf("Dev/Serve"));
    m_popover.bridge.setExternalSearch(QStringLiteral(" dep "));
    QCOMPARE(m_popover.where(), QString());
    QVERIFY(!m_popover.store().enteredViaBrowse());
    QCOMPARE(m_popover.state().searchText(), QStringLiteral(" dep "));
    QCOMPARE(m_popover.pending(), QString());
    QCOMPARE(m_popover.nameOf(m_popover.state().selectedCommandID()), QStringLiteral("Deploy"));
}

// Opening keeps the search, the selection and the pending delete as long as their commands exist.
// The focus and the mark for copied output are reset instead: the search field has the focus again
// and the mark is gone.
void TestPopoverReactions::openingKeepsWhatStillMatches() {
    PopoverState &state = m_popover.state();
    state.setSearchText(QStringLiteral("e"));
    state.setSelectedCommandID(m_popover.idOf("Greet"));
    state.setPendingDeleteID(m_popover.idOf("Deploy"));
    state.setSearchFocused(false);
    state.setCopiedBackgroundOutput(true);
    m_popover.bridge.incrementOpenCount();
    QCOMPARE(m_popover.nameOf(state.selectedCommandID()), QStringLiteral("Greet"));
    QCOMPARE(state.searchText(), QStringLiteral("e"));
    QCOMPARE(m_popover.pending(), QStringLiteral("delete Deploy"));
    QVERIFY(state.isSearchFocused());
    QVERIFY(!state.copiedBackgroundOutput());

    // The selected row was deleted elsewhere: the first visible row takes its place.
    m_popover.store().deleteCommand(m_popover.idOf("Greet"), {});
    m_popover.bridge.incrementOpenCount();
    // Build has no "e" in its name, but its command text "make" does.
    QCOMPARE(m_popover.nameOf(state.selectedCommandID()), QStringLiteral("Build"));
}

void TestPopoverReactions::openingReloadsATreeEditedByHand() {
    QList<CommandItem> edited = m_popover.store().commands();
    edited.prepend(item("Typed by hand"));
    QVERIFY(StoreFixture::writeTree(m_popover.storage.file(), edited));
    // A file time one minute ahead is later than the store's own last write even where the file
    // system keeps coarse times, so the reload does not depend on how fast the test runs.
    QVERIFY(StoreFixture::touch(m_popover.storage.file(), QDateTime::currentDateTime().addSecs(60)));
    // A selection that still exists would be kept on opening, and then the new first row would not
    // be chosen.
    m_popover.state().setSelectedCommandID(std::nullopt);
    m_popover.bridge.incrementOpenCount();
    QCOMPARE(m_popover.store().commands().first().name, QStringLiteral("Typed by hand"));
    QCOMPARE(m_popover.nameOf(m_popover.state().selectedCommandID()), QStringLiteral("Typed by hand"));
}

void TestPopoverReactions::focusFollowsThePrompt() {
    PopoverState &state = m_popover.state();
    state.setSearchFocused(true);
    const LocatedCommand greet = m_popover.find("Greet");
    m_popover.flow().requestRun(greet.item, greet.parentPath, CommandRunKind::single, false);
    // Moved on a later turn, once the prompt's fields exist.
    QVERIFY(state.isSearchFocused());
    // Waits by running the event loop, which gives the delayed focus change its turn.
    QTRY_COMPARE(state.focusedVariable(), std::optional<QString>(QStringLiteral("name")));
    QVERIFY(!state.isSearchFocused());

    m_popover.flow().cancelVariablePrompt();
    QTRY_VERIFY(state.isSearchFocused());
    QCOMPARE(state.focusedVariable(), std::nullopt);

    // Values brought by a link are already there; the focus still starts in the first field, where the
    // user reads the prompt from.
    state.setVariableInputs({{"env", "prod"}, {"port", " "}});
    // The second value is only a space. The focus must still go to "env", the first field, and not
    // skip to the one that looks unfilled.
    state.setPendingVariablePrompt(
        PendingVariablePrompt{greet.item.id, {}, CommandRunKind::single, {"env", "port"}});
    QTRY_COMPARE(state.focusedVariable(), std::optional<QString>(QStringLiteral("env")));

    // A level without commands has no search field to return to.
    PopoverControllerFixture empty;
    QVERIFY(empty.open({}));
    empty.state().setFocusedVariable(QStringLiteral("x"));
    // No prompt means the focus should return to the search field. With an empty level nothing is
    // touched, so the "x" set above stays.
    empty.controller->reactions().focusForVariablePrompt(std::nullopt);
    QCOMPARE(empty.state().focusedVariable(), std::optional<QString>(QStringLiteral("x")));
    QVERIFY(!empty.state().isSearchFocused());
}

// Piles up a search, two pending questions, a requested run and an input. One change of folder
// must drop them all and select the first row of the new level.
void TestPopoverReactions::changingFolderClearsEverything() {
    PopoverState &state = m_popover.state();
    state.setSearchText(QStringLiteral("d"));
    state.setPendingDeleteID(m_popover.idOf("Build"));
    state.setPendingChainChoiceID(m_popover.idOf("Greet"));
    const LocatedCommand deploy = m_popover.find("Deploy");
    m_popover.flow().requestRun(deploy.item, deploy.parentPath, CommandRunKind::single, false);
    m_popover.state().setVariableInputs({{"a", "b"}});

    m_popover.store().enter(m_popover.idOf("Dev"), true);
    QCOMPARE(state.searchText(), QString());
    QCOMPARE(m_popover.pending(), QString());
    QVERIFY(m_popover.state().variableInputs().isEmpty());
    QCOMPARE(m_popover.nameOf(state.selectedCommandID()), QStringLiteral("Serve"));
}

void TestPopoverReactions::tappingTheLastCrumbChangesNothing() {
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    PopoverState &state = m_popover.state();
    state.setSearchText(QStringLiteral("li"));
    state.setPendingDeleteID(m_popover.idOf("Dev/Lint"));
    // Inside Dev the trail has one crumb, so index 0 is the folder already shown. The level does
    // not change, and the clearing tied to a change of folder must not happen.
    m_popover.store().navigateToBreadcrumb(0);
    QCOMPARE(state.searchText(), QStringLiteral("li"));
    QCOMPARE(m_popover.pending(), QStringLiteral("delete Lint"));
}

// Runs without a GUI application: the controller, its state and the store are tested here without
// any widget.
QTEST_GUILESS_MAIN(TestPopoverReactions)
#include "tst_popoverreactions.moc"
