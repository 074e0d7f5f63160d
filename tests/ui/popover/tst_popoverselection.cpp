/*
 * Checks the rules for which popover row is selected and which keyboard hints go with it. The
 * selection functions take an optional id and the visible rows and return a new selection or row,
 * so no popover or store is needed. The data rows speak of names: idNamed() turns a name into an
 * id before the call, and nameOf() turns the result back for the comparison. The hints are checked
 * by their keys and order, from flags and an optional selected command.
 */
#include "core/l10n/L10n.h"
#include "core/store/StoreFixture.h"
#include "ui/popover/PopoverKeyboardHints.h"
#include "ui/popover/state/PopoverSelection.h"

#include <QtTest>

using StoreFixture::item;
using Selection = PopoverSelection::Selection;

namespace {

// Rows named "A", "B", ... with ids that the data rows refer to by name.
QList<CommandItem> rows(const QStringList &names) {
    QList<CommandItem> list;
    for (const QString &name : names)
        list.append(item(name));
    return list;
}

// An empty name gives no selection. A name that is not in the list, such as "?", gives a fresh
// random id, which stands for a selection that is set but matches no row.
Selection idNamed(const QList<CommandItem> &list, const QString &name) {
    if (name.isEmpty())
        return std::nullopt;
    for (const CommandItem &entry : list)
        if (entry.name == name)
            return entry.id;
    // A row that is not visible (deleted, filtered away).
    return QUuid::createUuid();
}

// Keeps three results apart: empty text for no selection, the row's name, and "<hidden>" for an id
// without a row. Without the last one, a kept hidden selection would look like none.
QString nameOf(const QList<CommandItem> &list, const Selection &id) {
    if (!id)
        return {};
    for (const CommandItem &entry : list)
        if (entry.id == *id)
            return entry.name;
    return QStringLiteral("<hidden>");
}

} // namespace

class TestPopoverSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hints test compares a label with the English word "Run", so the language has to be fixed
    // before the tests start.
    void initTestCase() { L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {}); }
    void rules_data();
    void rules();
    void afterDeleting_data();
    void afterDeleting();
    void currentRow();
    void hints_data();
    void hints();
};

// "?" names a selection that is set but not among the visible rows.
void TestPopoverSelection::rules_data() {
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("selected");
    // keepOrFirst and fillIfEmpty agree while the selected row is visible or nothing is selected.
    // They part when the selection is hidden: the first moves to row A, the second leaves it as it
    // is.
    QTest::addColumn<QString>("keepOrFirst");
    QTest::addColumn<QString>("fillIfEmpty");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("middle row") << abc << "B"
                                << "B"
                                << "B"
                                << "A"
                                << "C";
    QTest::newRow("first row wraps up to the last") << abc << "A"
                                                    << "A"
                                                    << "A"
                                                    << "C"
                                                    << "B";
    QTest::newRow("last row wraps down to the first") << abc << "C"
                                                      << "C"
                                                      << "C"
                                                      << "B"
                                                      << "A";
    // Without a starting row, up enters the list at its end and down at its start. A hidden
    // selection behaves the same way in the next row.
    QTest::newRow("nothing selected") << abc << ""
                                      << "A"
                                      << "A"
                                      << "C"
                                      << "A";
    QTest::newRow("hidden selection") << abc << "?"
                                      << "A"
                                      << "<hidden>"
                                      << "C"
                                      << "A";
    QTest::newRow("one row") << QStringList{"A"} << "A"
                             << "A"
                             << "A"
                             << "A"
                             << "A";
    QTest::newRow("empty list") << QStringList{} << ""
                                << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("empty list keeps a hidden selection only when filling") << QStringList{} << "?"
                                                                           << ""
                                                                           << "<hidden>"
                                                                           << ""
                                                                           << "";
}

void TestPopoverSelection::rules() {
    QFETCH(QStringList, visible);
    QFETCH(QString, selected);
    QFETCH(QString, keepOrFirst);
    QFETCH(QString, fillIfEmpty);
    QFETCH(QString, up);
    QFETCH(QString, down);
    const QList<CommandItem> list = rows(visible);
    const Selection current = idNamed(list, selected);

    QCOMPARE(nameOf(list, PopoverSelection::keepOrFirst(current, list)), keepOrFirst);
    QCOMPARE(nameOf(list, PopoverSelection::fillIfEmpty(current, list)), fillIfEmpty);
    QCOMPARE(nameOf(list, PopoverSelection::movedUp(current, list)), up);
    QCOMPARE(nameOf(list, PopoverSelection::movedDown(current, list)), down);
}

void TestPopoverSelection::afterDeleting_data() {
    QTest::addColumn<QStringList>("visible");
    // The index of the row being deleted, in a list that still contains it. With five rows,
    // position 2 is C and the result is D at index 3; position 4 is the last, so the selection
    // steps back to D. Indexes outside 0 to 4 give no selection.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");

    const QStringList five{"A", "B", "C", "D", "E"};
    QTest::newRow("third of five takes the former fourth") << five << 2 << "D";
    QTest::newRow("last takes the one before") << five << 4 << "D";
    QTest::newRow("first takes the second") << five << 0 << "B";
    QTest::newRow("only row leaves nothing") << QStringList{"A"} << 0 << "";
    QTest::newRow("not among the visible rows") << five << -1 << "";
    QTest::newRow("past the end") << five << 5 << "";
}

void TestPopoverSelection::afterDeleting() {
    QFETCH(QStringList, visible);
    QFETCH(int, position);
    QFETCH(QString, expected);
    const QList<CommandItem> list = rows(visible);
    QCOMPARE(nameOf(list, PopoverSelection::afterDeleting(position, list)), expected);
}

// A hidden id and no id both fall back to the first row. An empty list has no row to fall back to,
// so the result is empty even for a set id.
void TestPopoverSelection::currentRow() {
    const QList<CommandItem> list = rows({"A", "B"});
    QCOMPARE(PopoverSelection::currentRow(list.at(1).id, list)->name, QStringLiteral("B"));
    QCOMPARE(PopoverSelection::currentRow(QUuid::createUuid(), list)->name, QStringLiteral("A"));
    QCOMPARE(PopoverSelection::currentRow(std::nullopt, list)->name, QStringLiteral("A"));
    QVERIFY(!PopoverSelection::currentRow(list.at(0).id, {}));
}

void TestPopoverSelection::hints_data() {
    QTest::addColumn<bool>("questionOpen");
    QTest::addColumn<bool>("selectionVisible");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("insideFolder");
    QTest::addColumn<bool>("searchEmpty");
    QTest::addColumn<QStringList>("keys");

    const QString chain = PopoverKeyboardHints::runChainKey();
    const QString open = PopoverKeyboardHints::openSubcommandsKey();
    const QString run = PopoverKeyboardHints::runKey();
    QTest::newRow("top-level command") << false << true << false << false << true << QStringList{run};
    QTest::newRow("top-level folder") << false << true << true << false << true << QStringList{open, run};
    // Searching takes the key for opening sub-commands away, although the selected row is a
    // folder.
    QTest::newRow("folder while searching") << false << true << true << false << false << QStringList{run};
    QTest::newRow("inside a folder") << false << true << false << true << true << QStringList{chain, run};
    // Inside a folder the chain key is offered and the open key is not, even for a row with
    // sub-commands. The search text does not remove the chain key.
    QTest::newRow("folder inside a folder")
        << false << true << true << true << false << QStringList{chain, run};
    QTest::newRow("question open") << true << true << true << false << true << QStringList{};
    QTest::newRow("no visible selection") << false << false << false << false << true << QStringList{};
}

void TestPopoverSelection::hints() {
    QFETCH(bool, folder);
    QFETCH(bool, questionOpen);
    QFETCH(bool, selectionVisible);
    QFETCH(bool, insideFolder);
    QFETCH(bool, searchEmpty);
    QFETCH(QStringList, keys);
    // What makes the command a folder is its one sub-command.
    const CommandItem selected =
        folder ? item(QStringLiteral("F"), {}, {item(QStringLiteral("c"))}) : item(QStringLiteral("C"));
    const QList<PopoverKeyboardHints::Hint> list = PopoverKeyboardHints::hints(
        questionOpen, selectionVisible ? std::optional(selected) : std::nullopt, insideFolder, searchEmpty);
    QStringList shown;
    for (const PopoverKeyboardHints::Hint &hint : list)
        shown.append(hint.key);
    QCOMPARE(shown, keys);
    // Run closes the list whenever there are hints.
    if (!list.isEmpty())
        QCOMPARE(list.last().label, QStringLiteral("Run"));
}

QTEST_GUILESS_MAIN(TestPopoverSelection)
#include "tst_popoverselection.moc"
