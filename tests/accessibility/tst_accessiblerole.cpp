// What a screen reader is told a window or a container is: the role given, the name the widget has (a
// window's title, followed as it changes), children that stay reachable, and nothing left behind when the
// widget goes; an open menu is reachable from the application.
#include "accessibility/AccessibleRole.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

class TestAccessibleRole : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBareWindowReadsAsANamedWindow_data();
    void aBareWindowReadsAsANamedWindow();
    void aContainerKeepsItsNameAndChildren();
    void theInterfaceGoesWithTheWidget();
    void anOpenMenuIsAmongTheApplicationsChildren();
};

void TestAccessibleRole::aBareWindowReadsAsANamedWindow_data() {
    QTest::addColumn<bool>("queriedFirst");
    QTest::addColumn<QString>("ownName");
    QTest::newRow("before anything asked for it") << false << QString();
    QTest::newRow("after a reader already asked") << true << QString();
    QTest::newRow("with a name of its own") << false << QStringLiteral("Settings of Zorvane");
}

void TestAccessibleRole::aBareWindowReadsAsANamedWindow() {
    QFETCH(bool, queriedFirst);
    QFETCH(QString, ownName);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Edit Command"));
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    field->setAccessibleName(QStringLiteral("Name"));
    layout->addWidget(field);
    if (queriedFirst)
        // What Qt makes of a bare widget: the anonymous filler.
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Client);
    window.setAccessibleName(ownName);

    AccessibleRole::setWindow(&window);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(shown);
    QCOMPARE(shown->role(), QAccessible::Window);
    QCOMPARE(shown->text(QAccessible::Name), ownName.isEmpty() ? QStringLiteral("Edit Command") : ownName);
    window.setWindowTitle(QStringLiteral("Изменить команду"));
    QCOMPARE(shown->text(QAccessible::Name),
             ownName.isEmpty() ? QStringLiteral("Изменить команду") : ownName);

    QCOMPARE(shown->childCount(), 1);
    QAccessibleInterface *child = shown->child(0);
    QCOMPARE(child->object(), field);
    QCOMPARE(child->role(), QAccessible::EditableText);
    QCOMPARE(child->parent(), shown);
}

void TestAccessibleRole::aContainerKeepsItsNameAndChildren() {
    QWidget window;
    auto *group = new QWidget(&window);
    group->setAccessibleName(QStringLiteral("Mode"));
    auto *layout = new QVBoxLayout(group);
    for (const char *text : {"New Tab", "New Window"})
        layout->addWidget(new QLabel(QString::fromLatin1(text), group));

    AccessibleRole::set(group, QAccessible::Grouping);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(group);
    QCOMPARE(shown->role(), QAccessible::Grouping);
    QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("Mode"));
    QCOMPARE(shown->childCount(), 2);
    QCOMPARE(shown->child(1)->text(QAccessible::Name), QStringLiteral("New Window"));

    // Asking again for the role it has keeps the interface a reader may hold.
    const QAccessible::Id id = QAccessible::uniqueId(shown);
    AccessibleRole::set(group, QAccessible::Grouping);
    QCOMPARE(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(group)), id);
}

void TestAccessibleRole::theInterfaceGoesWithTheWidget() {
    QAccessible::Id id = 0;
    {
        QWidget window;
        AccessibleRole::setWindow(&window);
        id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&window));
        QVERIFY(QAccessible::accessibleInterface(id));
    }
    QVERIFY(!QAccessible::accessibleInterface(id));
    QWidget next;
    QCOMPARE(QAccessible::queryAccessibleInterface(&next)->role(), QAccessible::Client);
}

void TestAccessibleRole::anOpenMenuIsAmongTheApplicationsChildren() {
    // A reader may have asked already; asking to set it up twice keeps the one interface.
    QVERIFY(QAccessible::queryAccessibleInterface(qApp));
    AccessibleRole::setApplication();
    const QAccessible::Id id = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(qApp));
    AccessibleRole::setApplication();
    QCOMPARE(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(qApp)), id);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zorvane"));
    AccessibleRole::setWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QCOMPARE(application->role(), QAccessible::Application);
    const int closed = application->childCount();
    QVERIFY(closed >= 1);

    auto *menu = new QMenu(&window);
    menu->setAccessibleName(QStringLiteral("Deploy"));
    menu->addAction(QStringLiteral("Run"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Edit…"));
    // A menu that is not open is no part of the tree.
    QCOMPARE(application->childCount(), closed);

    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    QCOMPARE(application->childCount(), closed + 1);
    QAccessibleInterface *open = application->child(closed);
    QVERIFY(open);
    QCOMPARE(open->object(), menu);
    QCOMPARE(open->role(), QAccessible::PopupMenu);
    QCOMPARE(open->text(QAccessible::Name), QStringLiteral("Deploy"));
    // Both ways agree, as a reader going up from an entry and one going down must.
    QCOMPARE(open->parent(), application);
    QCOMPARE(application->indexOfChild(open), closed);
    QCOMPARE(application->indexOfChild(QAccessible::queryAccessibleInterface(&window)), 0);
    QVERIFY(!application->child(closed + 1));
    QStringList entries;
    for (int i = 0; i < open->childCount(); ++i) {
        QCOMPARE(open->child(i)->parent(), open);
        if (open->child(i)->role() == QAccessible::MenuItem)
            entries.append(open->child(i)->text(QAccessible::Name));
    }
    QCOMPARE(entries, (QStringList{QStringLiteral("Run"), QStringLiteral("Edit…")}));

    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(application->childCount(), closed);
    QCOMPARE(application->indexOfChild(QAccessible::queryAccessibleInterface(menu)), -1);
}

QTEST_MAIN(TestAccessibleRole)
#include "tst_accessiblerole.moc"
