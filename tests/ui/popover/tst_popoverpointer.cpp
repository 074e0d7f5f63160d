// The whole popover under a pointer and a keyboard: whatever the list does beneath a resting pointer, the
// row it hovers is the row under it and the selected row stands in view; typing reaches the search field
// whatever was clicked before.
#include "PopoverViewFixture.h"
#include "app/AppStartup.h"
#include "core/l10n/L10n.h"
#include "support/FocusWalk.h"
#include "ui/popover/CommandListView.h"
#include "ui/popover/CommandRow.h"
#include "ui/popover/PopoverController.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QScrollBar>

using StoreFixture::item;

namespace {

// "Command 1" to "Command 30", each asking first, so a click that would run one only opens its question;
// "Command 25" holds ten sub-commands.
QList<CommandItem> numbered() {
    QList<CommandItem> items;
    for (int i = 1; i <= 30; ++i) {
        CommandItem command = item(QStringLiteral("Command %1").arg(i));
        command.requiresConfirmation = true;
        if (i == 25)
            for (int sub = 1; sub <= 10; ++sub)
                command.subcommands.append(item(QStringLiteral("Sub %1").arg(sub)));
        items.append(command);
    }
    return items;
}

CommandListView *listOf(const ViewFixture &fixture) {
    return fixture.view->findChild<CommandListView *>(QStringLiteral("popover.commandList"));
}

QUuid idOf(const ViewFixture &fixture, const QString &namePath) {
    return fixture.store().resolveCommand(namePath.split(QLatin1Char('/'))).value().item.id;
}

// Whether the whole entry of the selected row lies inside the list's viewport, once the list stopped moving.
bool selectionInView(const ViewFixture &fixture) {
    CommandListView *list = listOf(fixture);
    const QList<CommandItem> visible = fixture.view->state().visibleItems();
    const std::optional<QUuid> selected = fixture.view->state().selectedCommandID();
    qsizetype row = -1;
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (selected && visible.at(i).id == *selected)
            row = i;
    if (row < 0)
        return false;
    const auto [top, bottom] = list->entrySpan(row);
    const int shownFrom = list->verticalScrollBar()->value();
    return top >= shownFrom && bottom <= shownFrom + list->viewport()->height();
}

} // namespace

class TestPopoverPointer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Set up as the application is at start.
    void initTestCase() { AppStartup::configureApplication(); }
    void selectionMovedByTheListStandsInView_data();
    void selectionMovedByTheListStandsInView();
    void firstMoveOntoARowShowsItsButtons_data();
    void firstMoveOntoARowShowsItsButtons();
    void hoverFollowsARestingPointer_data();
    void hoverFollowsARestingPointer();
    void typingReachesTheSearch_data();
    void typingReachesTheSearch();
    void loadedExamplesGiveTheSearchTheKeyboard();
    void everyControlIsNamedAndTabGoesTopToBottom();
    void aScreenReaderFindsTheWindowTheListAndItsRows();
    void aScreenReaderReachesTheOpenRowMenu();

private:
    // The popover on `tree`, active, its list scrolled to "Command 20" as the keyboard would.
    bool openActive(ViewFixture &fixture, const QList<CommandItem> &tree) {
        if (!fixture.open(tree))
            return false;
        fixture.window->activateWindow();
        if (!QTest::qWaitForWindowActive(fixture.window.get()))
            return false;
        // Shown as the application shows it: the opening gives the search field the keyboard.
        fixture.bridge.incrementOpenCount();
        // The pointer starts over the header, away from the list.
        const QPoint header(fixture.window->width() / 2, 10);
        QCursor::setPos(fixture.window->mapToGlobal(header));
        QTest::mouseMove(fixture.window->windowHandle(), header);
        return !fixture.view->state().hoveredCommandID();
    }
};

void TestPopoverPointer::selectionMovedByTheListStandsInView_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("selected");
    // "2" leaves twelve rows, "Command 2" second in the list before and first after.
    QTest::addRow("a search") << "search" << "Command 30" << "Command 2";
    QTest::addRow("a folder change") << "folder" << "Command 20" << "Command 25/Sub 1";
    QTest::addRow("a deletion") << "deletion" << "Command 20" << "Command 21";
    QTest::addRow("a link") << "link" << "Command 20" << "Command 2";
}

void TestPopoverPointer::selectionMovedByTheListStandsInView() {
    QFETCH(QString, change);
    QFETCH(QString, from);
    QFETCH(QString, selected);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    CommandListView *list = listOf(fixture);
    state.setSelectedCommandID(idOf(fixture, from));
    QTRY_VERIFY(!list->isScrollAnimating());
    QVERIFY(selectionInView(fixture));
    QVERIFY(list->verticalScrollBar()->value() > 0);

    if (change == "search") {
        state.setSearchText(QStringLiteral("2"));
    } else if (change == "folder") {
        fixture.store().enter(idOf(fixture, "Command 25"), true);
    } else if (change == "deletion") {
        // A row above the selection goes, and the selection moves up with its row.
        QVERIFY(fixture.store().deleteCommand(idOf(fixture, "Command 1"), {}));
        state.setSelectedCommandID(idOf(fixture, "Command 21"));
    } else {
        PopoverKeyboardBridge::ExternalRun run;
        run.token = QUuid::createUuid();
        run.itemID = idOf(fixture, "Command 2");
        run.kind = CommandRunKind::single;
        fixture.bridge.setExternalRun(run);
    }
    QCOMPARE(state.selectedCommandID(), std::optional(idOf(fixture, selected)));
    QTRY_VERIFY(!list->isScrollAnimating());
    QVERIFY2(selectionInView(fixture), qPrintable(QString::number(list->verticalScrollBar()->value())));
}

void TestPopoverPointer::firstMoveOntoARowShowsItsButtons_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("search");
    QTest::addRow("onto its name") << "name" << "";
    QTest::addRow("onto its command text") << "command" << "";
    QTest::addRow("onto its directory") << "directory" << "";
    QTest::addRow("onto its terminal badge") << "badge.terminal" << "";
    QTest::addRow("onto its edge") << "edge" << "";
    QTest::addRow("onto its command text, after a search") << "command" << "Command";
}

void TestPopoverPointer::firstMoveOntoARowShowsItsButtons() {
    QFETCH(QString, part);
    QFETCH(QString, search);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    PopoverState &state = fixture.view->state();
    state.setSearchText(search);
    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 3"));
    QVERIFY(row);
    QWidget *target = part == "edge" ? row : row->findChild<QWidget *>(part);
    QVERIFY(target && target->isVisible());
    const QPoint onto = part == "edge" ? row->mapToGlobal(QPoint(2, row->height() / 2))
                                       : target->mapToGlobal(target->rect().center());
    // One move, from outside the popover straight onto that part of the row.
    QCursor::setPos(onto);
    QTest::mouseMove(fixture.window->windowHandle(), fixture.window->mapFromGlobal(onto));
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, "Command 3")));
    QCOMPARE(state.selectedCommandID(), std::optional(idOf(fixture, "Command 3")));
    QVERIFY(row->findChild<QWidget *>(QStringLiteral("popover.editButton.Command 3"))->isVisible());
}

void TestPopoverPointer::hoverFollowsARestingPointer_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("nowUnder");
    QTest::addRow("its row moved up") << "up" << "Command 2";
    QTest::addRow("its row moved down") << "down" << "Command 4";
    QTest::addRow("its row dropped onto the first") << "drop" << "Command 2";
    QTest::addRow("its row deleted") << "delete" << "Command 4";
    QTest::addRow("a row appeared above") << "insert" << "Command 2";
    QTest::addRow("the list scrolled") << "scroll" << "Command 4";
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
    QCursor::setPos(resting);
    QTest::mouseMove(fixture.window->windowHandle(), fixture.window->mapFromGlobal(resting));
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, "Command 3")));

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
        QList<CommandItem> grown = store.commands();
        grown.prepend(item(QStringLiteral("Inserted")));
        store.setCommands(grown);
    } else {
        list->verticalScrollBar()->setValue(third->height() + PopoverListMetrics::spacing);
    }
    QCOMPARE(state.hoveredCommandID(), std::optional(idOf(fixture, nowUnder)));
    CommandRow *under = list->rowFor(idOf(fixture, nowUnder));
    QVERIFY(under && under->geometry().contains(list->viewport()->mapFromGlobal(resting)));
    QVERIFY(under->flags().hovered);
    for (CommandRow *row : list->rows())
        QVERIFY2(row == under || !row->flags().hovered, qPrintable(row->item().name));

    // A click where the pointer rests acts on the row it hovers: on one of its buttons, never a run.
    auto *edit = under->findChild<QWidget *>(QStringLiteral("popover.editButton.") + nowUnder);
    QVERIFY(edit && edit->isVisible());
    const QPoint strip = edit->parentWidget()->mapToGlobal(QPoint(0, edit->parentWidget()->height() / 2));
    QTest::mouseClick(fixture.window->windowHandle(), Qt::LeftButton, {}, fixture.window->mapFromGlobal(strip));
    QCOMPARE(state.pendingConfirmRun(), std::nullopt);
}

void TestPopoverPointer::typingReachesTheSearch_data() {
    QTest::addColumn<QString>("before");
    QTest::addRow("a click on a row") << "row";
    QTest::addRow("a secondary click on a row") << "menu";
    QTest::addRow("a click on the header") << "header";
    QTest::addRow("a button that holds the keyboard") << "button";
    QTest::addRow("nothing that holds the keyboard") << "nothing";
}

void TestPopoverPointer::typingReachesTheSearch() {
    QFETCH(QString, before);
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    auto *search = fixture.find<QLineEdit>(QStringLiteral("popover.searchField"));
    QTRY_VERIFY(search->hasFocus());
    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 2"));
    if (before == "row") {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() - 10));
        // The click asked first; the question is answered, and the keyboard is back with the list's owner.
        fixture.view->state().setPendingConfirmRun(std::nullopt);
    } else if (before == "menu") {
        QTest::mousePress(row, Qt::RightButton, {}, QPoint(40, row->height() - 10));
        QTest::mouseRelease(row, Qt::RightButton, {}, QPoint(40, row->height() - 10));
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    } else if (before == "header") {
        QWidget *header = fixture.find(QStringLiteral("popover.header"));
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() / 2));
    } else if (before == "button") {
        fixture.find(QStringLiteral("popover.settingsButton"))->setFocus(Qt::TabFocusReason);
    } else {
        search->clearFocus();
    }
    // Each key goes where the keyboard is at the time, as typed keys do.
    for (const char key : {'1', '7'})
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fixture.window.get(), key);
    QCOMPARE(search->text(), QStringLiteral("17"));
    QCOMPARE(fixture.view->state().searchText(), QStringLiteral("17"));
    QVERIFY(search->hasFocus());
}

void TestPopoverPointer::loadedExamplesGiveTheSearchTheKeyboard() {
    ViewFixture fixture;
    QVERIFY(openActive(fixture, {}));
    auto *load = fixture.find<QAbstractButton>(QStringLiteral("popover.emptyState.loadExamplesButton"));
    QVERIFY(load && load->isVisible());
    QTest::mouseClick(load, Qt::LeftButton);
    auto *search = fixture.find<QLineEdit>(QStringLiteral("popover.searchField"));
    QTRY_VERIFY(search->isVisible());
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    QCOMPARE(fixture.view->state().searchText(), QStringLiteral("b"));
}

void TestPopoverPointer::everyControlIsNamedAndTabGoesTopToBottom() {
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    // Every part that can show at once: a folder with its trail and Run All, a banner, a question.
    fixture.store().enter(idOf(fixture, "Command 25"), true);
    fixture.store().setExternalErrorMessage(QStringLiteral("No command found"));
    fixture.view->state().setPendingDeleteID(idOf(fixture, "Command 25/Sub 1"));
    QApplication::processEvents();
    const QStringList unnamed = FocusWalk::unnamedControls(fixture.view);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

    const QList<QWidget *> chain = fixture.view->focusChain();
    QStringList expected;
    for (const QWidget *control : chain)
        expected.append(control->objectName());
    QVERIFY(expected.contains("popover.searchField"));
    QVERIFY(expected.contains("popover.deleteConfirmButton"));
    QVERIFY(expected.indexOf("popover.settingsButton") < expected.indexOf("popover.breadcrumbBack"));
    QVERIFY(expected.indexOf("popover.searchField") < expected.indexOf("popover.errorBanner.dismissButton"));
    QVERIFY(expected.indexOf("popover.deleteConfirmButton") < expected.indexOf("popover.addButton"));
    QCOMPARE(FocusWalk::walk(chain.first(), chain.size()), expected);
}

void TestPopoverPointer::aScreenReaderFindsTheWindowTheListAndItsRows() {
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(fixture.window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Zorvane"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(listOf(fixture));
    QCOMPARE(list->role(), QAccessible::List);
    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 3"));
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Command 3"));
    // Its buttons, once they show, are named by what they do.
    fixture.view->state().setHoveredCommandID(row->item().id);
    auto *edit = row->findChild<QWidget *>(QStringLiteral("popover.editButton.Command 3"));
    QVERIFY(edit->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name),
             L10n::string(QStringLiteral("popover.hover.edit")));
}

void TestPopoverPointer::aScreenReaderReachesTheOpenRowMenu() {
    ViewFixture fixture;
    QVERIFY(openActive(fixture, numbered()));
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    const int closed = application->childCount();

    CommandRow *row = listOf(fixture)->rowFor(idOf(fixture, "Command 3"));
    const QPoint at = fixture.window->mapFromGlobal(row->mapToGlobal(QPoint(40, row->height() / 2)));
    QTest::mouseMove(fixture.window->windowHandle(), at);
    QTest::mouseClick(fixture.window->windowHandle(), Qt::RightButton, {}, at);
    QTRY_VERIFY(QApplication::activePopupWidget());

    // Walked down from the application, as a reader on the bus does.
    QAccessibleInterface *menu = nullptr;
    for (int i = 0; i < application->childCount(); ++i)
        if (application->child(i)->role() == QAccessible::PopupMenu)
            menu = application->child(i);
    QVERIFY(menu);
    QCOMPARE(menu->object(), QApplication::activePopupWidget());
    QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Command 3"));
    QStringList entries;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->role() == QAccessible::MenuItem)
            entries.append(menu->child(i)->text(QAccessible::Name));
    QCOMPARE(entries.first(), L10n::string(QStringLiteral("popover.context.run")));
    QVERIFY(entries.contains(L10n::string(QStringLiteral("popover.context.edit"))));
    QCOMPARE(entries.last(), L10n::string(QStringLiteral("popover.context.delete")));

    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(application->childCount(), closed);
}

QTEST_MAIN(TestPopoverPointer)
#include "tst_popoverpointer.moc"
