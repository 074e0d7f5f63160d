/*
 * Checks what each popover key does by sending actions straight to the keyboard bridge, with no
 * window and no real key events. A table row describes a starting situation, the keys to press and
 * the expected end; one test function opens the same small command tree, arranges that situation,
 * sends the keys in order and compares the answers, the selection, the open question, the runs and
 * the folder. The fixture member is shared by all rows, so opening it has to come first each time.
 * A last test destroys the controller and checks that the bridge then answers false.
 */
#include "PopoverControllerFixture.h"

#include <QtTest>

using StoreFixture::guarded;
using StoreFixture::item;
using Action = PopoverKeyboardBridge::Action;

namespace {

// Four top-level rows; "Dev" holds three, one with a variable of its own.
QList<CommandItem> tree() {
    // The order counts: Ctrl+1 means Build, the last row is Dev, and Down from Deploy lands on
    // Greet. Only "Deploy" is guarded, and the variables in "Greet" and "Test" are what lead to a
    // prompt. Changing a name or a command text can also change which rows the searches "bu",
    // "dev", "s" and "li" leave.
    return {item("Build", "make"), guarded(item("Deploy", "deploy prod")), item("Greet", "echo hi {{name}}"),
            item("Dev", "cd dev",
                 {item("Serve", "serve"), item("Test", "test {{suite}}"), item("Lint", "lint")})};
}

// Nothing for a key the table does not know, so a misspelt key fails its row instead of acting as another.
std::optional<Action> actionNamed(const QString &key) {
    // The key label counts from one and the action from zero, so "Ctrl+5" becomes index 4.
    // "Ctrl+Return" shares the prefix but does not end in a digit, so it falls through to the
    // table.
    if (key.startsWith(QLatin1String("Ctrl+")) && key.back().isDigit())
        return Action::runAtIndex(key.back().digitValue() - 1);
    static const QHash<QString, Action> actions{
        {"Return", Action::confirm()}, {"Ctrl+Return", Action::confirmChain()},
        {"Up", Action::moveUp()},      {"Down", Action::moveDown()},
        {"Right", Action::drillIn()},  {"Left", Action::navigateBack()},
        {"Escape", Action::escape()}};
    if (const auto found = actions.constFind(key); found != actions.constEnd())
        return *found;
    // An empty result makes the caller fail the row with the key's name in the message.
    return std::nullopt;
}

} // namespace

class TestPopoverKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scenarios_data();
    void scenarios();
    void handlerOfAGoneViewAnswersNothing();

private:
    // Sets up one situation: where the popover is, what is typed, the open questions and the selection.
    void arrange(const QString &where, const QString &search, const QStringList &pending,
                 const QString &selected);

    // One fixture serves all rows and both tests, so each test calls open() before it reads or
    // changes anything here.
    PopoverControllerFixture m_popover;
};

// Expects an opened popover. The steps build on each other: the folder decides how names are
// looked up, and the selection is set last so that nothing done before it can replace it.
void TestPopoverKeyboard::arrange(const QString &where, const QString &search, const QStringList &pending,
                                  const QString &selected) {
    PopoverState &state = m_popover.state();
    CommandStore &store = m_popover.store();
    // Both ways end up in Dev, but the table expects them to differ: after browsing, Return first
    // offers the choice between one run and the chain, while after a link it runs at once. Any
    // other text, such as the empty one, stays at the top level.
    if (where == QLatin1String("Dev (browsed)"))
        store.enter(m_popover.idOf("Dev"), true);
    else if (where == QLatin1String("Dev (linked)"))
        store.navigate({m_popover.idOf("Dev")});
    // Read after the navigation above, so rows can use short names: inside Dev, "Serve" is looked
    // up as "Dev/Serve", at the top level "Build" stays "Build".
    const QString prefix = store.navigationPath().isEmpty() ? QString() : QStringLiteral("Dev/");
    state.setSearchText(search);

    // Each entry reads "kind name", and a prompt adds its typed value. Several entries may stand
    // at once, as in the Escape row with both a deletion and a chain choice. An unknown kind sets
    // nothing.
    for (const QString &question : pending) {
        const QString kind = question.section(' ', 0, 0);
        const QString name = question.section(' ', 1, 1);
        if (kind == QLatin1String("delete")) {
            state.setPendingDeleteID(m_popover.idOf(prefix + name));
        } else if (kind == QLatin1String("chain")) {
            state.setPendingChainChoiceID(m_popover.idOf(prefix + name));
        } else if (kind == QLatin1String("confirm")) {
            // A fresh ID belongs to no command in the tree, which is how a question looks once its
            // command has been deleted.
            const QUuid id =
                name == QLatin1String("Gone") ? QUuid::createUuid() : m_popover.idOf(prefix + name);
            state.setPendingConfirmRun(PendingConfirmRun{id, store.navigationPath(), CommandRunKind::single});
        } else if (kind == QLatin1String("folder-confirm")) {
            // The browsed folder's own run-all question, shown in the folder panel.
            state.setPendingConfirmRun(PendingConfirmRun{m_popover.idOf("Dev"), {}, CommandRunKind::all});
        } else if (kind == QLatin1String("prompt")) {
            // "prompt Greet name=Ann": the prompt with what is typed into its one field.
            const LocatedCommand found = m_popover.find(prefix + name);
            // Takes everything from the third word to the end, spaces included. "prompt Greet
            // name=  " gives "name=  ", so the value below is two spaces, which the blank-field
            // row depends on.
            const QString typed = question.section(' ', 2);
            const QString variable = typed.section('=', 0, 0);
            state.setVariableInputs({{variable, typed.section('=', 1)}});
            state.setPendingVariablePrompt(
                PendingVariablePrompt{found.item.id, found.parentPath, CommandRunKind::single, {variable}});
        }
    }
    // An empty name leaves the selection as opening and the steps above made it; it does not clear
    // it.
    if (!selected.isEmpty())
        state.setSelectedCommandID(m_popover.idOf(prefix + selected));
}

// Values are streamed in the order of the columns, so a new column needs a value at the same place
// in each row. Qt Test checks the types only when the test runs.
void TestPopoverKeyboard::scenarios_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("keys");
    // One answer per key: true consumes it.
    QTest::addColumn<QList<bool>>("handled");
    // Names rather than IDs, because IDs are looked up at run time. In the pending column a
    // question whose command is not in the tree reads "confirm ?".
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<QString>("pendingAfter");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("whereAfter");

    // The start tells a browsed Dev from a linked one, but the expected end is just "Dev" for
    // both, or empty at the top level.
    const QString top, dev = "Dev (browsed)", linked = "Dev (linked)";
    const QStringList none, noRuns;
    // Answers for rows with a single key; rows with more keys spell out a list of the same length
    // as their keys.
    const QList<bool> yes{true}, no{false};
    // The return type is written out because a lambda would otherwise return by value, while the
    // values must go into the row that Qt Test keeps.
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // Nothing pending, top level.
    row("Return asks for the row's values")
        << top << "" << none << "Greet" << QStringList{"Return"} << yes << "Greet"
        << "prompt Greet" << noRuns << "";
    row("Return runs a row without variables")
        << top << "" << none << "Build" << QStringList{"Return"} << yes << "Build"
        << "" << QStringList{"single Build"} << "";
    row("Return asks before a guarded run")
        << top << "" << none << "Deploy" << QStringList{"Return"} << yes << "Deploy"
        << "confirm Deploy" << noRuns << "";
    // No chain is offered at the top level, so the chain key has to fall back to a single run.
    row("Ctrl+Return at the top level is Return")
        << top << "" << none << "Build" << QStringList{"Ctrl+Return"} << yes << "Build"
        << "" << QStringList{"single Build"} << "";
    // Dev is the last of four rows: Down wraps to Build, Up wraps back to Dev, and the second Up
    // reaches Greet.
    row("Down and Up wrap") << top << "" << none << "Dev" << QStringList{"Down", "Up", "Up"}
                            << QList<bool>{true, true, true} << "Greet"
                            << "" << noRuns << "";
    row("Up from nothing selects the last") << top << "" << none << "" << QStringList{"Up"} << yes << "Dev"
                                            << "" << noRuns << "";
    // The shortcut moves the selection too: Dev was selected, and Build is both run and selected
    // afterwards.
    row("Ctrl+1 runs the first row") << top << "" << none << "Dev" << QStringList{"Ctrl+1"} << yes << "Build"
                                     << "" << QStringList{"single Build"} << "";
    // Index 4 is past the last row, index 3, so the key is left unconsumed and the selection
    // stays.
    row("Ctrl+5 past four rows is not ours")
        << top << "" << none << "Dev" << QStringList{"Ctrl+5"} << no << "Dev"
        << "" << noRuns << "";
    row("Right opens a folder") << top << "" << none << "Dev" << QStringList{"Right"} << yes << "Serve"
                                << "" << noRuns << "Dev";
    row("Right on a row without sub-commands moves the caret")
        << top << "" << none << "Build" << QStringList{"Right"} << no << "Build"
        << "" << noRuns << "";
    row("Left at the top level moves the caret")
        << top << "" << none << "Build" << QStringList{"Left"} << no << "Build"
        << "" << noRuns << "";
    // False hands the key back, which is what lets Escape close the popover.
    row("Escape with nothing open closes")
        << top << "" << none << "Build" << QStringList{"Escape"} << no << "Build"
        << "" << noRuns << "";

    // Searching: the keys act on the filtered rows.
    row("Return runs the first match when the selection is hidden")
        << top << "bu" << none << "Greet" << QStringList{"Return"} << yes << "Build"
        << "" << QStringList{"single Build"} << "";
    // Only Dev matches, so index 0 is Dev here, although Build is first in the whole list. The
    // folder's own command runs, not its children.
    row("Ctrl+1 counts filtered rows")
        << top << "dev" << none << "Build" << QStringList{"Ctrl+1"} << yes << "Dev"
        << "" << QStringList{"single Dev"} << "";
    row("Right while searching moves the caret")
        << top << "dev" << none << "Dev" << QStringList{"Right"} << no << "Dev"
        << "" << noRuns << "";
    // Blank text does not count as a search, so Right still opens the folder, unlike in the row
    // before.
    row("Right with only spaces typed opens")
        << top << "  " << none << "Dev" << QStringList{"Right"} << yes << "Serve"
        << "" << noRuns << "Dev";
    row("Return without matches is not ours")
        << top << "zzz" << none << "" << QStringList{"Return"} << no << ""
        << "" << noRuns << "";
    row("Escape empties the search, then closes")
        << top << "bu" << none << "Build" << QStringList{"Escape", "Escape"} << QList<bool>{true, false}
        << "Build"
        << "" << noRuns << "";

    // A confirmation.
    row("Return confirms") << top << "" << QStringList{"confirm Deploy"} << "Deploy" << QStringList{"Return"}
                           << yes << "Deploy"
                           << "" << QStringList{"single Deploy"} << "";
    // The question decides what runs, not the selection: Build is selected, yet Deploy runs.
    row("Ctrl+Return confirms too") << top << "" << QStringList{"confirm Deploy"} << "Build"
                                    << QStringList{"Ctrl+Return"} << yes << "Build"
                                    << "" << QStringList{"single Deploy"} << "";
    row("Escape drops the confirmation")
        << top << "" << QStringList{"confirm Deploy"} << "Deploy" << QStringList{"Escape"} << yes << "Deploy"
        << "" << noRuns << "";
    // The question stays with Deploy while the selection moves on to Greet.
    row("arrows keep the confirmation")
        << top << "" << QStringList{"confirm Deploy"} << "Deploy" << QStringList{"Down"} << yes << "Greet"
        << "confirm Deploy" << noRuns << "";
    row("Right and Left leave the caret to the field")
        << dev << "" << QStringList{"confirm Serve"} << "Serve" << QStringList{"Right", "Left"}
        << QList<bool>{false, false} << "Serve"
        << "confirm Serve" << noRuns << "Dev";
    // The search hides Deploy and its question with it. Return must act on what is on screen, so
    // it runs Build and leaves the question pending.
    row("hidden confirmation is not answered")
        << top << "bu" << QStringList{"confirm Deploy"} << "Build" << QStringList{"Return"} << yes << "Build"
        << "confirm Deploy" << QStringList{"single Build"} << "";
    row("confirmation of a deleted command counts as none")
        << top << "" << QStringList{"confirm Gone"} << "Build" << QStringList{"Return"} << yes << "Build"
        << "confirm ?" << QStringList{"single Build"} << "";
    // Dev's chain includes Test, which needs {{suite}}. Confirming therefore leads to a prompt for
    // the whole folder, and nothing runs yet.
    row("the folder's own confirmation is on screen and goes on to the values")
        << linked << "" << QStringList{"folder-confirm"} << "Serve" << QStringList{"Return"} << yes << "Serve"
        << "prompt Dev all" << noRuns << "Dev";
    // The folder panel is not one of the filtered rows, so its question stays answerable even when
    // no row matches.
    row("the folder's confirmation is answered while a search hides every row")
        << linked << "zzz" << QStringList{"folder-confirm"} << "" << QStringList{"Return"} << yes << ""
        << "prompt Dev all" << noRuns << "Dev";

    // A variable prompt, filled and not.
    row("Return runs a filled prompt") << top << "" << QStringList{"prompt Greet name=Ann"} << "Greet"
                                       << QStringList{"Return"} << yes << "Greet"
                                       << "" << QStringList{"single Greet {name=Ann}"} << "";
    // The key is consumed although nothing runs, and the prompt stays open for a real value.
    row("Return on a blank field does nothing") << top << "" << QStringList{"prompt Greet name=  "} << "Greet"
                                                << QStringList{"Return"} << yes << "Greet"
                                                << "prompt Greet" << noRuns << "";
    row("hidden prompt is not answered") << top << "bu" << QStringList{"prompt Greet name=Ann"} << "Build"
                                         << QStringList{"Return"} << yes << "Build"
                                         << "prompt Greet" << QStringList{"single Build"} << "";
    row("Escape drops the prompt") << top << "" << QStringList{"prompt Greet name=Ann"} << "Greet"
                                   << QStringList{"Escape"} << yes << "Greet"
                                   << "" << noRuns << "";
    // The shortcut ignores the prompt and leaves it open, whereas the same key closes a deletion
    // question further down.
    row("Ctrl+1 runs past an open prompt") << top << "" << QStringList{"prompt Greet name="} << "Greet"
                                           << QStringList{"Ctrl+1"} << yes << "Build"
                                           << "prompt Greet" << QStringList{"single Build"} << "";
    row("Right is not ours while a prompt is open")
        << top << "" << QStringList{"prompt Greet name=x"} << "Dev" << QStringList{"Right"} << no << "Dev"
        << "prompt Greet" << noRuns << "";

    // A deletion question.
    row("Return never deletes") << top << "" << QStringList{"delete Build"} << "Build"
                                << QStringList{"Return"} << yes << "Build"
                                << "delete Build" << noRuns << "";
    row("Ctrl+1 closes the deletion and runs")
        << top << "" << QStringList{"delete Greet"} << "Greet" << QStringList{"Ctrl+1"} << yes << "Build"
        << "" << QStringList{"single Build"} << "";
    // Three things are open: the deletion, the chain choice and the search. Three presses are
    // consumed, and the fourth finds nothing left and is handed back. Escape does not leave the
    // folder.
    row("Escape clears one thing per press") << dev << "s" << QStringList{"delete Serve", "chain Test"}
                                             << "Serve" << QStringList{"Escape", "Escape", "Escape", "Escape"}
                                             << QList<bool>{true, true, true, false} << "Serve"
                                             << "" << noRuns << "Dev";
    row("Left is not ours while a deletion is open")
        << dev << "" << QStringList{"delete Lint"} << "Serve" << QStringList{"Left"} << no << "Serve"
        << "delete Lint" << noRuns << "Dev";

    // Inside a folder.
    row("first Return offers the choice, the second runs alone")
        << dev << "" << none << "Serve" << QStringList{"Return", "Return"} << QList<bool>{true, true}
        << "Serve"
        << "" << QStringList{"single Serve"} << "Dev";
    // The choice belonged to Test, so this press counts as a first one for Serve: it moves the
    // choice and runs nothing.
    row("Return moves the choice to the current row")
        << dev << "" << QStringList{"chain Test"} << "Serve" << QStringList{"Return"} << yes << "Serve"
        << "chain Serve" << noRuns << "Dev";
    row("Ctrl+Return runs the chain at once")
        << dev << "" << QStringList{"chain Serve"} << "Serve" << QStringList{"Ctrl+Return"} << yes << "Serve"
        << "" << QStringList{"chain Serve"} << "Dev";
    row("a folder opened for a link runs at once")
        << linked << "" << none << "Lint" << QStringList{"Return"} << yes << "Lint"
        << "" << QStringList{"single Lint"} << "Dev";
    row("a chain choice does not keep Right from opening")
        << top << "" << QStringList{"chain Dev"} << "Dev" << QStringList{"Right"} << yes << "Serve"
        << "" << noRuns << "Dev";
    // The selection lands on the first top-level row, Build, not on the folder just left.
    row("Left goes up and clears the questions")
        << dev << "" << QStringList{"chain Serve"} << "Serve" << QStringList{"Left"} << yes << "Build"
        << "" << noRuns << "";
    row("Left while searching in a folder moves the caret")
        << dev << "li" << none << "Lint" << QStringList{"Left"} << no << "Lint"
        << "" << noRuns << "Dev";
}

void TestPopoverKeyboard::scenarios() {
    QFETCH(QString, where);
    QFETCH(QString, search);
    QFETCH(QStringList, pending);
    QFETCH(QString, selected);
    QFETCH(QStringList, keys);
    QFETCH(QList<bool>, handled);
    QFETCH(QString, selectedAfter);
    QFETCH(QString, pendingAfter);
    QFETCH(QStringList, runs);
    QFETCH(QString, whereAfter);

    QVERIFY(m_popover.open(tree()));
    arrange(where, search, pending, selected);

    QList<bool> answers;
    for (const QString &key : keys) {
        const std::optional<Action> action = actionNamed(key);
        // Returns from the test on an unknown key, so the dereference below is reached only with a
        // value.
        QVERIFY2(action, qPrintable(QStringLiteral("no key named ") + key));
        answers.append(m_popover.bridge.sendAction(*action));
    }
    // Compares the lists as a whole, so a missing answer fails as well as a wrong one.
    QCOMPARE(answers, handled);
    QCOMPARE(m_popover.nameOf(m_popover.state().selectedCommandID()), selectedAfter);
    QCOMPARE(m_popover.pending(), pendingAfter);
    QCOMPARE(m_popover.runs(), runs);
    QCOMPARE(m_popover.where(), whereAfter);
}

void TestPopoverKeyboard::handlerOfAGoneViewAnswersNothing() {
    // A key handler installed by a view that is gone answers nothing, so Escape still closes the popover.
    QVERIFY(m_popover.open(tree()));
    // Shows that the handler works first; otherwise the false answer below would prove nothing.
    QVERIFY(m_popover.bridge.sendAction(Action::moveDown()));
    // Destroys the controller while the bridge lives on, so the same action now meets a handler
    // whose owner is gone.
    m_popover.controller.reset();
    QVERIFY(!m_popover.bridge.sendAction(Action::moveDown()));
}

// Runs on a core application without a GUI, so nothing in these tests may create a widget. The moc
// include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestPopoverKeyboard)
#include "tst_popoverkeyboard.moc"
