/*
 * Runs a CommandStore that saves to a file through lookups, edits, moves and navigation, and
 * compares the outcome with a tree kept in memory. Nearly all calls take a path, the ids from the
 * top level down to the parent whose children are meant, and an empty path means the top level.
 * The edits return whether that path could be followed, not whether something changed, so the
 * tests look at the returned flag, the tree, the commandsChanged signal and the saved file
 * separately. init() must have opened the store before a test body runs, and cleanup() closes it
 * again.
 */
#include "StoreFixture.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using namespace StoreFixture;

namespace {

// A five-level tree under "A" and two plain commands beside it:
//   A ( ~/proj ) > A1 (blank dir) > A1a > A1a1 > Deep ; A2 ; B ; C
struct Tree {
    // Members are initialised in the order they are declared, and each folder copies its children,
    // so a child has to stand above its parent. Moving deep below a1a1 would copy an item that
    // does not exist yet.
    CommandItem deep = item("Deep");
    CommandItem a1a1 = item("A1a1", {}, {deep});
    CommandItem a1a = item("A1a", {}, {a1a1});
    CommandItem a1 = item("A1", {}, {a1a, item("A1b"), item("A1c")});
    CommandItem a2 = item("A2");
    // Left without children here, because a1 still lacks its blank directory until the constructor
    // body runs.
    CommandItem a;
    CommandItem b = item("B");
    CommandItem c = item("C");

    // Subcommands are held by value, so a1 needs its directory before it is copied into a. Set
    // afterwards, it would change only the member a1 and not the A1 inside the tree.
    Tree() {
        a1.workingDirectory = QStringLiteral("   ");
        a = item("A", {}, {a1, a2});
        a.workingDirectory = QStringLiteral(" ~/proj ");
    }
    QList<CommandItem> all() const { return {a, b, c}; }
    // Ends at Deep's parent and leaves out Deep itself. As a parent path it therefore names the
    // list that holds Deep, and a test that wants Deep appends its id.
    QList<QUuid> toDeep() const { return {a.id, a1.id, a1a.id, a1a1.id}; }
};

} // namespace

class TestCommandStoreTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void lookups();
    void inheritedWorkingDirectory();
    void findAndFlatten();
    void resolveByNames_data();
    void resolveByNames();
    void canAddCommand_data();
    void canAddCommand();
    void canMove();
    void edits_data();
    void edits();
    void unresolvablePathsChangeNothing_data();
    void unresolvablePathsChangeNothing();
    void moveWithoutChangeStillSaves();
    void deleteRemovesEveryDuplicateAndItsSubtree();
    void deleteTrimsNavigation();
    void mutateChildrenFollowsThePath();

private:
    // Owns the store. m_store merely points into it and is valid from init() to cleanup().
    std::unique_ptr<StoreOnFile> m_fixture;
    CommandStore *m_store = nullptr;
    // The tree as it was handed over. Edits reach only the store's own copy, so this one stays the
    // expected value wherever nothing may change.
    Tree m_tree;
    QString file() const { return m_fixture->file(); }
};

// Qt Test calls this before every test function and again for each data row, so no row sees the
// edits of the one before. A failed check in here keeps the test body from running.
void TestCommandStoreTree::init() {
    m_fixture = std::make_unique<StoreOnFile>();
    m_tree = Tree();
    QVERIFY(m_fixture->open(m_tree.all()));
    m_store = m_fixture->store.get();
    QCOMPARE(m_store->commands(), m_tree.all());
}

void TestCommandStoreTree::cleanup() {
    // Cleared before the owner is reset, so that the pointer never outlives the store.
    m_store = nullptr;
    m_fixture.reset();
}

void TestCommandStoreTree::lookups() {
    // An empty path names no item, while for items() the same path names the top-level list.
    QVERIFY(!m_store->item({}));
    QCOMPARE(m_store->items({}), m_tree.all());
    QCOMPARE(m_store->items({m_tree.a.id}), m_tree.a.subcommands);
    // A command without children and an unknown id both give an empty list. Only item(), which
    // returns an optional, can tell the two apart.
    QCOMPARE(m_store->items({m_tree.b.id}), QList<CommandItem>{});
    QCOMPARE(m_store->items({QUuid::createUuid()}), QList<CommandItem>{});
    QCOMPARE(m_store->item(m_tree.toDeep() + QList<QUuid>{m_tree.deep.id}),
             std::optional<CommandItem>(m_tree.deep));
    // Deep lies under A, but three levels further down. A path may not skip levels, so this finds
    // nothing.
    QVERIFY(!m_store->item({m_tree.a.id, m_tree.deep.id}));

    // The resolvable prefix only: X is no child of A, so C is never looked for.
    QCOMPARE(names(m_store->itemsAlong({m_tree.a.id, m_tree.b.id, m_tree.c.id})), QStringList{"A"});
    QCOMPARE(names(m_store->itemsAlong(m_tree.toDeep())), (QStringList{"A", "A1", "A1a", "A1a1"}));
    QVERIFY(m_store->itemsAlong({QUuid::createUuid()}).isEmpty());
}

void TestCommandStoreTree::inheritedWorkingDirectory() {
    // A1's directory is only blanks, so the top ancestor's, trimmed, is inherited.
    QCOMPARE(m_store->inheritedWorkingDirectory({m_tree.a.id, m_tree.a1.id}),
             std::optional<QString>("~/proj"));
    QCOMPARE(m_store->inheritedWorkingDirectory(m_tree.toDeep()), std::optional<QString>("~/proj"));
    QVERIFY(!m_store->inheritedWorkingDirectory({}));
    QVERIFY(!m_store->inheritedWorkingDirectory({m_tree.b.id}));

    // Edits a copy and leaves m_tree as it was. The path given to updateCommand() ends at the
    // parent A1, and the item to replace is found there by its id.
    CommandItem a1a = m_tree.a1a;
    a1a.workingDirectory = QStringLiteral("/deeper\n");
    QVERIFY(m_store->updateCommand(a1a, {m_tree.a.id, m_tree.a1.id}));
    // The nearest ancestor with a directory that is not blank wins, so A1a now hides the one of A.
    // The line break at the end is trimmed as blanks are.
    QCOMPARE(m_store->inheritedWorkingDirectory(m_tree.toDeep()), std::optional<QString>("/deeper"));
}

void TestCommandStoreTree::findAndFlatten() {
    const auto found = CommandStore::findItem(m_tree.deep.id, m_store->commands(), {});
    QVERIFY(found);
    QCOMPARE(found->item, m_tree.deep);
    QCOMPARE(found->parentPath, m_tree.toDeep());
    // Looking up by id in the store gives the same item and parent path as the static search
    // started with an empty base.
    QCOMPARE(m_store->resolveCommand(m_tree.deep.id), found);
    QVERIFY(!m_store->resolveCommand(QUuid::createUuid()));

    const QUuid outer = QUuid::createUuid();
    // The search can't know where the given list hangs in a larger tree, so the caller passes the
    // path above it. Here {outer} and the match under A give {outer, A}.
    const auto withBase = CommandStore::findItem(m_tree.a2.id, {m_tree.a}, {outer});
    QVERIFY(withBase);
    QCOMPARE(withBase->parentPath, (QList<QUuid>{outer, m_tree.a.id}));

    // The last argument collects the result depth first, each parent ahead of its children. A, A1,
    // A1a and A1a1 take indexes 0 to 3, which puts Deep at 4.
    QList<FlattenedCommand> flat;
    CommandStore::flattenCommands(m_store->commands(), {}, {}, flat);
    QStringList paths;
    for (const FlattenedCommand &entry : flat)
        paths.append(entry.namePath.join('/'));
    QCOMPARE(paths, (QStringList{"A", "A/A1", "A/A1/A1a", "A/A1/A1a/A1a1", "A/A1/A1a/A1a1/Deep", "A/A1/A1b",
                                 "A/A1/A1c", "A/A2", "B", "C"}));
    QCOMPARE(flat.at(4).parentPath, m_tree.toDeep());
    QCOMPARE(flat.at(4).item, m_tree.deep);
    QVERIFY(flat.at(0).parentPath.isEmpty());
}

void TestCommandStoreTree::resolveByNames_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("selector");
    QTest::addColumn<QString>("expected");
    // Trees are "folder/child" pairs at the top level, in order. The expected result is the first folder,
    // its child, or nothing.
    QTest::newRow("case and diacritics ignored")
        << QStringList{"Déploy/PROD"} << QStringList{"deploy", "prod"} << "child";
    QTest::newRow("composed and decomposed accents")
        << QStringList{QStringLiteral("Cafe") + QChar(0x301) + QStringLiteral("/x")} << QStringList{"CAFÉ"}
        << "folder";
    QTest::newRow("top level only") << QStringList{"Build/x"} << QStringList{"BUILD"} << "folder";
    QTest::newRow("no backtracking to a later namesake")
        << QStringList{"Deploy/staging", "Deploy/prod"} << QStringList{"deploy", "prod"} << "";
    // Both folders have the same names throughout, so only the ids can show which one was taken.
    QTest::newRow("first namesake taken")
        << QStringList{"Deploy/prod", "Deploy/prod"} << QStringList{"deploy", "prod"} << "child";
    QTest::newRow("empty selector") << QStringList{"Deploy/prod"} << QStringList{} << "";
    QTest::newRow("missing child") << QStringList{"Deploy/prod"} << QStringList{"deploy", "test"} << "";
    QTest::newRow("whole names only") << QStringList{"Deploy/prod"} << QStringList{"dep"} << "";
}

void TestCommandStoreTree::resolveByNames() {
    QFETCH(QStringList, tree);
    QFETCH(QStringList, selector);
    QFETCH(QString, expected);
    QList<CommandItem> top;
    for (const QString &pair : tree) {
        // Each tree entry must hold a slash, or there is no second part to read.
        const QStringList parts = pair.split('/');
        top.append(item(parts.at(0), {}, {item(parts.at(1))}));
    }
    m_store->setCommands(top);

    const auto found = m_store->resolveCommand(selector);
    if (expected.isEmpty()) {
        QVERIFY(!found);
    } else if (expected == "folder") {
        QVERIFY(found);
        QCOMPARE(found->item, top.first());
        QVERIFY(found->parentPath.isEmpty());
    } else {
        QVERIFY(found);
        QCOMPARE(found->item, top.first().subcommands.first());
        // The parent's id proves that the child comes from the first folder, even when a later one
        // looks the same.
        QCOMPARE(found->parentPath, QList<QUuid>{top.first().id});
    }
}

void TestCommandStoreTree::canAddCommand_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("expected");
    // The number of ids is the depth of the parent. Four ids still allow a child on level five,
    // where Deep sits, while five ids would begin a sixth level and are refused.
    for (int depth = 0; depth <= 6; ++depth)
        QTest::addRow("%d ids", depth) << depth << (depth < 5);
}

void TestCommandStoreTree::canAddCommand() {
    QFETCH(int, depth);
    QFETCH(bool, expected);
    QList<QUuid> path;
    // These ids belong to no tree: the limit depends on the length of the path alone.
    for (int i = 0; i < depth; ++i)
        path.append(QUuid::createUuid());
    QCOMPARE(CommandStore::canAddCommand(path), expected);
}

void TestCommandStoreTree::canMove() {
    QVERIFY(!m_store->canMoveUp(m_tree.a.id, {}));
    QVERIFY(m_store->canMoveDown(m_tree.a.id, {}));
    QVERIFY(m_store->canMoveUp(m_tree.c.id, {}));
    QVERIFY(!m_store->canMoveDown(m_tree.c.id, {}));
    QVERIFY(m_store->canMoveUp(m_tree.a2.id, {m_tree.a.id}));
    QVERIFY(!m_store->canMoveDown(m_tree.a2.id, {m_tree.a.id}));
    // A2 exists, but not at the top level. An id that is not among the children of the given path
    // can't be moved in either direction, and an unknown path gives the same answer.
    QVERIFY(!m_store->canMoveUp(m_tree.a2.id, {}));
    QVERIFY(!m_store->canMoveDown(m_tree.a.id, {QUuid::createUuid()}));
}

void TestCommandStoreTree::edits_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("deep");
    QTest::addColumn<QStringList>("expected");

    // At the top level the siblings are A, B, C; under A > A1 they are A1a, A1b, A1c.
    QTest::newRow("add, top") << "add" << false << QStringList{"A", "B", "C", "New"};
    QTest::newRow("add, deep") << "add" << true << QStringList{"A1a", "A1b", "A1c", "New"};
    QTest::newRow("update, top") << "update" << false << QStringList{"A", "B2", "C"};
    QTest::newRow("update, deep") << "update" << true << QStringList{"A1a", "A1b2", "A1c"};
    QTest::newRow("delete, top") << "delete" << false << QStringList{"A", "C"};
    QTest::newRow("delete, deep") << "delete" << true << QStringList{"A1a", "A1c"};
    QTest::newRow("up, top") << "up" << false << QStringList{"B", "A", "C"};
    QTest::newRow("up, deep") << "up" << true << QStringList{"A1b", "A1a", "A1c"};
    QTest::newRow("down, top") << "down" << false << QStringList{"A", "C", "B"};
    QTest::newRow("down, deep") << "down" << true << QStringList{"A1a", "A1c", "A1b"};
    // A dragged item ends up at the index its target had. A goes from 0 to C's index 2, giving B,
    // C, A, and further down A1c goes from 2 to 0. Dragging A1a onto A1b at index 1 swaps the two.
    QTest::newRow("drag first onto last, top") << "dragFirstOntoLast" << false << QStringList{"B", "C", "A"};
    QTest::newRow("drag last onto first, deep")
        << "dragLastOntoFirst" << true << QStringList{"A1c", "A1a", "A1b"};
    QTest::newRow("drag onto itself, top") << "dragOntoItself" << false << QStringList{"A", "B", "C"};
    QTest::newRow("drag first onto middle, deep")
        << "dragFirstOntoMiddle" << true << QStringList{"A1b", "A1a", "A1c"};
}

void TestCommandStoreTree::edits() {
    QFETCH(QString, operation);
    QFETCH(bool, deep);
    QFETCH(QStringList, expected);
    const QList<QUuid> path = deep ? QList<QUuid>{m_tree.a.id, m_tree.a1.id} : QList<QUuid>{};
    // Copied before the edit, so the ids stay at hand after the list has changed. Both levels have
    // exactly three children, which the fixed indexes below rely on.
    const QList<CommandItem> siblings = m_store->items(path);
    const CommandItem first = siblings.at(0);
    const CommandItem middle = siblings.at(1);
    const CommandItem last = siblings.at(2);
    // Attached after init() has opened the store, so it counts only the signals of the edit
    // itself.
    QSignalSpy changed(m_store, &CommandStore::commandsChanged);

    // Starts as false so that a row with a misspelt operation, which matches no branch, fails
    // below.
    bool resolved = false;
    if (operation == "add") {
        resolved = m_store->addCommand(item("New"), path);
    } else if (operation == "update") {
        CommandItem edited = middle;
        edited.name += "2";
        // An update replaces the whole item, its subtree included. Children that should survive
        // must be part of the item passed in.
        edited.subcommands = {item("Fresh child")};
        resolved = m_store->updateCommand(edited, path);
        // The id is unchanged by the update, so the old path extended by it still leads to the new
        // child.
        QCOMPARE(names(m_store->items(path + QList<QUuid>{middle.id})), QStringList{"Fresh child"});
    } else if (operation == "delete") {
        resolved = m_store->deleteCommand(middle.id, path);
    } else if (operation == "up") {
        resolved = m_store->moveCommandUp(middle.id, path);
    } else if (operation == "down") {
        resolved = m_store->moveCommandDown(middle.id, path);
    } else if (operation == "dragFirstOntoLast") {
        resolved = m_store->moveCommand(first.id, last.id, path);
    } else if (operation == "dragLastOntoFirst") {
        resolved = m_store->moveCommand(last.id, first.id, path);
    } else if (operation == "dragOntoItself") {
        resolved = m_store->moveCommand(middle.id, middle.id, path);
    } else if (operation == "dragFirstOntoMiddle") {
        resolved = m_store->moveCommand(first.id, middle.id, path);
    }

    QVERIFY(resolved);
    QCOMPARE(names(m_store->items(path)), expected);
    // Dropping an item on itself counts as resolved but announces no change. The other operations
    // signal exactly once.
    QCOMPARE(changed.count(), operation == "dragOntoItself" ? 0 : 1);
    // Saved at once: a fresh store on the file sees the same tree.
    QCOMPARE(readTree(file()), m_store->commands());
    if (deep) {
        // The rest of the tree is untouched.
        QCOMPARE(names(m_store->commands()), (QStringList{"A", "B", "C"}));
        QCOMPARE(m_store->item({m_tree.a.id, m_tree.a2.id}), std::optional<CommandItem>(m_tree.a2));
    }
}

void TestCommandStoreTree::unresolvablePathsChangeNothing_data() {
    QTest::addColumn<QString>("operation");
    for (const char *operation : {"add", "update", "delete", "up", "down", "drag"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void TestCommandStoreTree::unresolvablePathsChangeNothing() {
    QFETCH(QString, operation);
    // B exists but A2 is no child of it; the tail of a path is followed level by level.
    const QList<QUuid> path = {m_tree.b.id, m_tree.a2.id};
    // With the file gone, any save would show by bringing it back. Comparing contents could not
    // reveal that an unchanged tree was written again.
    QVERIFY(QFile::remove(file()));
    QSignalSpy changed(m_store, &CommandStore::commandsChanged);

    // Starts as true, so the call itself has to report the failure.
    bool resolved = true;
    if (operation == "add")
        resolved = m_store->addCommand(item("New"), path);
    else if (operation == "update")
        resolved = m_store->updateCommand(m_tree.a2, path);
    else if (operation == "delete")
        resolved = m_store->deleteCommand(m_tree.a2.id, path);
    else if (operation == "up")
        resolved = m_store->moveCommandUp(m_tree.a2.id, path);
    else if (operation == "down")
        resolved = m_store->moveCommandDown(m_tree.a2.id, path);
    else
        resolved = m_store->moveCommand(m_tree.a2.id, m_tree.a2.id, path);

    // The drag row drops A2 on itself, which succeeds on a valid path. It must fail here, so the
    // path is checked even for a move that would do nothing.
    QVERIFY(!resolved);
    QCOMPARE(m_store->commands(), m_tree.all());
    QCOMPARE(changed.count(), 0);
    QVERIFY2(!QFileInfo::exists(file()), "nothing is saved");
}

void TestCommandStoreTree::moveWithoutChangeStillSaves() {
    QVERIFY(QFile::remove(file()));
    // A is already first, yet its path resolves, so the call returns true and writes the unchanged
    // order.
    QVERIFY(m_store->moveCommandUp(m_tree.a.id, {}));
    QCOMPARE(readTree(file()), m_tree.all());

    QVERIFY(QFile::remove(file()));
    QVERIFY(m_store->moveCommandDown(m_tree.c.id, {}));
    QVERIFY(QFileInfo::exists(file()));

    QVERIFY(QFile::remove(file()));
    // An unknown id on a valid path is no failure either: the call returns true and saves, but the
    // item is not added.
    QVERIFY(m_store->updateCommand(item("Not in the tree"), {}));
    QCOMPARE(readTree(file()), m_tree.all());
}

void TestCommandStoreTree::deleteRemovesEveryDuplicateAndItsSubtree() {
    // A copy keeps the id of A and of everything under it, so each of those ids occurs twice once
    // both are in the store.
    CommandItem twin = m_tree.a;
    twin.name = QStringLiteral("Twin");
    m_store->setCommands({m_tree.a, m_tree.b, twin});
    QVERIFY(m_store->deleteCommand(m_tree.a.id, {}));
    // Removing just the first match would leave B and Twin.
    QCOMPARE(names(m_store->commands()), QStringList{"B"});
    QVERIFY(!CommandStore::findItem(m_tree.deep.id, m_store->commands(), {}));
}

void TestCommandStoreTree::deleteTrimsNavigation() {
    // Each call goes one level deeper, so after three calls the navigation path is A, A1, A1a. The
    // flag is what enteredViaBrowse() reports later.
    m_store->enter(m_tree.a.id, true);
    m_store->enter(m_tree.a1.id, true);
    m_store->enter(m_tree.a1a.id, true);

    // Deleting the browsed folder's parent returns to the deleted folder's parent; still browsing.
    QVERIFY(m_store->deleteCommand(m_tree.a1.id, {m_tree.a.id}));
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_tree.a.id});
    QVERIFY(m_store->enteredViaBrowse());

    // A path that no longer resolves saves nothing but still leaves the deleted folder.
    QVERIFY(QFile::remove(file()));
    // The navigation path is cut at the deleted id. A is its first entry, so nothing is left, and
    // browsing ends along with it.
    QVERIFY(!m_store->deleteCommand(m_tree.a.id, {QUuid::createUuid()}));
    QVERIFY(m_store->navigationPath().isEmpty());
    QVERIFY(!m_store->enteredViaBrowse());
    QVERIFY(!QFileInfo::exists(file()));
    QCOMPARE(names(m_store->commands()), (QStringList{"A", "B", "C"}));

    // An id outside the navigation leaves it alone.
    m_store->enter(m_tree.a.id, true);
    QVERIFY(m_store->deleteCommand(m_tree.b.id, {}));
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_tree.a.id});
}

void TestCommandStoreTree::mutateChildrenFollowsThePath() {
    QList<CommandItem> tree = m_tree.all();
    // Counts the callback's runs, since the returned flag alone would not show whether it was
    // called for a path that fails.
    int calls = 0;
    const auto edit = [&](QList<CommandItem> &siblings) {
        ++calls;
        siblings.clear();
    };
    // The path ends at A1a1, so the callback receives the list holding Deep. Clearing it removes
    // Deep from the local tree and keeps A1a1, which shows that the edit works in place.
    QVERIFY(CommandStore::mutateChildren(m_tree.toDeep(), tree, edit));
    QCOMPARE(calls, 1);
    QVERIFY(CommandStore::findItem(m_tree.a1a1.id, tree, {}));
    QVERIFY(!CommandStore::findItem(m_tree.deep.id, tree, {}));

    // Deep is no child of A, so the callback is not run and the count stays at 1.
    QVERIFY(!CommandStore::mutateChildren({m_tree.a.id, m_tree.deep.id}, tree, edit));
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(TestCommandStoreTree)
#include "tst_commandstore_tree.moc"
