// The whole popover under a pointer and a keyboard: whatever the list does beneath a resting pointer, the
// row it hovers is the row under it and the selected row stands in view; typing reaches the search field
// whatever was clicked before.
#include "PointerFixture.h"
#include "core/l10n/L10n.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/list/CommandListView.h"
#include "ui/popover/list/CommandRow.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollBar>

using namespace PointerFixture;
using StoreFixture::item;

namespace {

// Whether the whole entry of the selected row lies inside the list's viewport, once the list stopped moving.
bool selectionInView(const ViewFixture &fixture) {
    CommandListView *list = listOf(fixture);
    const QList<CommandItem> visible = fixture.view->state().visibleItems();
    const std::optional<QUuid> selected = fixture.view->state().selectedCommandID();
    // Stays -1 when nothing is selected or when a search or folder change hides the selected
    // command; either counts as not in view.
    qsizetype row = -1;
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (selected && visible.at(i).id == *selected)
            row = i;
    if (row < 0)
        return false;
    // The span is in the coordinates of the scrolled content, so it is compared with the scroll
    // position. With the bar at 100 and a viewport 300 high, an entry from 120 to 180 is in view,
    // and one from 390 to 420 is not, as it ends past 400.
    const auto [top, bottom] = list->entrySpan(row);
    const int shownFrom = list->verticalScrollBar()->value();
    return top >= shownFrom && bottom <= shownFrom + list->viewport()->height();
}

// The command whose row the eye sees under `global`: inside the list's viewport and inside the row.
std::optional<QUuid> rowUnder(const ViewFixture &fixture, const QPoint &global) {
    CommandListView *list = listOf(fixture);
    const QPoint at = list->viewport()->mapFromGlobal(global);
    // A row scrolled partly out still has geometry beyond the viewport, where nobody can see it,
    // so a point outside is rejected before the rows are asked.
    if (!list->viewport()->rect().contains(at))
        return std::nullopt;
    // The point is in viewport coordinates and is compared directly with each row's geometry. A
    // point in the gap between two rows, or over something that is not a row, matches none.
    for (CommandRow *row : list->rows())
        if (row->isVisible() && row->geometry().contains(at))
            return row->item().id;
    return std::nullopt;
}

} // namespace

// Each test opens its own window on a fresh fixture, so cases share no popover state. What they do
// share is the application's pointer, which is why the hover tests pick a new spot for each case.
class TestPopoverPointer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectionMovedByTheListStandsInView_data();
    void selectionMovedByTheListStandsInView();
    void firstMoveOntoARowShowsItsButtons_data();
    void firstMoveOntoARowShowsItsButtons();
    void hoverFollowsARestingPointer_data();
    void hoverFollowsARestingPointer();
    void hoverFollowsWhenTheListMoves_data();
    void hoverFollowsWhenTheListMoves();
    void typingReachesTheSearch_data();
    void typingReachesTheSearch();
    void loadedExamplesGiveTheSearchTheKeyboard();
};

// "from" is selected and scrolled to first; "selected" is the command expected to be selected once
// the change is done, with the path in front for one inside a folder.
void TestPopoverPointer::selectionMovedByTheListStandsInView_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("selected");
    // "2" leaves twelve rows, "Command 2" second in the list before and first after.
    QTest::addRow("a search") << "search"
                              << "Command 30"
                              << "Command 2";
    // Entering a folder selects its first command, so a list scrolled far down has to come back up
    // to it.
    QTest::addRow("a folder change") << "folder"
                                     << "Command 20"
                                     << "Command 25/Sub 1";
    QTest::addRow("a deletion") << "deletion"
                                << "Command 20"
                                << "Command 21";
    QTest::addRow("a link") << "link"
                            << "Command 20"
                            << "Command 2";
}

// Scrolls down to a far row, makes one change that moves rows or the selection, and checks that
// the list has followed. The selection is compared at once, the scroll position only when the
// animation is over.
void TestPopoverPointer::selectionMovedByTheListStandsInView() {
    QFETCH(QString, change);
    QFETCH(QString, from);
    QFETCH(QString, selected);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    CommandListView *list = listOf(fixture);
    state.setSelectedCommandID(idOf(fixture, from));
    // Keeps the event loop running until the scroll animation ends; measured earlier, the entry
    // could still be on its way into view.
    QTRY_VERIFY(!list->isScrollAnimating());
    QVERIFY(selectionInView(fixture));
    // The list must really be scrolled before the change. At position 0 a selection near the top
    // would be in view without the list doing anything.
    QVERIFY(list->verticalScrollBar()->value() > 0);

    if (change == "search") {
        // Command 30 does not contain "2" and drops out, so the selection has to move to the first
        // match, Command 2, far above the old scroll position.
        state.setSearchText(QStringLiteral("2"));
    } else if (change == "folder") {
        fixture.store().enter(idOf(fixture, "Command 25"), true);
    } else if (change == "deletion") {
        // A row above the selection goes, and the selection moves up with its row.
        QVERIFY(fixture.store().deleteCommand(idOf(fixture, "Command 1"), {}));
        // Selects the neighbour of Command 20 right after the rows have shifted up by one, so the
        // list has to work with the new positions, not those from before the deletion.
        state.setSelectedCommandID(idOf(fixture, "Command 21"));
    } else {
        // A run requested from outside the popover selects its command as well, here one far above
        // the scrolled view. The new token sets this request apart from others.
        PopoverKeyboardBridge::ExternalRun run;
        run.token = QUuid::createUuid();
        run.itemID = idOf(fixture, "Command 2");
        run.kind = CommandRunKind::single;
        fixture.bridge.setExternalRun(run);
    }
    QCOMPARE(state.selectedCommandID(), std::optional(idOf(fixture, selected)));
    QTRY_VERIFY(!list->isScrollAnimating());
    // On failure the message gives the scroll position, which tells whether the list moved at all.
    QVERIFY2(selectionInView(fixture), qPrintable(QString::number(list->verticalScrollBar()->value())));
}

// "part" is the object name of a widget inside the row, except for "edge", which means the row
// itself.
void TestPopoverPointer::firstMoveOntoARowShowsItsButtons_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("search");
    QTest::addRow("onto its name") << "name"
                                   << "";
    QTest::addRow("onto its command text") << "command"
                                           << "";
    QTest::addRow("onto its directory") << "directory"
                                        << "";
    QTest::addRow("onto its terminal badge") << "badge.terminal"
                                             << "";
    QTest::addRow("onto its edge") << "edge"
                                   << "";
    // "Command" matches all the numbered rows, so Command 3 stays in the list, but the pointer now
    // meets rows that have been through a search.
    QTest::addRow("onto its command text, after a search") << "command"
                                                           << "Command";
}

void TestPopoverPointer::firstMoveOntoARowShowsItsButtons() {
    QFETCH(QString, part);
    QFETCH(QString, search);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    state.setSearchText(search);
    // Looked up after the search is set, so that it is the row the filtered list shows.
    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 3"));
    QVERIFY(row);
    QWidget *target = part == "edge" ? row : row->findChild<QWidget *>(part);
    QVERIFY(target && target->isVisible());
    // Two pixels in from the left at half height, meant to hit the row itself and not one of its
    // children.
    const QPoint onto = part == "edge" ? row->mapToGlobal(QPoint(2, row->height() / 2))
                                       : target->mapToGlobal(target->rect().center());
    // One move, from outside the popover straight onto that part of the row.
    restPointerAt(fixture, onto);
    // Compared without waiting: the single move must have set both hover and selection by the time
    // it returns. A row that needed a second move would fail here.
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, "Command 3")));
    QCOMPARE(state.selectedCommandID(), std::optional(idOf(fixture, "Command 3")));
    QVERIFY(row->findChild<QWidget *>(QStringLiteral("popover.editButton.Command 3"))->isVisible());
}

void TestPopoverPointer::hoverFollowsARestingPointer_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("nowUnder");
    // The pointer rests on the third place. Moving Command 3 up gives 1, 3, 2, 4, so Command 2 is
    // now under it.
    QTest::addRow("its row moved up") << "up"
                                      << "Command 2";
    // Gives 1, 2, 4, 3, so the third place holds Command 4.
    QTest::addRow("its row moved down") << "down"
                                        << "Command 4";
    // Gives 3, 1, 2, 4: the moved row lands before the first, and Command 2 slides into the third
    // place.
    QTest::addRow("its row dropped onto the first") << "drop"
                                                    << "Command 2";
    // Gives 1, 2, 4, so the next row closes the gap.
    QTest::addRow("its row deleted") << "delete"
                                     << "Command 4";
    // Gives Inserted, 1, 2, 3, which pushes Command 2 down into the third place.
    QTest::addRow("a row appeared above") << "insert"
                                          << "Command 2";
    // Scrolling by one row moves Command 4 to where Command 3 was.
    QTest::addRow("the list scrolled") << "scroll"
                                       << "Command 4";
}

void TestPopoverPointer::hoverFollowsARestingPointer() {
    QFETCH(QString, change);
    QFETCH(QString, nowUnder);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    CommandListView *list = listOf(fixture);
    CommandRow *third = list->rowFor(idOf(fixture, "Command 3"));
    QVERIFY(third);
    static int run = 0;
    // Each case from a place of its own: Qt takes a move to where the last case left the pointer for none.
    const QPoint resting = third->mapToGlobal(third->rect().center() + QPoint(2 * ++run, 0));
    // The pointer arrives on the row from outside, over its command text, as the window system reports it.
    restPointerAt(fixture, resting);
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, "Command 3")));

    // The ID is kept from before the change, since the deletion case leaves no command of that
    // name to look up.
    const QUuid moved = idOf(fixture, "Command 3");
    CommandStore &store = fixture.store();
    if (change == "up") {
        store.moveCommandUp(moved, {});
    } else if (change == "down") {
        store.moveCommandDown(moved, {});
    } else if (change == "drop") {
        store.moveCommand(moved, idOf(fixture, "Command 1"), {});
    } else if (change == "delete") {
        QVERIFY(store.deleteCommand(moved, {}));
    } else if (change == "insert") {
        // Changes a copy and hands the whole list back, so the popover sees a replaced list and
        // not a single insertion.
        QList<CommandItem> grown = store.commands();
        grown.prepend(item(QStringLiteral("Inserted")));
        store.setCommands(grown);
    } else {
        // One row's height plus the spacing is the distance between two rows, so the next row
        // takes exactly the same place, as long as the rows are equally high.
        list->verticalScrollBar()->setValue(third->height() + PopoverListMetrics::spacing);
    }
    // No waiting here either: the pointer does not move again, so the list itself must have
    // updated the hover during the change.
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, nowUnder)));
    // Fetched anew, because the earlier pointer belongs to Command 3, whose row may be gone after
    // a deletion.
    CommandRow *under = list->rowFor(idOf(fixture, nowUnder));
    QVERIFY(under && under->geometry().contains(list->viewport()->mapFromGlobal(resting)));
    QVERIFY(under->flags().hovered);
    // Rules out a stale highlight: the old row must have lost its hover, not just the new one
    // gained it.
    for (CommandRow *row : list->rows())
        QVERIFY2(row == under || !row->flags().hovered, qPrintable(row->item().name));

    // A click where the pointer rests acts on the row it hovers: on one of its buttons, never a run.
    auto *edit = under->findChild<QWidget *>(QStringLiteral("popover.editButton.") + nowUnder);
    QVERIFY(edit && edit->isVisible());
    // The left end of the strip that holds the buttons, at half its height.
    const QPoint strip = edit->parentWidget()->mapToGlobal(QPoint(0, edit->parentWidget()->height() / 2));
    // Sent to the window and not to a chosen widget, so Qt finds the target by position, as with a
    // real click.
    QTest::mouseClick(fixture.window->windowHandle(), Qt::LeftButton, {},
                      fixture.window->mapFromGlobal(strip));
    // A click on the row proper would have asked to confirm a run, so an empty question shows that
    // the button strip took it.
    QCOMPARE(state.pendingConfirmRun(), std::nullopt);
}

void TestPopoverPointer::hoverFollowsWhenTheListMoves_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inFolder");
    // Where the pointer rests: near the edge of the third row that the list moves towards, so any move
    // takes the pointer off it, or over the banner that goes.
    QTest::addColumn<QString>("rest");
    // The list moves down, so a pointer near the top of the third row ends up above that row.
    QTest::addRow("a banner appeared above") << "banner shows" << false << "row top";
    // Here the list moves up, so the pointer starts near the bottom of the row and ends up below
    // it.
    QTest::addRow("a banner went away") << "banner goes" << false << "row bottom";
    QTest::addRow("a banner went away from under the pointer") << "banner goes" << false << "banner";
    QTest::addRow("a notice appeared above") << "notice shows" << false << "row top";
    // The folder's own question shows only inside the folder, so these cases enter it first, and
    // the rows are its sub-commands.
    QTest::addRow("the folder's question opened above") << "folder panel opens" << true << "row top";
    QTest::addRow("the folder's question closed") << "folder panel closes" << true << "row bottom";
    QTest::addRow("a question opened under a row above") << "question opens" << false << "row top";
    QTest::addRow("a question under a row above closed") << "question closes" << false << "row bottom";
}

// Whatever moves the list beneath a pointer at rest, the row it hovers is the row under it now, or none
// when the pointer is no longer over a row.
void TestPopoverPointer::hoverFollowsWhenTheListMoves() {
    QFETCH(QString, change);
    QFETCH(bool, inFolder);
    QFETCH(QString, rest);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    CommandStore &store = fixture.store();
    const QUuid folder = idOf(fixture, "Command 25");
    if (inFolder)
        store.enter(folder, true);
    const PendingConfirmRun folderRun{folder, {}, CommandRunKind::all};
    // The first row lies above the third, so a question opening or closing beneath it shifts the
    // row under the pointer.
    const QUuid first = state.visibleItems().first().id;
    const QString message = QStringLiteral("No command named second_line_here");
    // What stands before the pointer arrives.
    if (change == "banner goes")
        store.setExternalErrorMessage(message);
    else if (change == "folder panel closes")
        state.setPendingConfirmRun(folderRun);
    else if (change == "question closes")
        state.setPendingDeleteID(first);
    // Lets the banner, panel or question just set up take its place in the layout, so the
    // positions read below are the ones on screen.
    QApplication::processEvents();

    static int run = 0;
    const int across = 2 * ++run;
    CommandRow *third = listOf(fixture)->rows().at(2);
    QPoint resting;
    if (rest == "banner") {
        const QWidget *banner = fixture.find(QStringLiteral("popover.errorBanner"));
        QVERIFY(banner && banner->isVisible());
        // Close to the banner's lower edge, so that the list rises under this point when the
        // banner goes.
        resting = banner->mapToGlobal(QPoint(banner->width() / 3 + across, banner->height() - 6));
    } else {
        resting = third->mapToGlobal(
            QPoint(third->width() / 3 + across, rest == "row top" ? 6 : third->height() - 6));
    }
    restPointerAt(fixture, resting);
    // Over the banner no row is hovered, so the starting value is empty; otherwise it is the third
    // row.
    const std::optional<QUuid> before = rest == "banner" ? std::nullopt : std::optional(third->item().id);
    QCOMPARE(state.hoveredCommandID(), before);

    if (change == "banner shows")
        store.setExternalErrorMessage(message);
    else if (change == "banner goes")
        store.clearErrors();
    else if (change == "notice shows")
        store.setLastBackgroundOutput(QStringLiteral("built\nin 2 s"));
    else if (change == "folder panel opens")
        state.setPendingConfirmRun(folderRun);
    else if (change == "folder panel closes")
        state.setPendingConfirmRun(std::nullopt);
    else if (change == "question opens")
        state.setPendingDeleteID(first);
    else
        state.setPendingDeleteID(std::nullopt);

    // The list has moved beneath the pointer, which stands over another row, or over none.
    QTRY_VERIFY(rowUnder(fixture, resting) != before);
    // Worked out from the geometry, independently of the hover state, so the comparison below does
    // not check the hover against itself.
    const std::optional<QUuid> under = rowUnder(fixture, resting);
    // When the banner leaves, a row has to arrive under the pointer. In the other cases the
    // pointer may also end up in a gap, and then no row may stay hovered.
    QVERIFY(under || rest != "banner");
    // Waits, because the hover may catch up only after the layout has moved.
    QTRY_COMPARE(state.hoveredCommandID(), under);
    for (CommandRow *row : listOf(fixture)->rows())
        QVERIFY2(row->item().id == under || !row->flags().hovered, qPrintable(row->item().name));
    if (under)
        QVERIFY(listOf(fixture)->rowFor(*under)->flags().hovered);
}

void TestPopoverPointer::typingReachesTheSearch_data() {
    QTest::addColumn<QString>("before");
    QTest::addRow("a click on a row") << "row";
    QTest::addRow("a secondary click on a row") << "menu";
    QTest::addRow("a click on the header") << "header";
    QTest::addRow("a button that holds the keyboard") << "button";
    QTest::addRow("nothing that holds the keyboard") << "nothing";
}

// Puts the keyboard somewhere by clicking or by setting the focus, types two keys to wherever it
// then is, and expects both to arrive in the search field.
void TestPopoverPointer::typingReachesTheSearch() {
    QFETCH(QString, before);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    auto *search = fixture.find<QLineEdit>(QStringLiteral("popover.searchField"));
    // The search field holds the keyboard on opening. Waiting for that keeps a late focus change
    // from undoing the step under test.
    QTRY_VERIFY(search->hasFocus());
    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 2"));
    if (before == "row") {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() - 10));
        // The click asked first; the question is answered, and the keyboard is back with the list's owner.
        fixture.view->state().setPendingConfirmRun(std::nullopt);
    } else if (before == "menu") {
        QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() - 10));
        QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() - 10));
        // An open menu would take the typed keys for itself, so it is closed first. If none
        // opened, there is nothing to close.
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    } else if (before == "header") {
        QWidget *header = fixture.find(QStringLiteral("popover.header"));
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    } else if (before == "button") {
        fixture.find(QStringLiteral("popover.settingsButton"))->setFocus(Qt::TabFocusReason);
    } else {
        // Leaves no widget with the focus, so the first key may have to go to the window itself.
        search->clearFocus();
    }
    // Each key goes where the keyboard is at the time, as typed keys do.
    for (const char key : {'1', '7'})
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fixture.window.get(),
                        key);
    // Both characters in order: a key that only moved the focus and was itself lost would leave
    // "7".
    QCOMPARE(search->text(), QStringLiteral("17"));
    QCOMPARE(fixture.view->state().searchText(), QStringLiteral("17"));
    QVERIFY(search->hasFocus());
}

void TestPopoverPointer::loadedExamplesGiveTheSearchTheKeyboard() {
    ViewFixture fixture;
    // Without commands the popover shows its empty state, which holds the button for loading
    // examples.
    QVERIFY(openActive(fixture, {}));
    auto *load = fixture.find<QAbstractButton>(QStringLiteral("popover.emptyState.loadExamplesButton"));
    QVERIFY(load && load->isVisible());
    QTest::mouseClick(load, Qt::LeftButton);
    auto *search = fixture.find<QLineEdit>(QStringLiteral("popover.searchField"));
    // The field is found at once but may not show until the examples have arrived, and it can take
    // the focus only while visible.
    QTRY_VERIFY(search->isVisible());
    QTRY_VERIFY(search->hasFocus());
    // Typed into whatever has the focus, so the text reaches the search only if loading really
    // handed the keyboard over.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    QCOMPARE(fixture.view->state().searchText(), QStringLiteral("b"));
}

// These tests create real widgets, so they need a full application, unlike the keyboard tests,
// which run without a GUI.
QTEST_MAIN(TestPopoverPointer)
#include "tst_popoverpointer.moc"
