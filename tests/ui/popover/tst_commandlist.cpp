/*
 * Exercises the popover's command list, from its item model up to the painted rows, by driving
 * real widgets and reading them back. Tests of the widgets call open(), which puts a tree into a
 * store and shows a list section over it; they then change the shared state or store, or send
 * mouse and drag events, and check rows, scroll position and selection. Runs end in a recording
 * target, so a click is judged by the calls it left there. Two tests use the model alone, without
 * a store or window. cleanup() takes the widgets down before the state they were built on, both
 * between tests and whenever open() is called again.
 */
#include "PopoverFixture.h"
#include "RecordingRunTarget.h"
#include "app/FolderChooser.h"
#include "app/WindowRouter.h"
#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "ui/common/HoverButtonStyle.h"
#include "ui/popover/CommandListEmptyState.h"
#include "ui/popover/CommandListSection.h"
#include "ui/popover/CommandListView.h"
#include "ui/popover/ElidedLabel.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/RowAccessories.h"
#include "ui/popover/RowStatusView.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

using namespace StoreFixture;

namespace {

// Names count from 1 while rows count from 0, so row 14 holds "Command 15".
QList<CommandItem> numbered(int count) {
    QList<CommandItem> items;
    for (int i = 1; i <= count; ++i)
        items.append(item(QStringLiteral("Command %1").arg(i)));
    return items;
}

// Works on its own copy of the item, so the caller's item stays as it was.
CommandItem configured(CommandItem item, TargetTerminal terminal,
                       ExecutionMode mode = ExecutionMode::newTab) {
    item.targetTerminal = terminal;
    item.executionMode = mode;
    return item;
}

// Moves the pointer over `widget` as the window system reports it: a move event at a global position.
void pointerMove(QWidget *widget, QPoint local, QPoint global) {
    // Local and global positions are passed separately so that a test can hold the global one
    // still while another row comes to lie beneath it. No button is down, which makes this a hover
    // and not a drag.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// Qt Test runs the private slots as tests, feeds each one from the slot of the same name ending in
// _data where there is one, and calls cleanup() after every test and data row.
class TestCommandList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void modelKeepsRowsAcrossEdits();
    void modelHandsDropsToItsHandler();
    void badgesFollowTheCommand_data();
    void badgesFollowTheCommand();
    void keycapsStopAfterTheNinthRow();
    void hoverButtonsFollowPositionAndSearch();
    void statusShowsRunAndSuccess();
    void directoryLine_data();
    void directoryLine();
    void namesAreShownAsPlainText();
    void clickRunsButButtonsDoNot();
    void clickInBrowsedFolderOffersTheChainChoice();
    void dragAndDropGoThroughTheModel();
    void hoverSelectsOnlyOnRealMovement();
    void keyboardSelectionScrollsIntoViewHoverDoesNot();
    void onlyRowsNearTheViewportExist();
    void rowsAndScrollSurviveAnEdit();
    void sixRowsStayPlainSevenScroll();
    void emptyStates_data();
    void emptyStates();
    void searchWithoutHitsShowsItsOwnFace();
    void loadingExamplesFillsTheList();
    void importingAProjectFillsTheList();
    void addButtonRespectsTheDepthLimit();

private:
    // Opens the store on `tree` and builds the list region over it, shown at the popover's width.
    void open(const QList<CommandItem> &tree, int height = 480);
    // Finds the row widget by its object name and gives null when there is none, which is normal
    // for a command scrolled far out of view. Names must be unique within a test's tree, since the
    // first match wins.
    CommandRow *row(const QString &name) const {
        return m_section->findChild<CommandRow *>(QStringLiteral("popover.row.") + name);
    }
    PopoverState &state() { return *m_popover.state; }
    CommandStore &store() { return m_popover.store(); }

    // Members are destroyed in reverse order of declaration, so the section goes first and the
    // fixture with the store goes last. Keep dependents below what they are built on.
    PopoverFixture m_popover;
    std::unique_ptr<RecordingRunTarget> m_target;
    std::unique_ptr<PopoverRunFlow> m_flow;
    std::unique_ptr<CommandListSection> m_section;
};

// Starts with cleanup() so that one test can open several trees in turn; row pointers from an
// earlier call are dead afterwards. It waits until the window is exposed because later checks read
// real geometry and visibility.
void TestCommandList::open(const QList<CommandItem> &tree, int height) {
    cleanup();
    QVERIFY(m_popover.open(tree));
    m_target = std::make_unique<RecordingRunTarget>(store());
    m_flow = std::make_unique<PopoverRunFlow>(state(), *m_target);
    m_section = std::make_unique<CommandListSection>(state());
    m_section->resize(420, height);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section.get()));
}

// The section and the flow were both built on the state, and the flow on the target too, so the
// state must go last. Resetting an empty pointer does nothing, which lets open() call this before
// anything exists.
void TestCommandList::cleanup() {
    m_section.reset();
    m_flow.reset();
    m_target.reset();
    m_popover.state.reset();
}

void TestCommandList::modelKeepsRowsAcrossEdits() {
    CommandListModel model;
    // The tester listens to the model's signals and fails the test when the model breaks the rules
    // of Qt's item models, for example by announcing rows wrongly.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<CommandItem> items = numbered(5);
    model.setItems(items);
    QCOMPARE(model.rowOf(items.at(3).id), 3);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The ids and their order stay the same and only rows 1 and 2 differ, so the model must report
    // one changed range, 1 to 2, and no reset. A reset here would throw away row widgets on every
    // edit.
    items[1].name = "Renamed";
    items[2].command = "echo changed";
    model.setItems(items);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changes.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QString("Renamed"));

    // Removing an item changes the sequence of ids, which the model answers with a reset. The id
    // that was at row 1 must now be found at row 0.
    items.removeAt(0);
    model.setItems(items);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowOf(items.at(0).id), 0);
}

void TestCommandList::modelHandsDropsToItsHandler() {
    CommandListModel model;
    const QList<CommandItem> items = numbered(3);
    model.setItems(items);
    // mimeData() creates a new object that belongs to the caller, hence the unique_ptr. The
    // dragged command travels as the text of its id.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(2)}));
    QCOMPARE(dragged->text(), uuidText(items.at(2).id));

    // Row -1 with a valid parent index is how Qt describes a drop onto an item rather than between
    // two items.
    QVERIFY2(!model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, model.index(0)),
             "no handler, no drop");
    QStringList dropped;
    QString onto;
    // The handler's return value decides whether the drop counts as accepted. It gets the dragged
    // texts and the item dropped on, here row 0, which is "Command 1".
    model.setDropHandler([&](const QStringList &texts, const CommandItem &target) {
        dropped = texts;
        onto = target.name;
        return true;
    });
    QVERIFY(model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, model.index(0)));
    QCOMPARE(dropped, QStringList{uuidText(items.at(2).id)});
    QCOMPARE(onto, QString("Command 1"));
}

void TestCommandList::badgesFollowTheCommand_data() {
    QTest::addColumn<CommandItem>("command");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("detail");

    // "env" occurs twice, the second time with a default, and "region" once. Counting distinct
    // names gives 2, so the badge reads {2} and not {3}.
    CommandItem guarded = item("Guarded", "deploy {{env}} {{region:eu}} {{env:prod}}");
    guarded.requiresConfirmation = true;
    QTest::newRow("confirmation and two distinct variables")
        << guarded
        << QStringList{"badge.confirmation", "badge.variables", "badge.terminal", "badge.mode",
                       "badge.keycap"}
        << "{2}";
    // Only "A" and "B" count. "deep" lies one level further down and would make it 3.
    QTest::newRow("folder counts its direct sub-commands")
        << item("Folder", {}, {item("A", {}, {item("deep")}), item("B")})
        << QStringList{"badge.subcommands", "badge.terminal", "badge.mode", "badge.keycap"} << "2";
    QTest::newRow("background has no mode")
        << configured(item("Job"), TargetTerminal::background)
        << QStringList{"badge.terminal", "badge.keycap"} << displayName(TargetTerminal::background);
    // The item asks for the active window, but the badge must show the new tab that WezTerm will
    // really use.
    QTest::newRow("mode shown as it will run")
        << configured(item("Wez"), TargetTerminal::wezterm, ExecutionMode::activeWindow)
        << QStringList{"badge.terminal", "badge.mode", "badge.keycap"} << displayName(ExecutionMode::newTab);
}

// The detail column is compared with one badge only, the first of variables, sub-commands, mode
// and terminal that the row shows. The guarded command has a mode badge as well, yet its detail is
// the variable count.
void TestCommandList::badgesFollowTheCommand() {
    QFETCH(CommandItem, command);
    QFETCH(QStringList, shown);
    QFETCH(QString, detail);
    open({command});

    RowAccessories *accessories = row(command.name)->accessories();
    QStringList visible;
    for (const char *name : {"badge.confirmation", "badge.variables", "badge.subcommands", "badge.terminal",
                             "badge.mode", "badge.keycap"}) {
        // Badges that do not apply are hidden, not missing, so each one must be found in every
        // row. Names are collected in the order of this loop, and the expected lists must follow
        // that order.
        QWidget *badge = accessories->findChild<QWidget *>(name);
        QVERIFY2(badge, name);
        if (!badge->isHidden())
            visible.append(name);
    }
    QCOMPARE(visible, shown);
    if (shown.contains("badge.variables"))
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.variables")->text(), detail);
    else if (shown.contains("badge.subcommands"))
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.subcommandCount")->text(), detail);
    else if (shown.contains("badge.mode"))
        QCOMPARE(accessories->findChild<QWidget *>("badge.mode")->toolTip(), detail);
    else
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.terminal")->text(), detail);
}

void TestCommandList::keycapsStopAfterTheNinthRow() {
    // The list builds widgets only near its viewport; the height of 2000 leaves room for the tenth
    // row, so that row() does not give null for it.
    open(numbered(10), 2000);
    const auto keycap = [this](const QString &name) {
        return row(name)->accessories()->findChild<QWidget *>("badge.keycap");
    };
    QVERIFY(!keycap("Command 1")->isHidden());
    // The expected text is built with NativeText because the shortcut is written differently from
    // one platform to another.
    QCOMPARE(keycap("Command 1")->accessibleName(),
             QKeySequence("Ctrl+1").toString(QKeySequence::NativeText));
    QCOMPARE(keycap("Command 9")->accessibleName(),
             QKeySequence("Ctrl+9").toString(QKeySequence::NativeText));
    QVERIFY(keycap("Command 10")->isHidden());
}

void TestCommandList::hoverButtonsFollowPositionAndSearch() {
    open({item("First", {}, {item("Child")}), item("Middle"), item("Last")});
    const auto buttons = [this](const QString &name) {
        QStringList shown;
        // An object name such as "popover.editButton.Middle" is cut down to its middle part,
        // "editButton". findChildren() returns siblings in child order, so the expected lists also
        // fix the order of the buttons.
        for (HoverButton *button : row(name)->accessories()->buttonLayer()->findChildren<HoverButton *>())
            if (!button->isHidden())
                shown.append(button->objectName().section('.', 1, 1));
        return shown;
    };
    // Only "First" has a sub-command and so a browse button. The first row cannot move up and the
    // last cannot move down.
    QCOMPARE(buttons("First"), (QStringList{"browseButton", "moveDownButton", "editButton", "deleteButton"}));
    QCOMPARE(buttons("Middle"),
             (QStringList{"moveUpButton", "moveDownButton", "editButton", "deleteButton"}));
    QCOMPARE(buttons("Last"), (QStringList{"moveUpButton", "editButton", "deleteButton"}));

    QVERIFY2(row("Middle")->accessories()->buttonLayer()->isHidden(), "badges show until hovered");
    // Hovering swaps the two layers, so badges and buttons are not shown together.
    state().setHoveredCommandID(m_popover.idOf("Middle"));
    QVERIFY(!row("Middle")->accessories()->buttonLayer()->isHidden());
    QVERIFY(row("Middle")->accessories()->badgeLayer()->isHidden());

    QCOMPARE(row("Middle")->findChild<HoverButton *>("popover.deleteButton.Middle")->accessibleName(),
             L10n::string("popover.hover.delete"));

    state().setSearchText("e");
    // "Middle" contains an "e" and stays listed, but both move buttons go while a search is
    // active.
    QCOMPARE(buttons("Middle"), (QStringList{"editButton", "deleteButton"}));
}

void TestCommandList::statusShowsRunAndSuccess() {
    CommandItem tagged = configured(item("Tagged"), TargetTerminal::tmux);
    tagged.colorTag = CommandColorTag::red;
    CommandItem custom = item("Custom");
    custom.iconName = "no.such.symbol";
    open({tagged, custom});
    RowStatusView *status = row("Tagged")->statusView();
    QCOMPARE(status->mode(), RowStatusView::Mode::icon);
    QCOMPARE(status->symbol(), QString("rectangle.split.2x2"));
    // An icon name set by the user is passed on unchanged, even if no such symbol exists. "Tagged"
    // has none of its own here and shows the symbol of its terminal, tmux.
    QCOMPARE(row("Custom")->statusView()->symbol(), QString("no.such.symbol"));

    // The same status widget is read through all the steps, so the row has to update in place.
    // isVisible() needs every ancestor to be shown, which holds because open() shows the section.
    store().setRunningCommandID(m_popover.idOf("Tagged"));
    QCOMPARE(status->mode(), RowStatusView::Mode::running);
    QVERIFY(status->findChild<QWidget *>("spinner")->isVisible());
    store().setRunningCommandID(std::nullopt);
    store().setLastRunSucceededID(m_popover.idOf("Tagged"));
    QCOMPARE(status->mode(), RowStatusView::Mode::succeeded);
    QVERIFY(!status->findChild<QWidget *>("spinner")->isVisible());
    store().setLastRunSucceededID(std::nullopt);
    QCOMPARE(status->mode(), RowStatusView::Mode::icon);
}

// The rows pin down the order of choice: the command's own directory, then the kept current
// directory, then the parent's directory, then the setting for empty directories. In the first row
// the own path wins although the current directory is to be kept; in the second, "/srv" loses to
// it.
void TestCommandList::directoryLine_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("keepsCurrent");
    QTest::addColumn<EmptyDirectoryBehavior>("empty");
    QTest::addColumn<QString>("shown");
    const QString home = QDir::homePath();
    QTest::newRow("own directory in home") << home + "/src/app"
                                           << "/srv" << true << EmptyDirectoryBehavior::home << "~/src/app";
    QTest::newRow("kept current directory")
        << ""
        << "/srv" << true << EmptyDirectoryBehavior::home << "Current directory";
    // An own directory of blanks counts as none, so the parent's home directory is used and
    // shortened to "~".
    QTest::newRow("parent's directory") << " " << home << false << EmptyDirectoryBehavior::root << "~";
    QTest::newRow("neither, root") << ""
                                   << "" << false << EmptyDirectoryBehavior::root << "/";
    QTest::newRow("neither, home") << ""
                                   << "" << false << EmptyDirectoryBehavior::home << "~";
    // With a home of /home/me this path is /home/mex/y. It shares the leading text but lies
    // outside home, so it must not be shortened to "~x/y".
    QTest::newRow("a path that only starts like home")
        << home + "x/y"
        << "" << false << EmptyDirectoryBehavior::home << home + "x/y";
}

void TestCommandList::directoryLine() {
    QFETCH(QString, own);
    QFETCH(QString, parent);
    QFETCH(bool, keepsCurrent);
    QFETCH(EmptyDirectoryBehavior, empty);
    QFETCH(QString, shown);

    CommandItem child = configured(item("Child"), TargetTerminal::terminalApp, ExecutionMode::activeWindow);
    child.keepCurrentDirectory = keepsCurrent;
    // An empty column leaves the directory unset, while the single blank of one data row does get
    // stored.
    if (!own.isEmpty())
        child.workingDirectory = own;
    CommandItem folder = item("Folder", {}, {child});
    if (!parent.isEmpty())
        folder.workingDirectory = parent;
    open({folder});
    // The fallback setting is in place before the folder is entered. The row for "Child" exists
    // only once its folder is the level on show.
    store().setEmptyDirectoryBehavior(empty);
    store().enter(m_popover.idOf("Folder"), false);
    QCOMPARE(row("Child")->findChild<ElidedLabel *>("directory")->text(), shown);
}

void TestCommandList::namesAreShownAsPlainText() {
    // The markup must appear letter by letter instead of being rendered. The line break in the
    // command becomes a single space, so that it fits on one line.
    open({item("<b>bold</b>", "echo 'a'\necho <i>b</i>")});
    CommandRow *shown = row("<b>bold</b>");
    QVERIFY(shown);
    QCOMPARE(shown->findChild<ElidedLabel *>("name")->shownText(), QString("<b>bold</b>"));
    QCOMPARE(shown->findChild<ElidedLabel *>("command")->text(), QString("echo 'a' echo <i>b</i>"));
}

void TestCommandList::clickRunsButButtonsDoNot() {
    open({item("Alpha"), item("Beta")});
    CommandRow *beta = row("Beta");
    QTest::mouseClick(beta, Qt::LeftButton, {}, QPoint(beta->width() / 3, beta->height() - 6));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Beta")));
    // The selection is checked at once, but the run is waited for, as it may arrive only after
    // another round of the event loop.
    QTRY_COMPARE(m_target->calls.size(), 1);
    QCOMPARE(m_target->calls.first().name, QString("Beta"));

    state().setHoveredCommandID(m_popover.idOf("Beta"));
    auto *remove = beta->findChild<HoverButton *>("popover.deleteButton.Beta");
    // The delete button only asks: the first click sets the pending question and a second one on
    // the same button withdraws it.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(state().pendingDeleteID(), std::optional(m_popover.idOf("Beta")));
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(state().pendingDeleteID(), std::nullopt);

    // Between the edit and delete buttons: neither a run nor a selection.
    state().setSelectedCommandID(m_popover.idOf("Alpha"));
    auto *edit = beta->findChild<HoverButton *>("popover.editButton.Beta");
    QWidget *strip = beta->accessories()->buttonLayer();
    // QRect's right edge is its last pixel inside, so adding 1 gives the first pixel beyond the
    // button. For a button at x 100 with width 24 that is 123 + 1 = 124.
    const QPoint gap = edit->geometry().topRight() + QPoint(1, edit->height() / 2);
    QTest::mouseClick(strip, Qt::LeftButton, {}, gap);
    // Gives a delayed run the chance to arrive; without this the count could still be 1 merely
    // because nothing had been processed yet.
    QCoreApplication::processEvents();
    QCOMPARE(m_target->calls.size(), 1);
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Alpha")));
}

void TestCommandList::clickInBrowsedFolderOffersTheChainChoice() {
    open({item("Folder", {}, {item("Child")})});
    const QUuid folder = m_popover.idOf("Folder");
    // Entering with true marks the folder as browsed. A click on a row then offers the chain
    // choice instead of running, and a second click on that row withdraws the offer.
    store().enter(folder, true);
    const QUuid child = store().commands().first().subcommands.first().id;
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QCOMPARE(state().pendingChainChoiceID(), std::optional(child));
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QCOMPARE(state().pendingChainChoiceID(), std::nullopt);
    QCoreApplication::processEvents();
    QVERIFY(m_target->calls.isEmpty());

    // Reaches the same folder by navigate() instead. Now the click runs the command directly, and
    // the recorded call must carry the folder as its parent path.
    store().goBack();
    store().navigate({folder});
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QTRY_COMPARE(m_target->calls.size(), 1);
    QCOMPARE(m_target->calls.first().parentPath, QList<QUuid>{folder});
}

void TestCommandList::dragAndDropGoThroughTheModel() {
    open({item("Alpha"), item("Beta")});
    QStringList dropped;
    QString onto;
    // Replaces the model's drop handler with a recorder, which proves that a drop on a row widget
    // arrives through the model and leaves the store's tree alone.
    m_section->model().setDropHandler([&](const QStringList &texts, const CommandItem &target) {
        dropped = texts;
        onto = target.name;
        return true;
    });
    QList<std::pair<QString, bool>> outlines;
    m_section->setDropTargetHandler([&](const CommandItem &item, bool entered) {
        outlines.append({item.name, entered});
    });

    QMimeData data;
    data.setText(uuidText(m_popover.idOf("Beta")));
    CommandRow *alpha = row("Alpha");
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alpha, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alpha, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(dropped, QStringList{uuidText(m_popover.idOf("Beta"))});
    QCOMPARE(onto, QString("Alpha"));
    // The outline must end with the drop itself: after a drop Qt sends no leave event that could
    // clear it.
    QCOMPARE(outlines, (QList<std::pair<QString, bool>>{{"Alpha", true}, {"Alpha", false}}));
}

void TestCommandList::hoverSelectsOnlyOnRealMovement() {
    // Twenty rows in 300 pixels make the list scroll, which is needed for both the hover flag and
    // the second half of the test.
    open(numbered(20), 300);
    CommandListView *list = m_section->listView();
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    CommandRow *third = row("Command 3");
    const QPoint inside(40, 20);
    const QPoint global = third->mapToGlobal(inside);
    // Hovering selects the row and marks the selection as made by hover. The list uses up that
    // mark instead of scrolling, so the flag is false again and the bar is still at 0.
    pointerMove(third, inside, global);
    QCOMPARE(state().hoveredCommandID(), std::optional(m_popover.idOf("Command 3")));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 3")));
    QVERIFY2(!state().selectionChangedByHover(), "the long list took the flag and did not scroll");
    QCOMPARE(list->verticalScrollBar()->value(), 0);

    // The list scrolls under the resting pointer: the row now beneath it gets a move at the same place.
    list->verticalScrollBar()->setValue(third->height() + CommandListView::spacing);
    CommandRow *beneath = row("Command 4");
    QVERIFY(beneath->geometry().contains(list->viewport()->mapFromGlobal(global)));
    QVERIFY(beneath != third);
    // The local position is new but the global one is not, so the pointer has not really moved and
    // the selection must stay. Otherwise scrolling by keyboard would hand the selection to
    // whatever row slid under the pointer.
    pointerMove(beneath, beneath->mapFromGlobal(global), global);
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 3")));

    pointerMove(beneath, beneath->mapFromGlobal(global) + QPoint(3, 0), global + QPoint(3, 0));
    QCOMPARE(state().selectedCommandID(), std::optional(beneath->item().id));
}

void TestCommandList::keyboardSelectionScrollsIntoViewHoverDoesNot() {
    open(numbered(20), 300);
    CommandListView *list = m_section->listView();
    QScrollBar *bar = list->verticalScrollBar();
    const QUuid fifteenth = m_popover.idOf("Command 15");
    state().setSelectedCommandID(fifteenth);
    // Scrolling is animated, so the bar's value means something only after the animation has
    // stopped.
    QTRY_VERIFY(!list->isScrollAnimating());
    const auto [top, bottom] = list->entrySpan(14);
    // Going down, the list moves just far enough to put the entry's lower edge at the bottom of
    // the viewport. An entry ending at 900 in a viewport of 300 gives a bar value of 600.
    QCOMPARE(bar->value(), bottom - list->viewport()->height());
    QVERIFY(top >= bar->value());

    // Already in view: no movement.
    state().setSelectedCommandID(m_popover.idOf("Command 14"));
    // "Command 14" sits right above the entry just scrolled to, and the viewport has room for
    // both.
    QVERIFY(!list->isScrollAnimating());

    // A selection made by hovering keeps the list still; the next keyboard move scrolls again.
    state().setSelectionChangedByHover(true);
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    QVERIFY(!list->isScrollAnimating());
    // The mark works once: the list clears it when it skips the scroll, so the next selection
    // scrolls as usual.
    QVERIFY(!state().selectionChangedByHover());
    state().setSelectedCommandID(m_popover.idOf("Command 2"));
    QTRY_VERIFY(!list->isScrollAnimating());
    // Going up, the entry's upper edge lands at the top of the viewport. Index 1 is "Command 2";
    // "Command 1" stays just out of view.
    QCOMPARE(bar->value(), list->entrySpan(1).first);
}

void TestCommandList::onlyRowsNearTheViewportExist() {
    open(numbered(200), 400);
    CommandListView *list = m_section->listView();
    // Each entry takes its row height plus 4 pixels, and the extra 1 covers a row cut off at an
    // edge. With a pitch of 50 and a viewport of 400 this gives 8 + 1 = 9. The limit then adds the
    // overscan rows above and below, and one more.
    const int rowsInView = list->viewport()->height() / (qRound(rowHeight(store().uiScale())) + 4) + 1;
    const int limit = rowsInView + 2 * CommandListView::overscanRows + 1;
    QVERIFY2(list->rows().size() <= limit, qPrintable(QString::number(list->rows().size())));
    QCOMPARE(list->rows().first()->item().name, QString("Command 1"));

    // Jumping to the end must exchange the rows at once, since the checks follow without running
    // the event loop.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QVERIFY(list->rows().size() <= limit);
    QCOMPARE(list->rows().last()->item().name, QString("Command 200"));
    QVERIFY(!row("Command 1"));
    // Counts every row widget under the section, including those no longer in rows(), with a small
    // allowance of 4. This catches rows that leave the list but are never destroyed.
    QVERIFY(m_section->findChildren<CommandRow *>().size() <= limit + 4);
}

void TestCommandList::rowsAndScrollSurviveAnEdit() {
    open(numbered(200), 400);
    CommandListView *list = m_section->listView();
    list->verticalScrollBar()->setValue(5000);
    // Takes a row from the middle of a scrolled list, hovered as well, so that a rebuild would
    // show in the pointer, the scroll value or the hover flag.
    CommandRow *shown = list->rows().at(2);
    const QUuid id = shown->item().id;
    state().setHoveredCommandID(id);

    CommandItem edited = shown->item();
    edited.command = "echo edited";
    // The empty path addresses the top level. Only the command text differs, so the model reports
    // a change without a reset, and the very same widget must show the new text.
    QVERIFY(store().updateCommand(edited, {}));
    QCOMPARE(list->verticalScrollBar()->value(), 5000);
    QCOMPARE(list->rowFor(id), shown);
    QCOMPARE(shown->findChild<ElidedLabel *>("command")->text(), QString("echo edited"));
    QVERIFY(shown->flags().hovered);

    // A new command at the end resets the rows but keeps the place in the list.
    QList<CommandItem> grown = store().commands();
    grown.append(item("Appended"));
    store().setCommands(grown);
    QCOMPARE(list->verticalScrollBar()->value(), 5000);
    // After a reset the row may be a new widget, so only its existence is checked and not the
    // pointer.
    QVERIFY(list->rowFor(id));
}

void TestCommandList::sixRowsStayPlainSevenScroll() {
    open(numbered(6));
    // Six entries are the most that are laid out without scrolling; the seventh switches the list
    // over, whatever height is free.
    QVERIFY(!m_section->listView()->scrolls());
    QCOMPARE(m_section->listView()->rows().size(), 6);
    CommandRow *last = row("Command 6");
    pointerMove(last, QPoint(30, 30), last->mapToGlobal(QPoint(30, 30)));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 6")));
    QVERIFY2(!state().selectionChangedByHover(), "a plain list has nothing to keep still");
    // Opening again destroys the first list, so `last` must not be used from here on.
    open(numbered(7));
    QVERIFY(m_section->listView()->scrolls());
}

// The text columns hold localization keys. They are translated only when compared, so the test
// does not depend on the wording.
void TestCommandList::emptyStates_data() {
    QTest::addColumn<bool>("inFolder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("addLabel");
    QTest::addColumn<bool>("importAndExamples");
    QTest::newRow("top level") << false << "popover.empty.title"
                               << "popover.empty.cta" << true;
    QTest::newRow("folder") << true << "popover.subcommands.empty.title"
                            << "popover.subcommands.empty.cta" << false;
}

void TestCommandList::emptyStates() {
    QFETCH(bool, inFolder);
    QFETCH(QString, title);
    QFETCH(QString, addLabel);
    QFETCH(bool, importAndExamples);
    // The folder has no sub-commands, so entering it shows an empty level just as an empty store
    // does, but with its own texts and without the import and example buttons.
    open(inFolder ? QList<CommandItem>{item("Folder")} : QList<CommandItem>{});
    if (inFolder)
        store().enter(m_popover.idOf("Folder"), true);

    QCOMPARE(m_section->face(), CommandListSection::Face::emptyLevel);
    CommandListEmptyState *empty = m_section->emptyState();
    QCOMPARE(empty->title()->text(), L10n::string(title));
    QCOMPARE(empty->findChild<HoverButton *>("popover.emptyState.addButton")->text(), L10n::string(addLabel));
    // isVisibleTo() asks whether the button would show if the empty state did, so the result does
    // not depend on the widgets around it.
    QCOMPARE(empty->findChild<HoverButton *>("popover.importProjectButton")->isVisibleTo(empty),
             importAndExamples);
    QCOMPARE(empty->findChild<HoverButton *>("popover.emptyState.loadExamplesButton")->isVisibleTo(empty),
             importAndExamples);
}

void TestCommandList::searchWithoutHitsShowsItsOwnFace() {
    open({item("Build"), item("Deploy")});
    state().setSearchText("zzz");
    QCOMPARE(m_section->face(), CommandListSection::Face::noSearchResults);
    QCOMPARE(m_section->noSearchResults()->message()->text(), L10n::string("popover.search.empty"));
    // The blanks around the text are ignored, and so is case: "  build " finds "Build" and not
    // "Deploy". Clearing the text brings back both rows.
    state().setSearchText("  build ");
    QCOMPARE(m_section->face(), CommandListSection::Face::rows);
    QCOMPARE(m_section->model().items().size(), 1);
    state().setSearchText("");
    QCOMPARE(m_section->model().items().size(), 2);
}

void TestCommandList::loadingExamplesFillsTheList() {
    open({});
    // The examples are expected directly after the click, without waiting, so loading them has to
    // finish within the click itself.
    QTest::mouseClick(m_section->findChild<HoverButton *>("popover.emptyState.loadExamplesButton"),
                      Qt::LeftButton);
    QCOMPARE(m_section->face(), CommandListSection::Face::rows);
    QVERIFY(row("Dev Workspace") && row("Docker Logs") && row("System Info"));
    QCOMPARE(row("System Info")->item().command, QString("uname -a && cat /etc/os-release"));
    QCOMPARE(row("System Info")->item().targetTerminal, TargetTerminal::background);
}

void TestCommandList::importingAProjectFillsTheList() {
    // Answers the folder question at once, as a user picking this folder would.
    struct ChosenFolder final : FolderChooser {
        QString folder;
        std::optional<QString> chooseFolder() override { return folder; }
    };
    QTemporaryDir project;
    QVERIFY(TestSupport::writeFile(project.filePath("package.json"), R"({"scripts": {"build": "tsc"}})"));
    auto chooser = std::make_unique<ChosenFolder>();
    // The folder has to be set before the chooser is moved into the router, as the local pointer
    // is empty after that.
    chooser->folder = project.path();
    open({});
    WindowRouter router({}, std::move(chooser));
    router.setCommandStore(&store());
    // Copies the environment, adds the router and builds a second state and section over the same
    // store. Being locals, they are destroyed in reverse, section first and router last, before
    // the next cleanup().
    WindowEnvironment environment = state().environment();
    environment.router = &router;
    PopoverState withRouter(environment);
    CommandListSection section(withRouter);

    QTest::mouseClick(section.findChild<HoverButton *>("popover.importProjectButton"), Qt::LeftButton);
    // The import is waited for because its result may come after the click returns. The project
    // becomes one top-level folder, with the "build" script from package.json as its first
    // sub-command.
    QTRY_COMPARE(store().commands().size(), 1);
    QCOMPARE(section.face(), CommandListSection::Face::rows);
    QCOMPARE(store().commands().first().subcommands.first().name, QString("build"));
}

void TestCommandList::addButtonRespectsTheDepthLimit() {
    // Builds the chain from the inside out: "Level 5" is wrapped by 4, then 3, 2 and 1, so one
    // top-level item holds five levels.
    CommandItem chain = item("Level 5");
    for (int level = 4; level >= 1; --level)
        chain = item(QStringLiteral("Level %1").arg(level), {}, {chain});
    open({chain});
    QList<QUuid> path;
    CommandItem current = store().commands().first();
    // Collects the ids of all five levels. The last one has no sub-commands, so the walk stays
    // there and the path leads into an empty folder.
    for (int depth = 1; depth <= 5; ++depth) {
        path.append(current.id);
        if (!current.subcommands.isEmpty())
            current = current.subcommands.first();
    }
    store().navigate(path);
    QCOMPARE(m_section->face(), CommandListSection::Face::emptyLevel);
    // The session id changes when the editor is opened for a command, so an unchanged id after the
    // click proves that a sixth level was refused.
    const QUuid session = store().editorSessionID();
    auto *add = m_section->findChild<HoverButton *>("popover.emptyState.addButton");
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(store().editorSessionID(), session);

    // One level up the folder's own level has a row; its add action is the same one.
    path.removeLast();
    // With four ids left in the path, the new command would be on level 5, which is still allowed.
    // No command is being edited, because the editor is open for a new one.
    m_section->controller().addCommand(path);
    QVERIFY(store().editorSessionID() != session);
    QCOMPARE(store().editingParentPath(), path);
    QCOMPARE(store().editingCommand(), std::nullopt);
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCommandList)
#include "tst_commandlist.moc"
