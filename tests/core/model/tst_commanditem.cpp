/*
 * Checks how CommandItem trees are read from JSON, written back, copied, compared and hashed,
 * along with the raw strings of the enumerations they use. The helpers build matching pairs, a
 * JSON object and the item expected from it, so a test can compare whole items instead of single
 * fields. Writing goes through StorageFormat::encode and is then parsed by Qt, which tests the
 * stored text itself. Reading returns either a value or an error text, and one unreadable cell
 * anywhere in a tree fails the whole array. Some expected values depend on which terminals are
 * found in the home folder, so they are worked out while the test runs.
 */
#include "core/model/CommandItem.h"
#include "core/model/TerminalCatalogue.h"
#include "core/storage/StorageFormat.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include <functional>

using TestSupport::ScopedEnv;

namespace {

// Written in upper case because that is how ids are stored; the writing test compares against this
// exact spelling.
const QString fixedId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

// The fields that are always present, with an id fixed so that expected items can be compared whole.
QJsonObject minimalObject() {
    return QJsonObject{{"id", fixedId}, {"name", "Build"}, {"command", "make"}};
}

// The item that minimalObject must be read as. The terminal is asked for at run time, since the
// default depends on what is installed.
CommandItem minimalItem() {
    CommandItem item;
    item.id = QUuid::fromString(fixedId);
    item.name = QStringLiteral("Build");
    item.command = QStringLiteral("make");
    item.targetTerminal = TargetTerminals::preferredDefault();
    return item;
}

// Sets no id, so the item keeps the one it was constructed with. That id has to be readable, or
// the round trips below would fail.
CommandItem leaf(const QString &name) {
    CommandItem item;
    item.name = name;
    item.command = QStringLiteral("echo ") + name;
    return item;
}

// Five items on three levels: root holds child and child 2, and child holds grandchild and
// grandchild 2. The tree is built from the bottom up because the lists hold copies; a change made
// to child after it was added would not reach root.
CommandItem threeLevelTree() {
    CommandItem grandchild = leaf(QStringLiteral("grandchild"));
    grandchild.iconName = QStringLiteral("hammer");
    CommandItem child = leaf(QStringLiteral("child"));
    child.subcommands = {grandchild, leaf(QStringLiteral("grandchild 2"))};
    CommandItem root = leaf(QStringLiteral("root"));
    root.subcommands = {child, leaf(QStringLiteral("child 2"))};
    return root;
}

// Every optional field of the root has a value and both flags are true, so clearing or resetting
// one of them is a visible change for the equality test.
CommandItem fullItem() {
    CommandItem item = threeLevelTree();
    item.workingDirectory = QStringLiteral("~/src/app");
    item.targetTerminal = TargetTerminal::wezterm;
    item.executionMode = ExecutionMode::activeWindow;
    item.keepCurrentDirectory = true;
    item.requiresConfirmation = true;
    item.iconName = QStringLiteral("play.fill");
    item.colorTag = CommandColorTag::teal;
    item.tmuxTarget = QStringLiteral("work:1.2");
    return item;
}

// Items as the storage file writes them, read back as Qt's JSON values.
QJsonArray written(const QList<CommandItem> &items) {
    // Parsed by Qt and not by commandItemsFromJson, so a mistake made alike in writing and reading
    // cannot hide itself.
    return QJsonDocument::fromJson(StorageFormat::encode(items)).array();
}

QJsonObject written(const CommandItem &item) {
    return written(QList<CommandItem>{item}).at(0).toObject();
}

// Lists a parent before its children and goes down each branch in turn, so fullItem gives five
// ids.
void collectIds(const CommandItem &item, QList<QUuid> &ids) {
    ids.append(item.id);
    for (const CommandItem &child : item.subcommands)
        collectIds(child, ids);
}

} // namespace

using Mutation = std::function<void(CommandItem &)>;
// Needed so that a function can be stored as a column value in a test table.
Q_DECLARE_METATYPE(Mutation)

class TestCommandItem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enumerationsRoundTripTheirRawValues();
    void rawValuesMatchExactly();

    void readsOneItem_data();
    void readsOneItem();
    void rejectsUnreadableCell_data();
    void rejectsUnreadableCell();
    void unreadableCellDeepInTreeFailsWholeArray();
    void failureNamesThePathOfTheCell();
    void missingTerminalIsWorkedOutForEachItem();

    void executionModeReading_data();
    void executionModeReading();

    void writesOnlyPresentOptionalKeys();
    void writesAllKeysOfFullItem();
    void roundTripsThroughJsonText();

    void trimmedViews_data();
    void trimmedViews();

    void duplicatedGivesFreshIdsEverywhere();

    void equalityAndHashCoverEveryField_data();
    void equalityAndHashCoverEveryField();

    void sampleCommandsFollowTheExampleTree();
};

void TestCommandItem::enumerationsRoundTripTheirRawValues() {
    // Takes each case to its raw string and back, then compares the list of strings, which fixes
    // both spelling and order. A failing QCOMPARE leaves just this lambda, so the enumerations
    // after it are still checked.
    const auto check = [](const auto &cases, auto fromRaw, const QStringList &expected) {
        QStringList raws;
        for (const auto value : cases) {
            raws.append(rawValue(value));
            QCOMPARE(fromRaw(rawValue(value)), std::optional(value));
        }
        QCOMPARE(raws, expected);
    };
    // These strings end up in stored files, so renaming one would make existing data fall back to
    // a default.
    check(TargetTerminals::allCases(), targetTerminalFromRaw,
          {"terminalApp", "iTerm2", "ghostty", "kitty", "wezterm", "tmux", "background"});
    check(ExecutionModes::allCases(), executionModeFromRaw, {"newTab", "newWindow", "activeWindow"});
    check(EmptyDirectoryBehaviors::allCases(), emptyDirectoryBehaviorFromRaw, {"home", "root"});
    check(UIScales::allCases(), uiScaleFromRaw, {"standard", "comfortable", "large"});
    check(CommandColorTags::allCases(), commandColorTagFromRaw,
          {"blue", "green", "orange", "red", "purple", "teal", "pink", "gray"});
}

void TestCommandItem::rawValuesMatchExactly() {
    // Matching neither ignores case nor trims blanks: "iterm2" is not "iTerm2", and " tmux" is not
    // "tmux".
    QCOMPARE(targetTerminalFromRaw("iterm2"), std::nullopt);
    QCOMPARE(targetTerminalFromRaw(" tmux"), std::nullopt);
    // The legacy name is no raw value. It is translated by executionModeFromJson, so the
    // enumeration itself does not need to know it.
    QCOMPARE(executionModeFromRaw("newWindowOrTab"), std::nullopt);
    QCOMPARE(uiScaleFromRaw("Large"), std::nullopt);
    QCOMPARE(commandColorTagFromRaw(""), std::nullopt);
    QCOMPARE(emptyDirectoryBehaviorFromRaw("/"), std::nullopt);
}

void TestCommandItem::readsOneItem_data() {
    // The keys in this column are laid over minimalObject, so a row names only what it adds or
    // replaces.
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<CommandItem>("expected");

    QTest::newRow("only id, name and command take the defaults") << QJsonObject{} << minimalItem();

    CommandItem lowerCaseId = minimalItem();
    // The expected item is the unchanged minimal one: ids are compared as UUIDs, so the case of
    // their letters does not matter.
    QTest::newRow("id in lower case") << QJsonObject{{"id", fixedId.toLower()}} << lowerCaseId;

    CommandItem full = minimalItem();
    // The blanks have to survive reading. Trimming is left to trimmedWorkingDirectory, so the
    // stored text stays as the user typed it.
    full.workingDirectory = QStringLiteral("  ~/src ");
    full.targetTerminal = TargetTerminal::kitty;
    full.executionMode = ExecutionMode::newWindow;
    full.keepCurrentDirectory = true;
    full.requiresConfirmation = true;
    full.iconName = QStringLiteral("");
    full.colorTag = CommandColorTag::pink;
    full.tmuxTarget = QStringLiteral("dev:2");
    QTest::newRow("every field given") << QJsonObject{{"workingDirectory", "  ~/src "},
                                                      {"targetTerminal", "kitty"},
                                                      {"executionMode", "newWindow"},
                                                      {"keepCurrentDirectory", true},
                                                      {"subcommands", QJsonArray{}},
                                                      {"requiresConfirmation", true},
                                                      {"iconName", ""},
                                                      {"colorTag", "pink"},
                                                      {"tmuxTarget", "dev:2"}}
                                       << full;

    // Null is accepted for each optional key and gives the same item as leaving the key out. For
    // id and name it is an error, as the rejection table shows.
    QTest::newRow("null counts as absent")
        << QJsonObject{{"workingDirectory", QJsonValue::Null}, {"targetTerminal", QJsonValue::Null},
                       {"executionMode", QJsonValue::Null},    {"keepCurrentDirectory", QJsonValue::Null},
                       {"subcommands", QJsonValue::Null},      {"requiresConfirmation", QJsonValue::Null},
                       {"iconName", QJsonValue::Null},         {"colorTag", QJsonValue::Null},
                       {"tmuxTarget", QJsonValue::Null}}
        << minimalItem();

    // A terminal that is not known, or not even a string, must not cost the user the whole item;
    // it is replaced by the preferred default.
    QTest::newRow("unknown terminal keeps the item with the default")
        << QJsonObject{{"targetTerminal", "Terminal"}} << minimalItem();
    QTest::newRow("numeric terminal keeps the item with the default")
        << QJsonObject{{"targetTerminal", 3}} << minimalItem();

    CommandItem newTab = minimalItem();
    // newTab is what a new item has anyway; it is set here to state the expectation. These three
    // rows cannot tell the legacy mapping from the fallback, since both give newTab. The
    // executionModeReading test separates them.
    newTab.executionMode = ExecutionMode::newTab;
    QTest::newRow("legacy newWindowOrTab") << QJsonObject{{"executionMode", "newWindowOrTab"}} << newTab;
    QTest::newRow("unknown mode") << QJsonObject{{"executionMode", "split"}} << newTab;
    QTest::newRow("numeric mode") << QJsonObject{{"executionMode", 1}} << newTab;

    // A colour that cannot be read is dropped, leaving the item without one; there is no default
    // colour to fall back on.
    QTest::newRow("unknown colour") << QJsonObject{{"colorTag", "magenta"}} << minimalItem();
    QTest::newRow("numeric colour") << QJsonObject{{"colorTag", 2}} << minimalItem();
    // Extra keys do no harm, so a file with additional fields can still be read.
    QTest::newRow("unknown keys are ignored")
        << QJsonObject{{"shortcut", "cmd+1"}, {"version", 2}} << minimalItem();

    CommandItem withChild = minimalItem();
    CommandItem child = minimalItem();
    // The child needs its own id and name, or a reader that returned the parent's values for it
    // would go unnoticed.
    child.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    child.name = QStringLiteral("Child");
    withChild.subcommands = {child};
    QJsonObject childObject = minimalObject();
    childObject.insert("id", "00000000-0000-0000-0000-000000000001");
    childObject.insert("name", "Child");
    QTest::newRow("children") << QJsonObject{{"subcommands", QJsonArray{childObject}}} << withChild;
}

void TestCommandItem::readsOneItem() {
    QFETCH(QJsonObject, extra);
    QFETCH(CommandItem, expected);
    QJsonObject object = minimalObject();
    // insert replaces a key that is already there, so a row can override id as well as add new
    // keys.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());

    const auto item = CommandItem::fromJson(object);
    // error() must not be called on a result that holds a value, so the message is chosen by the
    // same condition as the check.
    QVERIFY2(item.has_value(), item ? "" : qPrintable(item.error()));
    QCOMPARE(*item, expected);
}

void TestCommandItem::rejectsUnreadableCell_data() {
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("not an object") << QByteArray(R"("Build")");
    QTest::newRow("id missing") << QByteArray(R"({"name": "a", "command": "b"})");
    QTest::newRow("id null") << QByteArray(R"({"id": null, "name": "a", "command": "b"})");
    QTest::newRow("id not a uuid") << QByteArray(R"({"id": "build", "name": "a", "command": "b"})");
    // QUuid::fromString would accept the braces, so the reader has to refuse them itself.
    QTest::newRow("id in braces") << QByteArray(
        R"({"id": "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "name": "a", "command": "b"})");
    QTest::newRow("id a number") << QByteArray(R"({"id": 7, "name": "a", "command": "b"})");
    QTest::newRow("name missing") << QByteArray(
        R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "command": "b"})");
    QTest::newRow("name null") << QByteArray(
        R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": null, "command": "b"})");
    QTest::newRow("command a number")
        << QByteArray(R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "a", "command": 1})");

    // The object is left open after a comma, and each row adds one more member and the closing
    // brace. The required fields are fine here, so the added member is the cause of the failure.
    const QByteArray head = R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "a", "command": "b", )";
    // A wrong type is an error for these fields, while terminal, mode and colour fall back to a
    // default. Nothing is converted: neither the text "true" nor the number 0 passes for a
    // Boolean.
    QTest::newRow("working directory a number") << head + R"("workingDirectory": 1})";
    QTest::newRow("keepCurrentDirectory a string") << head + R"("keepCurrentDirectory": "true"})";
    QTest::newRow("requiresConfirmation a number") << head + R"("requiresConfirmation": 0})";
    QTest::newRow("subcommands an object") << head + R"("subcommands": {}})";
    // The parent is complete, so this fails only because the failure of a child is passed up.
    QTest::newRow("child without command")
        << head + R"("subcommands": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "c"}]})";
    QTest::newRow("iconName a Boolean") << head + R"("iconName": false})";
    QTest::newRow("tmuxTarget an array") << head + R"("tmuxTarget": []})";
}

void TestCommandItem::rejectsUnreadableCell() {
    QFETCH(QByteArray, json);
    // Wrapped in an array because QJsonDocument does not take a bare value such as "Build" as a
    // whole document.
    const QJsonValue value = QJsonDocument::fromJson("[" + json + "]").array().at(0);
    QVERIFY(!CommandItem::fromJson(value).has_value());
    // A readable item comes first, so this shows that the array is all or nothing: it is not cut
    // down to the items that could be read.
    QVERIFY(!commandItemsFromJson(QJsonArray{minimalObject(), value}).has_value());
}

void TestCommandItem::unreadableCellDeepInTreeFailsWholeArray() {
    QJsonArray tree = written({threeLevelTree(), leaf("sibling")});
    // Confirms that the untouched tree can be read, so the failure at the end is due to the one
    // missing name.
    QVERIFY(commandItemsFromJson(tree).has_value());

    // Qt's JSON accessors return copies. Each level is therefore taken out, changed and put back
    // from the inside outwards; leaving out one replace or insert would leave the tree as it was.
    QJsonObject root = tree.at(0).toObject();
    QJsonArray children = root.value("subcommands").toArray();
    QJsonObject child = children.at(0).toObject();
    QJsonArray grandchildren = child.value("subcommands").toArray();
    // Index 1 is grandchild 2, the last item on the deepest level, so the reader has to get
    // through its sibling first.
    QJsonObject grandchild = grandchildren.at(1).toObject();
    grandchild.remove("name");
    grandchildren.replace(1, grandchild);
    child.insert("subcommands", grandchildren);
    children.replace(0, child);
    root.insert("subcommands", children);
    tree.replace(0, root);

    QVERIFY(!commandItemsFromJson(tree).has_value());
}

void TestCommandItem::failureNamesThePathOfTheCell() {
    QJsonObject child = minimalObject();
    child.insert("keepCurrentDirectory", "yes");
    QJsonObject parent = minimalObject();
    // The broken child is second, after a readable one, so the index in the path has to be the
    // real position and not just zero.
    parent.insert("subcommands", QJsonArray{minimalObject(), child});

    const auto items = commandItemsFromJson(QJsonArray{parent});
    QVERIFY(!items.has_value());
    // The path goes from the outside in: array index, key, index, key, then a colon and the
    // reason. Only the start is compared, which leaves the wording of the reason free.
    QVERIFY2(items.error().startsWith("[0].subcommands[1].keepCurrentDirectory: "),
             qPrintable(items.error()));
}

void TestCommandItem::missingTerminalIsWorkedOutForEachItem() {
    const QString applications = QDir::homePath() + "/Applications";
    // This also succeeds when the folder does not exist, so it simply sets the starting state: no
    // terminal found in the home folder.
    QVERIFY(QDir(applications).removeRecursively());
    QCOMPARE(CommandItem::fromJson(minimalObject())->targetTerminal, TargetTerminal::terminalApp);

    // An empty folder of this name is enough for the terminal to count as installed.
    QVERIFY(QDir().mkpath(applications + "/iTerm.app"));
    QJsonObject invalidTerminal = minimalObject();
    invalidTerminal.insert("targetTerminal", "hyper");
    // One item lacks the terminal and the other has an unknown one. Both must get iTerm2, which
    // shows that the default follows the folder as it is now.
    const auto items = commandItemsFromJson(QJsonArray{minimalObject(), invalidTerminal});
    QVERIFY(items.has_value());
    QCOMPARE(items->at(0).targetTerminal, TargetTerminal::iTerm2);
    QCOMPARE(items->at(1).targetTerminal, TargetTerminal::iTerm2);

    // Puts the starting state back for the tests that follow. The default must then change back as
    // well, so it cannot have been remembered from an earlier read.
    QVERIFY(QDir(applications).removeRecursively());
    QCOMPARE(CommandItem::fromJson(minimalObject())->targetTerminal, TargetTerminal::terminalApp);
}

void TestCommandItem::executionModeReading_data() {
    QTest::addColumn<QString>("raw");
    // An empty optional stands for a reading that must fail.
    QTest::addColumn<std::optional<ExecutionMode>>("expected");
    QTest::newRow("newTab") << "newTab" << std::optional(ExecutionMode::newTab);
    QTest::newRow("newWindow") << "newWindow" << std::optional(ExecutionMode::newWindow);
    QTest::newRow("activeWindow") << "activeWindow" << std::optional(ExecutionMode::activeWindow);
    QTest::newRow("legacy newWindowOrTab") << "newWindowOrTab" << std::optional(ExecutionMode::newTab);
    // This function is strict and reports an error; it is CommandItem::fromJson that turns such an
    // error into newTab.
    QTest::newRow("wrong case") << "NewTab" << std::optional<ExecutionMode>();
    QTest::newRow("empty") << "" << std::optional<ExecutionMode>();
}

void TestCommandItem::executionModeReading() {
    QFETCH(QString, raw);
    QFETCH(std::optional<ExecutionMode>, expected);
    const auto mode = executionModeFromJson(raw);
    if (expected) {
        QCOMPARE(mode, *expected);
    } else {
        QVERIFY(!mode.has_value());
        // The message repeats the raw text unchanged, so the offending value can be found in the
        // file.
        QCOMPARE(mode.error(), "Unsupported ExecutionMode rawValue: " + raw);
    }
}

void TestCommandItem::writesOnlyPresentOptionalKeys() {
    CommandItem item = leaf("plain");
    // Parsed from lower case on purpose: the id must still be written in upper case, as checked
    // below.
    item.id = QUuid::fromString(fixedId.toLower());
    const QJsonObject object = written(item);

    // QJsonObject returns its keys in alphabetical order, whatever order they were written in. The
    // four optional keys without a value are missing, while subcommands is written even when the
    // list is empty.
    QCOMPARE(object.keys(), QStringList({"command", "executionMode", "id", "keepCurrentDirectory", "name",
                                         "requiresConfirmation", "subcommands", "targetTerminal"}));
    QCOMPARE(object.value("id").toString(), fixedId);
    QCOMPARE(object.value("subcommands"), QJsonValue(QJsonArray{}));
    QCOMPARE(object.value("keepCurrentDirectory"), QJsonValue(false));
    QCOMPARE(object.value("requiresConfirmation"), QJsonValue(false));
    QCOMPARE(object.value("targetTerminal").toString(), "terminalApp");
    QCOMPARE(object.value("executionMode").toString(), "newTab");
}

void TestCommandItem::writesAllKeysOfFullItem() {
    CommandItem item = fullItem();
    item.subcommands.clear();
    // The optional now holds a null string, which is not the same as holding nothing: the key must
    // still be written.
    item.workingDirectory = QString();
    const QJsonObject object = written(item);

    // The eight keys of a plain item and the four optional ones: workingDirectory, iconName,
    // colorTag and tmuxTarget.
    QCOMPARE(object.size(), 12);
    QCOMPARE(object.value("workingDirectory"), QJsonValue(""));
    QCOMPARE(object.value("targetTerminal").toString(), "wezterm");
    QCOMPARE(object.value("executionMode").toString(), "activeWindow");
    QCOMPARE(object.value("keepCurrentDirectory"), QJsonValue(true));
    QCOMPARE(object.value("requiresConfirmation"), QJsonValue(true));
    QCOMPARE(object.value("iconName").toString(), "play.fill");
    QCOMPARE(object.value("colorTag").toString(), "teal");
    QCOMPARE(object.value("tmuxTarget").toString(), "work:1.2");
}

void TestCommandItem::roundTripsThroughJsonText() {
    // A nested item with all fields, one without optional fields and a sample with children, so
    // both extremes pass through the same text.
    const QList<CommandItem> items{fullItem(), leaf("plain"),
                                   CommandItem::sampleCommands(TargetTerminal::tmux).at(0)};
    const QByteArray text = StorageFormat::encode(items);
    const auto read = commandItemsFromJson(QJsonDocument::fromJson(text).array());
    QVERIFY(read.has_value());
    // Compares whole trees, including ids, so an item must not get a new id by being saved and
    // loaded.
    QCOMPARE(*read, items);

    // The legacy mode is read and never written back.
    QJsonObject legacy = minimalObject();
    legacy.insert("executionMode", "newWindowOrTab");
    QCOMPARE(written(*CommandItem::fromJson(legacy)).value("executionMode").toString(), "newTab");
}

void TestCommandItem::trimmedViews_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>("") << std::optional<QString>();
    // Text that is blank after trimming counts as absent, so a caller has to deal with one kind of
    // "not set" instead of two.
    QTest::newRow("blanks only") << std::optional<QString>("   ") << std::optional<QString>();
    QTest::newRow("line breaks and tabs only")
        << std::optional<QString>("\n\t \r\n") << std::optional<QString>();
    QTest::newRow("padded path") << std::optional<QString>("  ~/src/app \n")
                                 << std::optional<QString>("~/src/app");
    // Only the ends are trimmed; folder names with blanks inside have to stay intact.
    QTest::newRow("inner blanks kept")
        << std::optional<QString>(" My Projects ") << std::optional<QString>("My Projects");
}

void TestCommandItem::trimmedViews() {
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, expected);
    CommandItem item;
    // Both fields get the same text because both views have to follow the same rule.
    item.workingDirectory = text;
    item.tmuxTarget = text;
    QCOMPARE(item.trimmedWorkingDirectory(), expected);
    QCOMPARE(item.trimmedTmuxTarget(), expected);
}

void TestCommandItem::duplicatedGivesFreshIdsEverywhere() {
    const CommandItem source = fullItem();
    const CommandItem copy = source.duplicated();

    QList<QUuid> sourceIds;
    QList<QUuid> copyIds;
    collectIds(source, sourceIds);
    collectIds(copy, copyIds);
    QCOMPARE(copyIds.size(), sourceIds.size());
    // A set drops duplicates, so equal sizes mean that no id is used twice within the copy.
    QCOMPARE(QSet<QUuid>(copyIds.begin(), copyIds.end()).size(), copyIds.size());
    for (const QUuid &id : copyIds)
        QVERIFY(!sourceIds.contains(id));

    // With the ids put back, the copy is the source: every other field and every order survived.
    std::function<void(CommandItem &, const CommandItem &)> restoreIds = [&](CommandItem &item,
                                                                             const CommandItem &original) {
        item.id = original.id;
        // Walks both trees side by side by index, so it relies on the copy having as many children
        // at each place as the source.
        for (qsizetype i = 0; i < item.subcommands.size(); ++i)
            restoreIds(item.subcommands[i], original.subcommands.at(i));
    };
    // The copy is const, so its ids are put back in a second, changeable one.
    CommandItem restored = copy;
    restoreIds(restored, source);
    QCOMPARE(restored, source);
}

void TestCommandItem::equalityAndHashCoverEveryField_data() {
    QTest::addColumn<Mutation>("mutate");
    // Each row changes one thing in fullItem, so a failing row names the field that comparison or
    // hash leaves out.
    QTest::newRow("id") << Mutation([](CommandItem &i) { i.id = QUuid::createUuid(); });
    QTest::newRow("name") << Mutation([](CommandItem &i) { i.name += "!"; });
    QTest::newRow("command") << Mutation([](CommandItem &i) { i.command += " "; });
    QTest::newRow("workingDirectory") << Mutation([](CommandItem &i) { i.workingDirectory.reset(); });
    QTest::newRow("targetTerminal") << Mutation(
        [](CommandItem &i) { i.targetTerminal = TargetTerminal::kitty; });
    QTest::newRow("executionMode") << Mutation(
        [](CommandItem &i) { i.executionMode = ExecutionMode::newTab; });
    QTest::newRow("keepCurrentDirectory") << Mutation([](CommandItem &i) { i.keepCurrentDirectory = false; });
    // The same two children in another order make a different item, so the hash must depend on
    // their order too.
    QTest::newRow("subcommands order")
        << Mutation([](CommandItem &i) { std::swap(i.subcommands[0], i.subcommands[1]); });
    QTest::newRow("requiresConfirmation") << Mutation([](CommandItem &i) { i.requiresConfirmation = false; });
    QTest::newRow("iconName absent vs empty") << Mutation([](CommandItem &i) { i.iconName = ""; });
    QTest::newRow("colorTag") << Mutation([](CommandItem &i) { i.colorTag.reset(); });
    QTest::newRow("tmuxTarget") << Mutation([](CommandItem &i) { i.tmuxTarget = "work"; });
    // The change is two levels down, so comparing or hashing only the direct children's own fields
    // would miss it.
    QTest::newRow("grandchild iconName")
        << Mutation([](CommandItem &i) { i.subcommands[0].subcommands[0].iconName = "bolt.fill"; });
}

void TestCommandItem::equalityAndHashCoverEveryField() {
    QFETCH(Mutation, mutate);
    const CommandItem original = fullItem();
    const CommandItem same = original;
    QCOMPARE(same, original);
    // Equal items must have equal hashes under the same seed, or a QSet or QHash would not find
    // them again.
    QCOMPARE(qHash(same, 7), qHash(original, 7));

    CommandItem changed = original;
    mutate(changed);
    QVERIFY(!(changed == original));
    // Different items may share a hash by chance, but a field that qHash skips would make the two
    // hashes equal in every run, and that is what this catches.
    QVERIFY(qHash(changed, 7) != qHash(original, 7));
}

void TestCommandItem::sampleCommandsFollowTheExampleTree() {
    const QList<CommandItem> samples = CommandItem::sampleCommands(TargetTerminal::ghostty);
    QCOMPARE(samples.size(), 3);
    const CommandItem &workspace = samples.at(0);
    QCOMPARE(workspace.subcommands.size(), 2);

    struct Row {
        // Refers to an item inside samples instead of copying it, so samples has to outlive the
        // rows and must not be changed meanwhile.
        const CommandItem &item;
        QString name;
        QString command;
        TargetTerminal terminal;
        ExecutionMode mode;
        bool keep;
        QString icon;
        CommandColorTag color;
    };
    // The terminal passed in is used for all samples but System Info, which runs in the background
    // whatever the caller prefers. Both children reuse the active window and keep its directory.
    const QList<Row> rows{
        {workspace, "Dev Workspace", R"(echo "Workspace ready")", TargetTerminal::ghostty,
         ExecutionMode::newTab, false, "hammer", CommandColorTag::blue},
        {workspace.subcommands.at(0), "Start Dev Server", "npm run dev", TargetTerminal::ghostty,
         ExecutionMode::activeWindow, true, "play.fill", CommandColorTag::green},
        {workspace.subcommands.at(1), "Git Pull & Status", "git pull && git status", TargetTerminal::ghostty,
         ExecutionMode::activeWindow, true, "arrow.triangle.branch", CommandColorTag::teal},
        {samples.at(1), "Docker Logs", "docker logs -f --tail 100 {{container:api}}", TargetTerminal::ghostty,
         ExecutionMode::newTab, false, "shippingbox", CommandColorTag::purple},
        {samples.at(2), "System Info", "uname -a && cat /etc/os-release", TargetTerminal::background,
         ExecutionMode::activeWindow, false, "bolt.fill", CommandColorTag::orange},
    };
    QSet<QUuid> ids;
    for (const Row &row : rows) {
        QCOMPARE(row.item.name, row.name);
        QCOMPARE(row.item.command, row.command);
        QCOMPARE(row.item.targetTerminal, row.terminal);
        QCOMPARE(row.item.executionMode, row.mode);
        QCOMPARE(row.item.keepCurrentDirectory, row.keep);
        // The expected value is wrapped in an optional, so a missing icon fails the comparison
        // instead of being read without a value.
        QCOMPARE(row.item.iconName, std::optional(row.icon));
        QCOMPARE(row.item.colorTag, std::optional(row.color));
        QCOMPARE(row.item.workingDirectory, std::nullopt);
        QCOMPARE(row.item.tmuxTarget, std::nullopt);
        QVERIFY(!row.item.requiresConfirmation);
        ids.insert(row.item.id);
    }
    // Five rows must give five ids; fewer would mean that two samples share one.
    QCOMPARE(ids.size(), rows.size());
    QVERIFY(samples.at(1).subcommands.isEmpty());
    QVERIFY(samples.at(2).subcommands.isEmpty());

    // Each call makes a new tree.
    QVERIFY(CommandItem::sampleCommands(TargetTerminal::ghostty).at(0).id != workspace.id);
}

QTEST_GUILESS_MAIN(TestCommandItem)
#include "tst_commanditem.moc"
