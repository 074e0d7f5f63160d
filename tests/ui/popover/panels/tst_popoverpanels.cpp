/*
 * Drives the popover's command list as a user would and checks the panels that open under rows,
 * the context menu and drag and drop. Each test opens a fresh tree in the fixture, builds a list
 * section on its controller and wires the two together. A test then sets a pending question in the
 * shared PopoverState, or asks the flow or a menu to do so, waits for the panel, and clicks its
 * buttons. Results are read from the state, the store's order and the fixture's record of runs.
 */
#include "core/l10n/L10n.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HoverButton.h"
#include "ui/popover/CommandListWiring.h"
#include "ui/popover/PopoverControllerFixture.h"
#include "ui/popover/list/CommandListSection.h"
#include "ui/popover/list/CommandListView.h"
#include "ui/popover/list/RowContextMenu.h"
#include "ui/popover/panels/InlinePanels.h"
#include "ui/popover/panels/VariablePromptPanel.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

using StoreFixture::guarded;
using StoreFixture::item;

namespace {

// The tests lean on these details: Deploy is guarded, Greet has two variables, Dev has three
// sub-commands, and "make" occurs in Build and Clean alone. Changing a name, a command or the
// order changes expected results further down.
QList<CommandItem> tree() {
    return {item("Build", "make"), guarded(item("Deploy", "deploy")),
            item("Greet", "echo {{greeting}} {{name}}"),
            item("Dev", "cd dev", {item("Serve", "serve"), item("Test", "test"), item("Lint", "lint")}),
            item("Clean", "make clean")};
}

} // namespace

class TestPopoverPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several tests compare whole English messages, so the language is fixed once before the first
    // of them instead of following the system.
    void initTestCase() { L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {}); }
    void init();
    void cleanup();
    void panelsStandUnderTheirRows();
    void deletionPanelAsksAndDeletes();
    void deletingMovesTheSelection_data();
    void deletingMovesTheSelection();
    void confirmationPanelRunsOrCancels();
    void chainChoiceButtonsRunAloneOrWithTheChain();
    void variablePromptFillsRunsAndFollowsFocus();
    void contextMenuEntriesAct();
    void dropsGoThroughTheModel_data();
    void dropsGoThroughTheModel();
    void droppingClearsTheOutline();

private:
    // Gives null for a row without a panel. Look the panel up again after a change of state
    // instead of keeping the pointer, since a row may get a different panel or lose the one it
    // had.
    QWidget *panel(const QString &name) const {
        return m_section->listView()->panelFor(m_popover.idOf(name));
    }
    // A null panel gives a null button, so the lookup itself is harmless before the panel is
    // there. Callers still wait for the panel first, because they use the result at once.
    template <typename T = HoverButton> T *button(QWidget *panel, const char *name) const {
        return panel ? panel->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    QStringList order() const { return StoreFixture::names(m_popover.store().commands()); }

    // The section is built on the fixture's controller and must go first. cleanup() sees to that
    // between tests, and declaring the section after the fixture gives the same order on
    // destruction.
    PopoverControllerFixture m_popover;
    std::unique_ptr<CommandListSection> m_section;
};

// The tree has to be open before the section is built on the controller, and the wiring has to be
// in place before a test changes the state. The section is shown because later checks depend on
// panel sizes and keyboard focus.
void TestPopoverPanels::init() {
    QVERIFY(m_popover.open(tree()));
    m_section = std::make_unique<CommandListSection>(*m_popover.controller);
    CommandListWiring::install(*m_section, *m_popover.controller);
    m_section->resize(420, 700);
    m_section->show();
}

// Drops the section before the next init() opens a new tree, so no list from the previous test is
// left listening to the controller.
void TestPopoverPanels::cleanup() {
    m_section.reset();
}

void TestPopoverPanels::panelsStandUnderTheirRows() {
    // Four independent questions, under four different rows at once.
    PopoverState &state = m_popover.state();
    state.setPendingDeleteID(m_popover.idOf("Build"));
    state.setPendingConfirmRun(PendingConfirmRun{m_popover.idOf("Deploy"), {}, CommandRunKind::single});
    state.setVariableInputs({{"greeting", "hi"}});
    // Only greeting has a value, but the prompt lists both names, so its panel has two fields.
    // That gives the height checked below: 2 * 32 + 72 = 136.
    state.setPendingVariablePrompt(
        PendingVariablePrompt{m_popover.idOf("Greet"), {}, CommandRunKind::single, {"greeting", "name"}});
    state.setPendingChainChoiceID(m_popover.idOf("Clean"));

    // The panels need not exist as soon as the state is set, so this waits for all four. The plain
    // comparisons after it can then use them without a null check.
    QTRY_VERIFY(panel("Build") && panel("Deploy") && panel("Greet") && panel("Clean"));
    QCOMPARE(panel("Build")->objectName(), QStringLiteral("popover.deletePanel"));
    QCOMPARE(panel("Deploy")->objectName(), QStringLiteral("popover.confirmRunPanel"));
    QCOMPARE(panel("Greet")->objectName(), QStringLiteral("popover.variablePanel"));
    QCOMPARE(panel("Clean")->objectName(), QStringLiteral("popover.chainChoicePanel"));
    QCOMPARE(panel("Build")->height(), 44);
    QCOMPARE(panel("Clean")->height(), 40);
    QCOMPARE(panel("Greet")->height(), 2 * 32 + 72);
    QCOMPARE(panel("Dev"), nullptr);

    // A row with a deletion and a confirmation shows the deletion first; cancelling it shows the other.
    state.setPendingDeleteID(m_popover.idOf("Deploy"));
    // The row has a panel already, so waiting for a non-null one would prove nothing. The wait is
    // for the object name to change.
    QTRY_COMPARE(panel("Deploy")->objectName(), QStringLiteral("popover.deletePanel"));
    button(panel("Deploy"), "popover.deleteCancelButton")->click();
    QTRY_COMPARE(panel("Deploy")->objectName(), QStringLiteral("popover.confirmRunPanel"));
}

void TestPopoverPanels::deletionPanelAsksAndDeletes() {
    m_popover.state().setPendingDeleteID(m_popover.idOf("Dev"));
    QTRY_VERIFY(panel("Dev"));
    // The 3 counts Serve, Test and Lint, the sub-commands that go with Dev.
    QCOMPARE(panel("Dev")->findChild<ElidedLabel *>(QStringLiteral("message"))->text(),
             QStringLiteral("Delete “Dev” and its sub-commands (3)?"));
    button(panel("Dev"), "popover.deleteConfirmButton")->click();
    QCOMPARE(order(), (QStringList{"Build", "Deploy", "Greet", "Clean"}));
    QCOMPARE(m_popover.state().pendingDeleteID(), std::nullopt);
    // Clean moves up into the place Dev had. The deletion panel belongs to the command and not to
    // the position, so it must not turn up under Clean.
    QTRY_COMPARE(panel("Clean"), nullptr);
}

// When the selected row is deleted, the selection goes to the next visible row, or to the one
// before if there is none. Deleting another row leaves a visible selection alone.
void TestPopoverPanels::deletingMovesTheSelection_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("selectedAfter");

    QTest::newRow("selected middle row: the next one") << ""
                                                       << "Greet"
                                                       << "Greet"
                                                       << "Dev";
    QTest::newRow("selected last row: the one before") << ""
                                                       << "Clean"
                                                       << "Clean"
                                                       << "Dev";
    QTest::newRow("another row: the selection stays") << ""
                                                      << "Build"
                                                      << "Greet"
                                                      << "Build";
    // The search leaves Build and Clean. Clean is the last of them, so the selection goes back to
    // Build and skips the hidden Dev, which would be its neighbour without the search.
    QTest::newRow("among filtered rows only") << "make"
                                              << "Clean"
                                              << "Clean"
                                              << "Build";
    // Greet is selected but filtered out. Deleting Build then selects as if Build had been the
    // selected row, and the next visible one is Clean.
    QTest::newRow("a hidden selection takes the fallback") << "make"
                                                           << "Greet"
                                                           << "Build"
                                                           << "Clean";
}

// The wait matters because the click needs the panel's button, while the selection is compared
// straight after the click: it has to move together with the deletion, not on a later turn.
void TestPopoverPanels::deletingMovesTheSelection() {
    QFETCH(QString, search);
    QFETCH(QString, selected);
    QFETCH(QString, deleted);
    QFETCH(QString, selectedAfter);
    PopoverState &state = m_popover.state();
    state.setSearchText(search);
    state.setSelectedCommandID(m_popover.idOf(selected));
    state.setPendingDeleteID(m_popover.idOf(deleted));
    QTRY_VERIFY(panel(deleted));
    button(panel(deleted), "popover.deleteConfirmButton")->click();
    QCOMPARE(m_popover.nameOf(state.selectedCommandID()), selectedAfter);
}

// The same question is asked twice, first cancelled and then confirmed. Both answers must clear
// it, but just the second may leave a run, so the final record holds one entry.
void TestPopoverPanels::confirmationPanelRunsOrCancels() {
    const PendingConfirmRun pending{m_popover.idOf("Deploy"), {}, CommandRunKind::single};
    m_popover.state().setPendingConfirmRun(pending);
    QTRY_VERIFY(panel("Deploy"));
    QCOMPARE(panel("Deploy")->findChild<ElidedLabel *>(QStringLiteral("message"))->text(),
             QStringLiteral("Run “Deploy”?"));
    button(panel("Deploy"), "popover.confirmCancelButton")->click();
    QCOMPARE(m_popover.pending(), QString());
    QCOMPARE(m_popover.runs(), QStringList{});

    m_popover.state().setPendingConfirmRun(pending);
    QTRY_VERIFY(panel("Deploy"));
    button(panel("Deploy"), "popover.confirmRunButton")->click();
    QCOMPARE(m_popover.pending(), QString());
    QCOMPARE(m_popover.runs(), QStringList{"single Deploy"});
}

void TestPopoverPanels::chainChoiceButtonsRunAloneOrWithTheChain() {
    // Test is a sub-command, so its row is in the list only after Dev has been entered.
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    const QUuid test = m_popover.idOf("Dev/Test");
    m_popover.state().setPendingChainChoiceID(test);
    QTRY_VERIFY(m_section->listView()->panelFor(test));
    QWidget *choice = m_section->listView()->panelFor(test);
    auto *single = button(choice, "popover.chainSingleButton");
    auto *full = button(choice, "popover.chainFullButton");
    QCOMPARE(single->width(), full->width());
    full->click();
    QCOMPARE(m_popover.state().pendingChainChoiceID(), std::nullopt);

    // The first answer cleared the question, so it is asked again and the panel fetched anew; the
    // pointers taken for the first round are not used past this point.
    m_popover.state().setPendingChainChoiceID(test);
    QTRY_VERIFY(m_section->listView()->panelFor(test));
    button(m_section->listView()->panelFor(test), "popover.chainSingleButton")->click();
    QCOMPARE(m_popover.runs(), (QStringList{"chain Test", "single Test"}));
}

void TestPopoverPanels::variablePromptFillsRunsAndFollowsFocus() {
    // A field can only hold the keyboard focus in an active window, and the hasFocus() check below
    // depends on it.
    m_section->window()->activateWindow();
    const LocatedCommand greet = m_popover.find("Greet");
    // Greet has variables without values, so asking for a run opens the prompt instead of running.
    m_popover.flow().requestRun(greet.item, greet.parentPath, CommandRunKind::single, false);
    QTRY_VERIFY(panel("Greet"));
    auto *prompt = qobject_cast<VariablePromptPanel *>(panel("Greet"));
    QVERIFY(prompt);
    QLineEdit *greeting = prompt->field(QStringLiteral("greeting"));
    QLineEdit *name = prompt->field(QStringLiteral("name"));
    QVERIFY(greeting && name);
    QCOMPARE(greeting->placeholderText(), QStringLiteral("greeting"));
    QVERIFY(!prompt->runButton()->isEnabled());
    // The focus moves into the first field on a later turn, as the state says.
    QTRY_COMPARE(m_popover.state().focusedVariable(), std::optional<QString>(QStringLiteral("greeting")));
    QTRY_VERIFY(greeting->hasFocus());

    QTest::keyClicks(greeting, QStringLiteral("hello"));
    // Three spaces count as no value, so Run stays disabled, but they are kept as typed. Adding
    // Ann makes the value "   Ann", which is what the recorded run shows at the end.
    QTest::keyClicks(name, QStringLiteral("   "));
    QCOMPARE(m_popover.state().variableInputs().value(QStringLiteral("greeting")), QStringLiteral("hello"));
    QVERIFY(!prompt->runButton()->isEnabled());
    // Clicking into a field moves the state's focus with it.
    name->setFocus(Qt::MouseFocusReason);
    // Compared without waiting: the state has to follow the field's focus at once, unlike the
    // other direction above, where the field follows the state later.
    QCOMPARE(m_popover.state().focusedVariable(), std::optional<QString>(QStringLiteral("name")));
    QTest::keyClicks(name, QStringLiteral("Ann"));
    QVERIFY(prompt->runButton()->isEnabled());
    prompt->runButton()->click();
    QCOMPARE(m_popover.runs(), QStringList{"single Greet {greeting=hello,name=   Ann}"});
    QCOMPARE(m_popover.pending(), QString());
}

void TestPopoverPanels::contextMenuEntriesAct() {
    PopoverController &controller = *m_popover.controller;
    // Builds a new menu for each call, so its entries reflect the command and the state as the
    // earlier steps left them. The menu has the section as parent but is deleted here first, which
    // Qt allows, as a deleted child leaves its parent.
    const auto trigger = [&](const QString &name, const char *entry) {
        std::unique_ptr<QMenu> menu(
            RowContextMenu::build(m_popover.find(name).item, controller, m_section.get()));
        // Each action carries its text key as object name, so entries are found without depending
        // on the language.
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(entry));
        QVERIFY2(action, entry);
        QVERIFY2(action->isEnabled(), entry);
        action->trigger();
    };

    trigger("Greet", "popover.context.move_up");
    QCOMPARE(order(), (QStringList{"Build", "Greet", "Deploy", "Dev", "Clean"}));
    // Deploy is guarded, so choosing Run asks for confirmation and records no run.
    trigger("Deploy", "popover.context.run");
    QCOMPARE(m_popover.pending(), QStringLiteral("confirm Deploy"));
    trigger("Build", "popover.context.delete");
    QCOMPARE(m_popover.pending(), QStringLiteral("delete Build"));
    // Asking again for the same row leaves the question standing; the entry does not switch it
    // off.
    trigger("Build", "popover.context.delete");
    QCOMPARE(m_popover.pending(), QStringLiteral("delete Build"));
    trigger("Dev", "popover.context.run_all_subcommands");
    QCOMPARE(m_popover.runs(), QStringList{"all Dev"});
    // This step has to come before the chain run below, since that entry is offered only for a
    // command inside a folder.
    trigger("Dev", "popover.context.open_subcommands");
    QCOMPARE(m_popover.where(), QStringLiteral("Dev"));
    QVERIFY(m_popover.store().enteredViaBrowse());
    trigger("Dev/Lint", "popover.context.run_chain");
    QCOMPARE(m_popover.runs(), (QStringList{"all Dev", "chain Lint"}));

    // While searching the move entries stay, disabled.
    m_popover.state().setSearchText(QStringLiteral("e"));
    // Test stands between Serve and Lint and could move both ways, so it is the search alone that
    // disables the two entries.
    std::unique_ptr<QMenu> menu(RowContextMenu::build(m_popover.find("Dev/Test").item, controller, nullptr));
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("popover.context.move_up"))->isEnabled());
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("popover.context.move_down"))->isEnabled());
}

// The dragged command takes the place of the one it lands on. Greet from index 2 onto Build at 0
// lands before it, while Build from 0 onto Greet at 2 lands after it, because the rows between
// move up.
void TestPopoverPanels::dropsGoThroughTheModel_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("order");

    const QStringList unchanged{"Build", "Deploy", "Greet", "Dev", "Clean"};
    QTest::newRow("third onto first")
        << ""
        << "Greet"
        << "Build" << true << QStringList{"Greet", "Build", "Deploy", "Dev", "Clean"};
    QTest::newRow("first onto third")
        << ""
        << "Build"
        << "Greet" << true << QStringList{"Deploy", "Greet", "Build", "Dev", "Clean"};
    QTest::newRow("onto itself") << ""
                                 << "Greet"
                                 << "Greet" << true << unchanged;
    // The letter e occurs in Build's command "make", so the target row is still listed and the
    // refusal comes from the search, not from a missing row.
    QTest::newRow("while searching") << "e"
                                     << "Greet"
                                     << "Build" << false << unchanged;
    QTest::newRow("not an id") << ""
                               << "text"
                               << "Build" << false << unchanged;
    // The text is a proper id, so the drop is accepted, but Lint is not among the commands of this
    // level and nothing moves. Accepted therefore does not mean that the order changed.
    QTest::newRow("a command of another level") << ""
                                                << "Dev/Lint"
                                                << "Build" << true << unchanged;
}

void TestPopoverPanels::dropsGoThroughTheModel() {
    QFETCH(QString, search);
    QFETCH(QString, dragged);
    QFETCH(QString, onto);
    QFETCH(bool, accepted);
    QFETCH(QStringList, order);
    m_popover.state().setSearchText(search);
    CommandListModel &model = m_section->model();
    QMimeData data;
    // The word "text" in the table stands for a payload that is no id; other names are looked up
    // and sent as the id's text.
    data.setText(dragged == QLatin1String("text") ? QStringLiteral("hello")
                                                  : uuidText(m_popover.idOf(dragged)));
    const int row = model.rowOf(m_popover.idOf(onto));
    QVERIFY(row >= 0);
    // Row -1 with a valid parent index is how Qt reports a drop onto an item, as opposed to
    // between two items.
    QCOMPARE(model.dropMimeData(&data, Qt::MoveAction, -1, 0, model.index(row)), accepted);
    // The fetched column hides the method of the same name, hence the explicit this.
    QCOMPARE(this->order(), order);
}

void TestPopoverPanels::droppingClearsTheOutline() {
    const CommandItem build = m_popover.find("Build").item;
    PopoverState &state = m_popover.state();
    state.setSearchText(QStringLiteral("b"));
    // Build matches the search, yet the drop is refused because a search is active, and the
    // refusal must not set an outline.
    QVERIFY(!m_popover.controller->dropOnto({uuidText(build.id)}, build));
    QCOMPARE(state.dropTargetCommandID(), std::nullopt);
    state.setSearchText(QString());
    state.setDropTargetCommandID(build.id);
    // Dropping Build onto itself moves nothing but counts as a finished drop, so it has to clear
    // the outline set just before.
    QVERIFY(m_popover.controller->dropOnto({uuidText(build.id)}, build));
    // A finished drop leaves no outline behind.
    QCOMPARE(state.dropTargetCommandID(), std::nullopt);
}

// The tests create widgets, which need the QApplication this macro sets up.
QTEST_MAIN(TestPopoverPanels)
#include "tst_popoverpanels.moc"
