// The popover for a screen reader and a keyboard alone: every control Tab reaches says what it is and Tab
// goes from top to bottom; the window, the list, its rows and a row's open menu read as what they are.
#include "PointerFixture.h"
#include "app/AppStartup.h"
#include "core/l10n/L10n.h"
#include "support/FocusWalk.h"
#include "ui/popover/list/CommandRow.h"

#include <QAccessible>
#include <QApplication>

using namespace PointerFixture;

class TestPopoverAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Set up as the application is at start.
    void initTestCase() { AppStartup::configureApplication(); }
    void everyControlIsNamedAndTabGoesTopToBottom();
    void aScreenReaderFindsTheWindowTheListAndItsRows();
    void aScreenReaderReachesTheOpenRowMenu();
};

void TestPopoverAccessibility::everyControlIsNamedAndTabGoesTopToBottom() {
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

void TestPopoverAccessibility::aScreenReaderFindsTheWindowTheListAndItsRows() {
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

void TestPopoverAccessibility::aScreenReaderReachesTheOpenRowMenu() {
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

QTEST_MAIN(TestPopoverAccessibility)
#include "tst_popoveraccessibility.moc"
