/*
 * Drives a CommandStore through browsing, breadcrumbs, editor sessions and error messages, and
 * checks its state and the signals it sends. init() opens a fresh store on a file with a small
 * fixed tree before each test and cleanup() destroys it, so no path, flag or session carries over.
 * The items themselves are members of the test object and keep their ids for the whole run, which
 * lets a test name a command by m_a.id and find it in the store that init() filled.
 */
#include "StoreFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace StoreFixture;

class TestCommandStoreNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void enterOnlyChildrenOfTheCurrentLevel();
    void goBackKeepsBrowsingUntilTheTop();
    void navigateToAPath();
    void breadcrumbs_data();
    void breadcrumbs();
    void editorSessions();
    void clearErrors();

private:
    std::unique_ptr<StoreOnFile> m_fixture;
    // Points into m_fixture, which owns the store, and is valid only between init() and cleanup().
    CommandStore *m_store = nullptr;
    // A > B > C, and D beside A.
    CommandItem m_c = item("C");
    // Members are initialized in the order they are declared, so each child has to stand above the
    // parent that takes it in.
    CommandItem m_b = item("B", {}, {m_c});
    CommandItem m_a = item("A", {}, {m_b});
    CommandItem m_d = item("D");
};

void TestCommandStoreNavigation::init() {
    m_fixture = std::make_unique<StoreOnFile>();
    // When this check fails in init(), Qt Test does not run the test function, so the tests can
    // use m_store without a null check.
    QVERIFY(m_fixture->open({m_a, m_d}));
    m_store = m_fixture->store.get();
}

void TestCommandStoreNavigation::cleanup() {
    // Cleared before the fixture goes, so the pointer never refers to a destroyed store.
    m_store = nullptr;
    m_fixture.reset();
}

void TestCommandStoreNavigation::enterOnlyChildrenOfTheCurrentLevel() {
    QSignalSpy pathChanged(m_store, &CommandStore::navigationPathChanged);
    // B is in the tree, but one level below the top, and the random id is nowhere. Both calls have
    // to leave the path, the flag and the signal count alone.
    m_store->enter(m_b.id, true);
    m_store->enter(QUuid::createUuid(), true);
    QVERIFY(m_store->navigationPath().isEmpty());
    QVERIFY(!m_store->enteredViaBrowse());
    QCOMPARE(pathChanged.count(), 0);

    m_store->enter(m_a.id, false);
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_a.id});
    QVERIFY(!m_store->enteredViaBrowse());
    // The path is at A here and C is a grandchild, so it is turned down although it lies below A.
    m_store->enter(m_c.id, true);
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_a.id});
    m_store->enter(m_b.id, true);
    QCOMPARE(m_store->navigationPath(), (QList<QUuid>{m_a.id, m_b.id}));
    QVERIFY(m_store->enteredViaBrowse());
    // Of the five calls to enter() only those for A and B moved the path, so two signals are due.
    QCOMPARE(pathChanged.count(), 2);
}

void TestCommandStoreNavigation::goBackKeepsBrowsingUntilTheTop() {
    // Going back at the top level does nothing.
    m_store->goBack();
    QVERIFY(m_store->navigationPath().isEmpty());

    m_store->enter(m_a.id, true);
    m_store->enter(m_b.id, true);
    m_store->goBack();
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_a.id});
    // One level is still open, so the browse flag stays; it falls only when the last id leaves the
    // path.
    QVERIFY(m_store->enteredViaBrowse());
    m_store->goBack();
    QVERIFY(m_store->navigationPath().isEmpty());
    QVERIFY(!m_store->enteredViaBrowse());
}

void TestCommandStoreNavigation::navigateToAPath() {
    m_store->enter(m_a.id, true);
    // The ids are the whole path from the top, not steps from the current level A. The flag set by
    // browsing is dropped, since this jump was not made by browsing.
    m_store->navigate({m_a.id, m_b.id, m_c.id});
    QCOMPARE(m_store->navigationPath(), (QList<QUuid>{m_a.id, m_b.id, m_c.id}));
    QVERIFY(!m_store->enteredViaBrowse());

    // A path whose last id was deleted leads nowhere and changes nothing.
    QVERIFY(m_store->deleteCommand(m_d.id, {}));
    m_store->navigate({m_d.id});
    QCOMPARE(m_store->navigationPath().size(), 3);

    // C is the end of the path and not its own child, so this call changes nothing. The flag is
    // then set by hand to show that navigating to the empty path clears it.
    m_store->enter(m_c.id, true);
    m_store->setEnteredViaBrowse(true);
    m_store->navigate({});
    QVERIFY(m_store->navigationPath().isEmpty());
    QVERIFY(!m_store->enteredViaBrowse());
}

void TestCommandStoreNavigation::breadcrumbs_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expectedLength");
    // Index n keeps the first n + 1 ids: 1 keeps A and B. An index outside 0 to 2 keeps all three.
    QTest::newRow("first crumb") << 0 << 1;
    QTest::newRow("middle crumb") << 1 << 2;
    QTest::newRow("last crumb changes nothing visible") << 2 << 3;
    QTest::newRow("negative index") << -1 << 3;
    QTest::newRow("one past the end") << 3 << 3;
}

void TestCommandStoreNavigation::breadcrumbs() {
    QFETCH(int, index);
    QFETCH(int, expectedLength);
    m_store->enter(m_a.id, true);
    m_store->enter(m_b.id, true);
    m_store->enter(m_c.id, true);
    QStringList crumbs;
    for (const CommandItem &crumb : m_store->itemsAlong(m_store->navigationPath()))
        crumbs.append(crumb.name);
    QCOMPARE(crumbs, (QStringList{"A", "B", "C"}));
    // Created after the three enter() calls, so that it counts only what the breadcrumb does.
    QSignalSpy pathChanged(m_store, &CommandStore::navigationPathChanged);

    m_store->navigateToBreadcrumb(index);
    QCOMPARE(m_store->navigationPath(), (QList<QUuid>{m_a.id, m_b.id, m_c.id}).first(expectedLength));
    // A length of 3 means that the path did not change, and then no signal may come.
    QCOMPARE(pathChanged.count(), expectedLength == 3 ? 0 : 1);
    QVERIFY(m_store->enteredViaBrowse());
}

void TestCommandStoreNavigation::editorSessions() {
    QSignalSpy sessionChanged(m_store, &CommandStore::editorSessionIDChanged);
    // The editor reloads on a new session: the session id comes last, after the fields it reads.
    QStringList order;
    connect(m_store, &CommandStore::editingParentPathChanged, this, [&] { order.append("path"); });
    connect(m_store, &CommandStore::editingCommandChanged, this, [&] { order.append("command"); });
    connect(m_store, &CommandStore::editorSessionIDChanged, this, [&] { order.append("session"); });

    const QUuid initial = m_store->editorSessionID();
    QVERIFY(!initial.isNull());
    m_store->beginEditing(m_b, {m_a.id});
    const QUuid first = m_store->editorSessionID();
    QCOMPARE(m_store->editingCommand(), std::optional<CommandItem>(m_b));
    QCOMPARE(m_store->editingParentPath(), QList<QUuid>{m_a.id});
    QCOMPARE(order, (QStringList{"path", "command", "session"}));

    // The same command and path again still get a new session id; otherwise an editor that is
    // already open would not reload.
    m_store->beginEditing(m_b, {m_a.id});
    QVERIFY(m_store->editorSessionID() != first);
    QVERIFY(first != initial);

    m_store->beginAddingCommand({m_a.id, m_b.id});
    // Adding has no command to edit, so the one from the session before must be gone.
    QVERIFY(!m_store->editingCommand());
    QCOMPARE(m_store->editingParentPath(), (QList<QUuid>{m_a.id, m_b.id}));
    // Two calls to beginEditing() and one to beginAddingCommand() make three sessions.
    QCOMPARE(sessionChanged.count(), 3);
}

void TestCommandStoreNavigation::clearErrors() {
    m_store->setLastError(TerminalRunnerError::emptyCommand());
    m_store->setStorageErrorMessage(QStringLiteral("storage"));
    m_store->setExternalErrorMessage(QStringLiteral("external"));
    m_store->setShowWelcomeNotice(true);
    m_store->clearErrors();
    QVERIFY(!m_store->lastError());
    QVERIFY(!m_store->storageErrorMessage());
    QVERIFY(!m_store->externalErrorMessage());
    // The welcome notice is not an error and outlives the clearing.
    QVERIFY(m_store->showWelcomeNotice());
}

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCommandStoreNavigation)
#include "tst_commandstore_navigation.moc"
