// The list region: its model, scrolling and selection, only the rows near the viewport, and its faces.
#include "CommandListFixture.h"
#include "support/PixelDifference.h"
#include "ui/common/Appearance.h"
#include "ui/popover/state/PopoverSelection.h"

#include <QScreen>

using namespace CommandListTesting;

// Exercises the command list from the model up to the painted window. The first tests feed a bare
// CommandListModel and ask it for rows and signals. The others call open() to build a store, state
// and section, then change the state, the store or the scroll bar and read back the rows, the
// scroll position and the face shown. Scrolling to a selection may be animated, so those tests
// wait until isScrollAnimating() is false before they read positions. Tests with a _data partner
// run once for each row of its table.
class TestCommandList : public CommandListFixture {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function and after each data row, even when a check
    // failed, so no test may rely on what an earlier one opened.
    void cleanup() { cleanupList(); }
    void modelKeepsRowsAcrossEdits();
    void modelHandsDropsToItsHandler();
    void modelFindsRowsWhenASearchIsCleared();
    void hoverSelectsOnlyOnRealMovement();
    void keyboardSelectionScrollsIntoViewHoverDoesNot();
    void aScrollToTheSelectionMovesOneWay();
    void theSelectedRowStaysWhollyInViewAfterARelayout_data();
    void theSelectedRowStaysWhollyInViewAfterARelayout();
    void windowShowsWhatTheRowsDraw_data();
    void windowShowsWhatTheRowsDraw();
    void onlyRowsNearTheViewportExist();
    void rowsAndScrollSurviveAnEdit();
    void sixRowsStayPlainSevenScroll();
    void everyRowInViewShowsWhileTyping();
    void rowsStayAtTheirPlacesShowingWhatArrives_data();
    void rowsStayAtTheirPlacesShowingWhatArrives();
    void emptyStates_data();
    void emptyStates();
    void searchWithoutHitsShowsItsOwnFace();
    void loadingExamplesFillsTheList();
    void importingAProjectFillsTheList();
    void addButtonRespectsTheDepthLimit();
};

// Items are matched by id. The same ids in the same order must give dataChanged, which lets a view
// keep its rows, while a changed sequence of ids gives a reset.
void TestCommandList::modelKeepsRowsAcrossEdits() {
    CommandListModel model;
    // The tester watches the model's signals and indexes through each setItems() below and reports
    // a broken model rule as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<CommandItem> items = numbered(5);
    model.setItems(items);
    QCOMPARE(model.rowOf(items.at(3).id), 3);

    // The spies start after the first setItems(), so the reset of filling the empty model is not
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Two neighbouring items change but keep their ids. One dataChanged must span both, from row 1
    // to row 2, instead of one signal for each.
    items[1].name = "Renamed";
    items[2].command = "echo changed";
    model.setItems(items);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(changes.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QString("Renamed"));

    // Without its first item the list has other ids at its places, so one reset is due, and the
    // item that was at row 1 is now found at row 0.
    items.removeAt(0);
    model.setItems(items);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowOf(items.at(0).id), 0);
}

void TestCommandList::modelHandsDropsToItsHandler() {
    CommandListModel model;
    const QList<CommandItem> items = numbered(3);
    model.setItems(items);
    // mimeData() hands a new object to its caller, so the unique_ptr has to delete it.
    std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(2)}));
    QCOMPARE(dragged->text(), uuidText(items.at(2).id));

    // Row -1 with a valid parent index means the drop lands on that item and not between two
    // items. Without a handler the model has to refuse it.
    QVERIFY2(!model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, model.index(0)),
             "no handler, no drop");
    QStringList dropped;
    QString onto;
    // The handler receives the dragged ids as text and the item under the drop. It writes to
    // locals by reference, so it may only be called while this test runs.
    model.setDropHandler([&](const QStringList &texts, const CommandItem &target) {
        dropped = texts;
        onto = target.name;
        return true;
    });
    QVERIFY(model.dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, model.index(0)));
    QCOMPARE(dropped, QStringList{uuidText(items.at(2).id)});
    QCOMPARE(onto, QString("Command 1"));
}

// rowOf() has to answer for the list set last, whichever list was set before: the whole level, a
// filtered part of it, or the level in another order.
void TestCommandList::modelFindsRowsWhenASearchIsCleared() {
    CommandListModel model;
    const QList<CommandItem> level = numbered(50);
    model.setItems(level);
    QCOMPARE(model.rowOf(level.at(40).id), 40);
    // mid(38, 5) keeps the items 38 to 42, so item 40 now stands at row 40 - 38 = 2.
    model.setItems(level.mid(38, 5));
    QCOMPARE(model.rowOf(level.at(40).id), 2);
    // An item that the filter leaves out must give -1. Its row in the full level, 0, would point
    // at another command here.
    QCOMPARE(model.rowOf(level.at(0).id), -1);
    model.setItems(level);
    QCOMPARE(model.rowOf(level.at(40).id), 40);
    QCOMPARE(model.rowOf(level.at(0).id), 0);

    // The level changed while the search was typed: its rows are found where they are now.
    model.setItems(level.mid(38, 5));
    QCOMPARE(model.rowOf(level.at(40).id), 2);
    QList<CommandItem> moved = level;
    // Moving item 40 to the front shifts the items 0 to 39 down by one, so the old first item is
    // now at row 1. The length and the ids equal those of the earlier level, so neither can tell
    // the two lists apart.
    moved.move(40, 0);
    model.setItems(moved);
    QCOMPARE(model.rowOf(level.at(40).id), 0);
    QCOMPARE(model.rowOf(level.at(0).id), 1);
    // No row is looked up between these two calls. Item 40 must still be found at 40, its row in
    // the last list, and not at 0, where the moved list had it.
    model.setItems(moved.mid(0, 3));
    model.setItems(level);
    QCOMPARE(model.rowOf(level.at(40).id), 40);
}

void TestCommandList::hoverSelectsOnlyOnRealMovement() {
    open(numbered(20), 300);
    CommandListView *list = m_section->listView();
    // The selection starts on another row, so that the hover below has something to change.
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    CommandRow *third = row("Command 3");
    const QPoint inside(40, 20);
    // The screen position is kept fixed from here on. It is what tells a moved pointer from a row
    // that moved beneath a resting one.
    const QPoint global = third->mapToGlobal(inside);
    pointerMove(third, inside, global);
    QCOMPARE(state().hoveredCommandID(), std::optional(m_popover.idOf("Command 3")));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 3")));
    // The flag says that a selection came from hovering. The list clears it when it skips the
    // scroll; left set, it would also swallow the scroll of the next key press.
    QVERIFY2(!state().selectionChangedByHover(), "the long list took the flag and did not scroll");
    QCOMPARE(list->verticalScrollBar()->value(), 0);

    // The list scrolls under the resting pointer: the row now beneath it gets a move at the same place.
    list->verticalScrollBar()->setValue(third->height() + PopoverListMetrics::spacing);
    CommandRow *beneath = row("Command 4");
    // Checks the setup first: if the point missed this row, the next check would pass without
    // proving anything.
    QVERIFY(beneath->geometry().contains(list->viewport()->mapFromGlobal(global)));
    QVERIFY(beneath != third);
    // The local position is worked out anew for this row, but the global one is unchanged, so the
    // selection must stay on Command 3.
    pointerMove(beneath, beneath->mapFromGlobal(global), global);
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 3")));

    // Three pixels to the right in both coordinates is a real movement, and now the row beneath is
    // selected.
    pointerMove(beneath, beneath->mapFromGlobal(global) + QPoint(3, 0), global + QPoint(3, 0));
    QCOMPARE(state().selectedCommandID(), std::optional(beneath->item().id));
}

void TestCommandList::keyboardSelectionScrollsIntoViewHoverDoesNot() {
    open(numbered(20), 300);
    CommandListView *list = m_section->listView();
    QScrollBar *bar = list->verticalScrollBar();
    const QUuid fifteenth = m_popover.idOf("Command 15");
    // Command 15 is entry 14 counted from zero and starts below the viewport, so selecting it has
    // to scroll.
    state().setSelectedCommandID(fifteenth);
    QTRY_VERIFY(!list->isScrollAnimating());
    const auto [top, bottom] = list->entrySpan(14);
    // The list moves only as far as needed: coming from above, the bottom of the row ends up at
    // the bottom of the viewport. entrySpan() counts in the same content pixels as the scroll bar.
    QCOMPARE(bar->value(), bottom - list->viewport()->height());
    QVERIFY(top >= bar->value());

    // Already in view: no movement.
    state().setSelectedCommandID(m_popover.idOf("Command 14"));
    QVERIFY(!list->isScrollAnimating());

    // A selection made by hovering keeps the list still; the next keyboard move scrolls again.
    state().setSelectionChangedByHover(true);
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    QVERIFY(!list->isScrollAnimating());
    QVERIFY(!state().selectionChangedByHover());
    state().setSelectedCommandID(m_popover.idOf("Command 2"));
    QTRY_VERIFY(!list->isScrollAnimating());
    // The hover left the list far down, so Command 2 is reached from below and its top ends up at
    // the top of the viewport.
    QCOMPARE(bar->value(), list->entrySpan(1).first);
}

void TestCommandList::aScrollToTheSelectionMovesOneWay() {
    open(numbered(40), 300);
    CommandListView *list = m_section->listView();
    QScrollBar *bar = list->verticalScrollBar();
    // The next scroll follows one that has finished, as every key after the first does.
    state().setSelectedCommandID(m_popover.idOf("Command 8"));
    QTRY_VERIFY(!list->isScrollAnimating());
    // Read only after the first scroll has settled, so that each later value can be compared with
    // a true starting point.
    int last = bar->value();
    // Created after the first scroll, so it records only the positions passed on the way to
    // Command 9.
    QSignalSpy moves(bar, &QScrollBar::valueChanged);
    state().setSelectedCommandID(m_popover.idOf("Command 9"));
    QTRY_VERIFY(!list->isScrollAnimating());
    QVERIFY(!moves.isEmpty());
    // Each value has to be larger than the one before. A scroll that first jumps back to an old
    // start and then runs down again would end at the right place and still fail here.
    for (const QList<QVariant> &move : std::as_const(moves)) {
        QVERIFY2(move.first().toInt() > last,
                 qPrintable(QStringLiteral("%1 after %2").arg(move.first().toInt()).arg(last)));
        last = move.first().toInt();
    }
    // The last value announced must also be the goal, with the bottom of entry 8, Command 9, at
    // the bottom of the viewport.
    QCOMPARE(last, list->entrySpan(8).second - list->viewport()->height());
}

// Each row gives the height and scale at which the selection first settles, then those it changes
// to. madeAgain replaces the whole section instead of resizing the old one.
void TestCommandList::theSelectedRowStaysWhollyInViewAfterARelayout_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("newHeight");
    QTest::addColumn<int>("newScale");
    QTest::addColumn<bool>("madeAgain");
    // The columns are declared as int, so the scales are cast here and turned back into UIScale in
    // the test.
    const int standard = int(UIScale::standard);
    const int comfortable = int(UIScale::comfortable);
    const int large = int(UIScale::large);
    // A popover built again (a new language, size or palette) makes its list before it has its height.
    QTest::newRow("made again, then given its height") << 360 << comfortable << 360 << comfortable << true;
    QTest::newRow("the region shrinks") << 360 << comfortable << 150 << comfortable << false;
    QTest::newRow("the region grows") << 150 << comfortable << 360 << comfortable << false;
    QTest::newRow("a smaller size") << 360 << large << 360 << standard << false;
    QTest::newRow("a larger size") << 360 << standard << 360 << large << false;
}

void TestCommandList::theSelectedRowStaysWhollyInViewAfterARelayout() {
    QFETCH(int, height);
    QFETCH(int, scale);
    QFETCH(int, newHeight);
    QFETCH(int, newScale);
    QFETCH(bool, madeAgain);
    open(numbered(13), height);
    // The size is a setting that outlives the store: the next test starts at the size this one found.
    const auto restore = qScopeGuard([this, found = store().uiScale()] { store().setUiScale(found); });
    // As the popover does: the setting changes, and the popover hands the new scale to the section.
    const auto rescale = [this](UIScale to) {
        store().setUiScale(to);
        m_section->applyAppearance(Appearance{to, Appearance::Aspect::scale});
    };
    rescale(UIScale(scale));
    CommandListView *list = m_section->listView();
    // Up from the first row wraps to the last and comes back, so the selected row stands first in view.
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    // Seven steps up from Command 1 pass 13, 12, 11, 10, 9, 8 and end at 7. Entering from below
    // puts the row at the top edge, where a relayout most easily cuts it off.
    for (int i = 0; i < 7; ++i)
        state().setSelectedCommandID(
            PopoverSelection::movedUp(state().selectedCommandID(), state().visibleItems()));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 7")));
    QTRY_VERIFY(!list->isScrollAnimating());

    rescale(UIScale(newScale));
    // The controller and the state stay, so the new section has to find the selection there; no
    // selection change will announce it.
    if (madeAgain) {
        m_section = std::make_unique<CommandListSection>(*m_controller);
        // A height of 60 stands for the time before the popover knows its size. A scroll position
        // worked out now does not fit the height set afterwards.
        m_section->resize(420, 60);
        m_section->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_section.get()));
        // The old view was deleted with its section, so the pointer has to be fetched again before
        // it is used below.
        list = m_section->listView();
    }
    m_section->resize(420, newHeight);
    QTRY_VERIFY(!list->isScrollAnimating());
    // Command 7 is entry 6. Its span is read after the relayout, because a new scale changes the
    // height of the rows above it as well.
    const auto [top, bottom] = list->entrySpan(6);
    const int shownTop = list->verticalScrollBar()->value();
    const int shownBottom = shownTop + list->viewport()->height();
    // Both edges have to lie inside the shown range. Where in the range the row stands is left
    // open.
    QVERIFY2(top >= shownTop && bottom <= shownBottom,
             qPrintable(QStringLiteral("row %1 to %2, shown %3 to %4")
                            .arg(top)
                            .arg(bottom)
                            .arg(shownTop)
                            .arg(shownBottom)));
}

// Each step is a word the test interprets: down and up move the selection, clear empties the
// search, and the rest of a step starting with search is the text to type.
void TestCommandList::windowShowsWhatTheRowsDraw_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("down past the bottom and on") << QStringList(9, "down");
    QTest::newRow("down, then up past the top") << QStringList(8, "down") + QStringList(8, "up");
    QTest::newRow("a search and its clearing") << QStringList{"down", "down", "search 1", "down", "clear"};
    // Up from the first row wraps to the last, which makes the longest jump. The second up then
    // moves within the view, and down returns to the last row.
    QTest::newRow("from the first row up to the last") << QStringList{"up", "up", "down"};
}

// What the window shows is exactly what its widgets draw now: no highlight left on a row the selection left,
// no strip missed by a scroll, no row of an earlier search.
void TestCommandList::windowShowsWhatTheRowsDraw() {
    QFETCH(QStringList, steps);
    open(numbered(60), 400);
    CommandListView *list = m_section->listView();
    state().setSelectedCommandID(m_popover.idOf("Command 1"));
    for (const QString &step : std::as_const(steps)) {
        // Taken anew at each step, because a search changes which commands the next up or down
        // moves through.
        const QList<CommandItem> visible = state().visibleItems();
        if (step == "down")
            state().setSelectedCommandID(PopoverSelection::movedDown(state().selectedCommandID(), visible));
        else if (step == "up")
            state().setSelectedCommandID(PopoverSelection::movedUp(state().selectedCommandID(), visible));
        else
            state().setSearchText(step == "clear" ? QString() : step.mid(QStringLiteral("search ").size()));
        QTRY_VERIFY(!list->isScrollAnimating());
        // The scroll may have ended with a repaint still queued, so events are processed before
        // the window is read.
        QCoreApplication::processEvents();
        // grabWindow() reads what has been painted into the window, while grab() makes the widgets
        // draw themselves afresh. A strip that was never repainted differs between the two.
        const QImage shown = m_section->screen()->grabWindow(m_section->winId()).toImage();
        // The largest difference may be 2, so slight differences in rendering pass while a stale
        // highlight or row does not.
        QVERIFY2(largestPixelDifference(shown, m_section->grab().toImage()) <= 2,
                 qPrintable("after " + step));
    }
}

void TestCommandList::onlyRowsNearTheViewportExist() {
    open(numbered(200), 400);
    CommandListView *list = m_section->listView();
    // Whole rows that fit into the viewport, and one more for a row cut off by an edge.
    const int rowsInView = list->viewport()->height() / (qRound(rowHeight(store().uiScale())) + 4) + 1;
    // The overscan counts twice, once above and once below the viewport. The limit depends on the
    // viewport and not on the 200 commands.
    const int limit = rowsInView + 2 * CommandListView::overscanRows + 1;
    QVERIFY2(list->rows().size() <= limit, qPrintable(QString::number(list->rows().size())));
    QCOMPARE(list->rows().first()->item().name, QString("Command 1"));

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The same limit holds after a jump to the end, so rows left behind at the top have to go out
    // of use.
    QVERIFY(list->rows().size() <= limit);
    QCOMPARE(list->rows().last()->item().name, QString("Command 200"));
    QVERIFY(!row("Command 1"));
    // findChildren() also finds row widgets that rows() does not list. At most four more than the
    // limit may exist, so scrolling cannot pile them up.
    QVERIFY(m_section->findChildren<CommandRow *>().size() <= limit + 4);
}

void TestCommandList::rowsAndScrollSurviveAnEdit() {
    open(numbered(200), 400);
    CommandListView *list = m_section->listView();
    list->verticalScrollBar()->setValue(5000);
    // The pointer is kept, not only the id, to prove below that the edit updates this very widget
    // instead of replacing it.
    CommandRow *shown = list->rows().at(2);
    const QUuid id = shown->item().id;
    // The hover is set before the edit, so the last check of this part shows that updating a row
    // keeps its highlight.
    state().setHoveredCommandID(id);

    CommandItem edited = shown->item();
    edited.command = "echo edited";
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
    // Only the presence of a row for the id is checked here. After a reset it need not be the same
    // widget.
    QVERIFY(list->rowFor(id));
}

void TestCommandList::sixRowsStayPlainSevenScroll() {
    // As tall as the popover makes a list of six rows; a screen with less room makes any list scroll.
    open(numbered(6), 520);
    QVERIFY(!m_section->listView()->scrolls());
    QCOMPARE(m_section->listView()->rows().size(), 6);
    CommandRow *last = row("Command 6");
    // Hovering selects in a plain list too. The flag must not remain set, or the next selection
    // made by key would be taken for a hover.
    pointerMove(last, QPoint(30, 30), last->mapToGlobal(QPoint(30, 30)));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Command 6")));
    QVERIFY2(!state().selectionChangedByHover(), "a plain list has nothing to keep still");
    open(numbered(7));
    QVERIFY(m_section->listView()->scrolls());
}

// title and addLabel hold keys for L10n::string(), not the texts themselves, so the test holds in
// whatever language is active.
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
    // The top level is empty from the start. The folder case needs one folder to enter, and its
    // own level has no commands.
    open(inFolder ? QList<CommandItem>{item("Folder")} : QList<CommandItem>{});
    if (inFolder)
        store().enter(m_popover.idOf("Folder"), true);

    QCOMPARE(m_section->face(), CommandListSection::Face::emptyLevel);
    CommandListEmptyState *empty = m_section->emptyState();
    QCOMPARE(empty->title()->text(), L10n::string(title));
    QCOMPARE(empty->findChild<HoverButton *>("popover.emptyState.addButton")->text(), L10n::string(addLabel));
    // isVisibleTo(empty) asks whether the button would show if the empty state did, so the answer
    // does not depend on the window being on screen.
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
    // Blanks around the text and the case of letters do not count: "  build " finds Build and
    // leaves out Deploy, so one item remains.
    state().setSearchText("  build ");
    QCOMPARE(m_section->face(), CommandListSection::Face::rows);
    QCOMPARE(m_section->model().items().size(), 1);
    state().setSearchText("");
    QCOMPARE(m_section->model().items().size(), 2);
}

void TestCommandList::loadingExamplesFillsTheList() {
    // An empty store brings up the empty state, which holds the button clicked next.
    open({});
    QTest::mouseClick(m_section->findChild<HoverButton *>("popover.emptyState.loadExamplesButton"),
                      Qt::LeftButton);
    QCOMPARE(m_section->face(), CommandListSection::Face::rows);
    QVERIFY(row("Dev Workspace") && row("Docker Logs") && row("System Info"));
    QCOMPARE(row("System Info")->item().command, QString("uname -a && cat /etc/os-release"));
    QCOMPARE(row("System Info")->item().targetTerminal, TargetTerminal::background);
}

// The fixture's own section is not used for the click. A second state, controller and section are
// built over the same store, with a router whose folder question is already answered.
void TestCommandList::importingAProjectFillsTheList() {
    // Answers the folder question at once, as a user picking this folder would.
    struct ChosenFolder final : FolderChooser {
        QString folder;
        std::optional<QString> chooseFolder() override { return folder; }
    };
    QTemporaryDir project;
    QVERIFY(TestSupport::writeFile(project.filePath("package.json"), R"({"scripts": {"build": "tsc"}})"));
    auto chooser = std::make_unique<ChosenFolder>();
    // The folder has to be set before the chooser is moved into the router, as this pointer is
    // empty afterwards.
    chooser->folder = project.path();
    open({});
    WindowRouter router({}, std::move(chooser));
    router.setCommandStore(&store());
    // A copy of the fixture's environment in which only the router is replaced, so the new state
    // still works on the store checked below.
    WindowEnvironment environment = state().environment();
    environment.router = &router;
    // These locals are destroyed in reverse order, so the section goes first, then the controller,
    // the state and the router each one uses. Keep the declarations in this order.
    PopoverState withRouter(environment);
    PopoverController popover(withRouter);
    CommandListSection section(popover);

    QTest::mouseClick(section.findChild<HoverButton *>("popover.importProjectButton"), Qt::LeftButton);
    // The import need not be finished when the click returns, so the test waits for the command to
    // arrive.
    QTRY_COMPARE(store().commands().size(), 1);
    QCOMPARE(section.face(), CommandListSection::Face::rows);
    // The project becomes one folder command, and its only script, build, is the first sub-command
    // in it.
    QCOMPARE(store().commands().first().subcommands.first().name, QString("build"));
}

void TestCommandList::addButtonRespectsTheDepthLimit() {
    // The chain is built from the inside out: Level 5 first, then each lower level wrapped around
    // it, down to Level 1.
    CommandItem chain = item("Level 5");
    for (int level = 4; level >= 1; --level)
        chain = item(QStringLiteral("Level %1").arg(level), {}, {chain});
    open({chain});
    QList<QUuid> path;
    CommandItem current = store().commands().first();
    // Collects the ids of all five levels from the store. At Level 5 there is no child left, so
    // current stays as it is and the loop ends.
    for (int depth = 1; depth <= 5; ++depth) {
        path.append(current.id);
        if (!current.subcommands.isEmpty())
            current = current.subcommands.first();
    }
    store().navigate(path);
    QCOMPARE(m_section->face(), CommandListSection::Face::emptyLevel);
    // Opening the editor gives a new session id, so an unchanged id after the click proves that no
    // editor was opened inside Level 5.
    const QUuid session = store().editorSessionID();
    auto *add = m_section->findChild<HoverButton *>("popover.emptyState.addButton");
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(store().editorSessionID(), session);

    // One level up the folder's own level has a row; its add action is the same one.
    path.removeLast();
    m_controller->addCommand(path);
    QVERIFY(store().editorSessionID() != session);
    QCOMPARE(store().editingParentPath(), path);
    // A parent path without a command to edit means that the editor is creating a new one.
    QCOMPARE(store().editingCommand(), std::nullopt);
}

// The class is declared in a .cpp file, so its moc output has to be included after it; otherwise
// its meta-object code is not built.
QTEST_MAIN(TestCommandList)
#include "tst_commandlist.moc"

void TestCommandList::everyRowInViewShowsWhileTyping() {
    QList<CommandItem> projects;
    for (int i = 1; i <= 500; ++i)
        projects.append(item(QStringLiteral("Project %1").arg(i)));
    open(projects, 500);
    CommandListView *list = m_section->listView();
    const QString typed = QStringLiteral("project 12");
    for (qsizetype length = 1; length <= typed.size(); ++length) {
        state().setSearchText(typed.left(length));
        // Events are processed once and nothing is waited for, so rows that only appear some time
        // later count as missing.
        QApplication::processEvents();
        const int top = list->verticalScrollBar()->value();
        const int shown = list->viewport()->height();
        const QList<CommandItem> visible = state().visibleItems();
        for (qsizetype index = 0; index < visible.size(); ++index) {
            const auto [entryTop, entryBottom] = list->entrySpan(index);
            // An entry that ends at or above the top edge, or starts at or below the bottom edge,
            // shows no pixel and needs no row. One cut off by an edge does.
            if (entryBottom <= top || entryTop >= top + shown)
                continue;
            const CommandRow *row = list->rowFor(visible.at(index).id);
            const QString what = typed.left(length) + QStringLiteral(": ") + visible.at(index).name;
            QVERIFY2(row && row->isVisible(), qPrintable(what));
            // A row is placed in viewport coordinates: the top of its entry in the content less
            // the scroll position.
            QVERIFY2(row->geometry().top() == entryTop - top, qPrintable(what));
        }
    }
}

void TestCommandList::rowsStayAtTheirPlacesShowingWhatArrives_data() {
    QTest::addColumn<QStringList>("steps");
    // True when the steps leave the list at the top, so that the same places stay in view. Only
    // then can a place be expected to keep its widget; the cases that jump to the end set it to
    // false.
    QTest::addColumn<bool>("samePlaces");
    QTest::newRow("a search and its clearing") << QStringList{"search command 1", "clear"} << true;
    QTest::newRow("a narrower search") << QStringList{"search command 1", "search command 12"} << true;
    QTest::newRow("to the end and back") << QStringList{"end", "top"} << false;
    QTest::newRow("a search after a scroll") << QStringList{"end", "search command 19"} << false;
}

// A search hands each row in view the command arriving at its place, so the row keeps its place, its key
// label and its highlight; rows put aside and taken up again show their new command whole.
void TestCommandList::rowsStayAtTheirPlacesShowingWhatArrives() {
    QFETCH(QStringList, steps);
    QFETCH(bool, samePlaces);
    open(numbered(200), 400);
    CommandListView *list = m_section->listView();
    // Maps each place to the visible row standing there. Hidden rows are left out, as they are set
    // aside and may still carry an old command.
    const auto placed = [list] {
        QHash<qsizetype, const CommandRow *> rows;
        for (const CommandRow *row : list->rows())
            if (row->isVisible())
                rows.insert(row->index(), row);
        return rows;
    };
    for (const QString &step : std::as_const(steps)) {
        const QHash<qsizetype, const CommandRow *> before = placed();
        // The ids are copied before the step. The rows in before are reused, so asking them for
        // their item afterwards would give the new command.
        QHash<qsizetype, QUuid> idsBefore;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            idsBefore.insert(it.key(), it.value()->item().id);
        const QList<QUuid> shownBefore = idsBefore.values();
        if (step == "end" || step == "top") {
            QScrollBar *bar = list->verticalScrollBar();
            bar->setValue(step == "end" ? bar->maximum() : 0);
        } else {
            state().setSearchText(step == "clear" ? QString() : step.mid(QStringLiteral("search ").size()));
        }
        QApplication::processEvents();
        const QList<CommandItem> visible = state().visibleItems();
        const QHash<qsizetype, const CommandRow *> after = placed();
        QVERIFY2(!after.isEmpty(), qPrintable(step));
        QSet<QUuid> shownAfter;
        for (const CommandRow *row : after)
            shownAfter.insert(row->item().id);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const CommandRow *row = it.value();
            const QString what = step + QStringLiteral(": place ") + QString::number(it.key());
            // A place beyond the end of the filtered list means that a row was left visible after
            // its command had gone. It also guards the at() calls below.
            QCOMPARE_LT(it.key(), visible.size());
            QVERIFY2(row->item().id == visible.at(it.key()).id, qPrintable(what));
            // The object name and the label are checked besides the id, because a reused row could
            // take the new item and still carry the earlier name.
            QCOMPARE(row->objectName(), QStringLiteral("popover.row.") + visible.at(it.key()).name);
            QCOMPARE(row->findChild<ElidedLabel *>("name")->text(), visible.at(it.key()).name);
            QCOMPARE(row->geometry().top(),
                     list->entrySpan(it.key()).first - list->verticalScrollBar()->value());
            // A command shown before keeps its own row wherever it goes; one arriving takes the row of the
            // command that left its place.
            if (samePlaces && before.contains(it.key()) && !shownAfter.contains(idsBefore.value(it.key())) &&
                !shownBefore.contains(row->item().id))
                QVERIFY2(before.value(it.key()) == row,
                         qPrintable(what + QStringLiteral(" took another row")));
        }
    }
}
