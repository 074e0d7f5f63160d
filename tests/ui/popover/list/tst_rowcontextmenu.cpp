/*
 * Checks the rules behind a row's context menu and behind dropping one row on another, without
 * building a widget. The menu tests pass a command and a few flags to
 * RowContextMenuEntries::entries and read back the keys, separators and enabled states. The drop
 * tests pass texts or ids to RowDrop and read back a decision or the row that is outlined next.
 * Functions ending in _data fill a table, and Qt Test runs the function of the same name once for
 * each of its rows. The class has no fields, so no test depends on what another left behind.
 */
#include "core/store/StoreFixture.h"
#include "ui/popover/list/RowContextMenuEntries.h"
#include "ui/popover/list/RowDrop.h"

#include <QtTest>

using StoreFixture::item;
using Action = RowContextMenuEntries::Action;
using Decision = RowDrop::Decision;

// Qt Test carries table columns as QVariant, so the enum has to be a known meta type before
// drop_data() adds a column of it and drop() fetches it.
Q_DECLARE_METATYPE(RowDrop::Decision::Kind)

class TestRowContextMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entries_data();
    void entries();
    void moveEntriesFollowSearchAndPosition_data();
    void moveEntriesFollowSearchAndPosition();
    void drop_data();
    void drop();
    void dropTarget();
};

// Key lists are compared whole, so both the set of entries and their order count. Running all
// sub-commands appears from two on, opening them from one on, and running the chain only inside a
// folder.
void TestRowContextMenu::entries_data() {
    QTest::addColumn<int>("subcommands");
    QTest::addColumn<bool>("insideFolder");
    QTest::addColumn<QStringList>("keys");

    const QString run = "popover.context.run", chain = "popover.context.run_chain",
                  all = "popover.context.run_all_subcommands", open = "popover.context.open_subcommands",
                  add = "popover.context.add_subcommand", up = "popover.context.move_up",
                  down = "popover.context.move_down", edit = "popover.context.edit",
                  del = "popover.context.delete";
    QTest::newRow("top level, no sub-commands") << 0 << false << QStringList{run, add, up, down, edit, del};
    QTest::newRow("top level, one sub-command")
        << 1 << false << QStringList{run, open, add, up, down, edit, del};
    QTest::newRow("top level, two sub-commands")
        << 2 << false << QStringList{run, all, open, add, up, down, edit, del};
    QTest::newRow("inside a folder") << 0 << true << QStringList{run, chain, add, up, down, edit, del};
}

void TestRowContextMenu::entries() {
    QFETCH(int, subcommands);
    QFETCH(bool, insideFolder);
    QFETCH(QStringList, keys);
    CommandItem command = item(QStringLiteral("Deploy"));
    for (int i = 0; i < subcommands; ++i)
        command.subcommands.append(item(QString::number(i)));
    // The flags are insideFolder, searchEmpty, canMoveUp and canMoveDown. The last three stay true
    // here because this test looks at which entries exist, not at whether they are enabled.
    const auto list = RowContextMenuEntries::entries(command, {insideFolder, true, true, true});

    QStringList shown;
    for (const auto &entry : list)
        shown.append(QString::fromLatin1(entry.textKey));
    QCOMPARE(shown, keys);
    // The separators stand before Move Up and before Edit; only Delete is destructive.
    QStringList separated, destructive;
    // Each flagged entry is collected, so a separator or a destructive mark on a further entry
    // fails the comparison as surely as a missing one.
    for (const auto &entry : list) {
        if (entry.separatorBefore)
            separated.append(QString::fromLatin1(entry.textKey));
        if (entry.destructive)
            destructive.append(QString::fromLatin1(entry.textKey));
    }
    QCOMPARE(separated, (QStringList{"popover.context.move_up", "popover.context.edit"}));
    QCOMPARE(destructive, QStringList{"popover.context.delete"});
}

// A move entry is enabled when the search is empty and the row can go that way. For the last row,
// true with canMoveUp true and canMoveDown false gives up enabled and down disabled.
void TestRowContextMenu::moveEntriesFollowSearchAndPosition_data() {
    QTest::addColumn<bool>("searchEmpty");
    QTest::addColumn<bool>("canMoveUp");
    QTest::addColumn<bool>("canMoveDown");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");

    QTest::newRow("middle row") << true << true << true << true << true;
    QTest::newRow("first row") << true << false << true << false << true;
    QTest::newRow("last row") << true << true << false << true << false;
    QTest::newRow("while searching") << false << true << true << false << false;
}

void TestRowContextMenu::moveEntriesFollowSearchAndPosition() {
    QFETCH(bool, searchEmpty);
    QFETCH(bool, canMoveUp);
    QFETCH(bool, canMoveDown);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    const auto list = RowContextMenuEntries::entries(item(QStringLiteral("x")),
                                                     {false, searchEmpty, canMoveUp, canMoveDown});
    for (const auto &entry : list) {
        if (entry.action == Action::moveUp)
            QCOMPARE(entry.enabled, upEnabled);
        else if (entry.action == Action::moveDown)
            QCOMPARE(entry.enabled, downEnabled);
        else
            QVERIFY(entry.enabled);
    }
}

void TestRowContextMenu::drop_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("searchEmpty");
    QTest::addColumn<Decision::Kind>("kind");

    // The same id is written out again in drop(); the two must stay equal, or the row dropped onto
    // itself would count as another row.
    const QString target = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const QString other = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    QTest::newRow("another row") << QStringList{other} << true << Decision::Kind::move;
    QTest::newRow("lower case id") << QStringList{other.toLower()} << true << Decision::Kind::move;
    QTest::newRow("only the first text counts") << QStringList{other, "junk"} << true << Decision::Kind::move;
    // A row dropped onto itself is accepted without a move, which is a different answer from a
    // refusal.
    QTest::newRow("onto itself") << QStringList{target} << true << Decision::Kind::acceptUnchanged;
    QTest::newRow("while searching") << QStringList{other} << false << Decision::Kind::refuse;
    QTest::newRow("nothing dropped") << QStringList{} << true << Decision::Kind::refuse;
    QTest::newRow("not an id") << QStringList{"rm -rf /"} << true << Decision::Kind::refuse;
    // QUuid::fromString itself reads an id in braces, so refusing this one takes a stricter check
    // than parsing.
    QTest::newRow("id in braces") << QStringList{"{" + other + "}"} << true << Decision::Kind::refuse;
    QTest::newRow("first text not an id") << QStringList{"junk", other} << true << Decision::Kind::refuse;
}

void TestRowContextMenu::drop() {
    QFETCH(QStringList, texts);
    QFETCH(bool, searchEmpty);
    QFETCH(Decision::Kind, kind);
    const QUuid target = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    QCOMPARE(RowDrop::decide(texts, target, searchEmpty).kind, kind);
}

void TestRowContextMenu::dropTarget() {
    const QUuid row = QUuid::createUuid(), other = QUuid::createUuid();
    QCOMPARE(RowDrop::dropTargetAfter(true, row, std::nullopt, true), row);
    QCOMPARE(RowDrop::dropTargetAfter(true, row, other, true), row);
    // While searching no row takes the outline; leaving clears only the row's own outline.
    QCOMPARE(RowDrop::dropTargetAfter(true, row, std::nullopt, false), std::nullopt);
    // The first argument tells whether the drag is over the row or has left it. A late leave from
    // one row must not wipe the outline another row has taken since, hence the second case keeps
    // the other id.
    QCOMPARE(RowDrop::dropTargetAfter(false, row, row, true), std::nullopt);
    QCOMPARE(RowDrop::dropTargetAfter(false, row, other, true), other);
    // The payload is the id as the storage file writes it.
    const CommandItem command = item(QStringLiteral("x"));
    QCOMPARE(RowDrop::payload(command), uuidText(command.id));
    // What a dragged row hands out must be readable by the row it lands on, so the payload goes
    // through decide() and has to give back the same id.
    QCOMPARE(RowDrop::decide({RowDrop::payload(command)}, row, true).dragged, command.id);
}

QTEST_GUILESS_MAIN(TestRowContextMenu)
#include "tst_rowcontextmenu.moc"
