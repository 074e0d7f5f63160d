/*
 * Checks that a CommandStore and the file with its tree stay in step, and that no content of the
 * file is lost when a save, a reload or a move meets something unexpected. A typical test puts
 * bytes on disk, creates a store on them, changes the file behind the store's back, makes an edit
 * that saves, and then compares the file, the copies beside it and the message for the user. The
 * store's clock and the files' modification dates are set by hand where a file name or the
 * detection of a change depends on them. Settings go through a defaults object that outlives the
 * store, so a second store on the same object shows what was really stored.
 */
#include "StoreFixture.h"

#include "core/l10n/L10n.h"
#include "core/store/RepeatedIDs.h"
#include "platform/FileUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

using namespace StoreFixture;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Gives file names without their folder. Folders are left out, so one that only occupies the name
// of a backup is not counted.
QStringList backupsIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files);
}

// Gives bare file names like backupsIn(). Tests that expect several versions look for a name or
// count them, and do not rely on a position in the list.
QStringList outsideVersionsIn(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.outside-*")}, QDir::Files, QDir::Name);
}

// Appears in file names as 20250305-140309. Month, day, minute and second have one digit each, so
// a name without leading zeros would not match. It has static lifetime, which lets the clock
// lambdas use it without a capture.
const QDateTime saveTime(QDate(2025, 3, 5), QTime(14, 3, 9));

// Puts one file in another's place, as a program's atomic save does.
bool putInPlace(const QString &from, const QString &to) {
    // rename() swaps the target in one step and keeps the inode and modification time of the
    // source. It works only within one file system, so both paths have to lie on the same one.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Another program's save: a new file put in the old one's place.
bool replaceFromOutside(const QString &file, const QByteArray &bytes) {
    // Written beside the target, so that the rename stays on one file system. Afterwards the path
    // leads to another inode, unlike after a write in place.
    const QString written = file + QStringLiteral(".new");
    return writeFile(written, bytes) && putInPlace(written, file);
}

// Sets the file's modification time back to `time`, to the nanosecond, as `cp -p` and `rsync -t` do.
bool setModificationTime(const QString &file, const timespec &time) {
    // The first entry is the access time, which UTIME_OMIT leaves as it is. The call itself still
    // moves the change time to now, and that one cannot be set back this way; the store can tell
    // an altered file by it.
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
}

// Empty when there is no file, as in the case where another program creates it later.
std::optional<timespec> modificationTime(const QString &file) {
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return std::nullopt;
    // The full nanoseconds are needed: a time restored only to the second would already differ
    // from the one the store saw.
    return status.st_mtim;
}

// Pairs compare by seconds first and then by nanoseconds, so the results can be ordered directly.
// If stat() fails, the zeroed struct gives {0, 0}, which is earlier than the time of any file
// written now.
std::pair<time_t, long> changeTime(const QString &file) {
    struct stat status {};
    (void)::stat(QFile::encodeName(file).constData(), &status);
    return {status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
}

// Waits until a file written now gets a later change time than `file` has. Where the system's file clock
// moves only every few milliseconds, a write within the same tick leaves no trace in the attributes.
bool waitForALaterChangeTime(const QString &file) {
    const QString probe = file + QStringLiteral(".probe");
    // Writes the probe again and again until the clock has moved on. With a tick of 4 ms and a
    // file changed at 100, probes at 100 go round again and the first one at 104 ends the loop.
    do {
        if (!writeFile(probe, "x"))
            return false;
    } while (changeTime(probe) <= changeTime(file));
    // The probe must not stay behind, because tests look at what lies in the folder.
    return QFile::remove(probe);
}

} // namespace

// Groups the tests by what they put at risk: loading and repeated ids, unreadable files, versions
// from outside, settings, moving the file, and reloading. Each test has its own folder and its own
// defaults; the data folder below is the one thing they share.
class TestCommandStorePersistence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void withoutAFileTheTreeIsEmptyAndTheFirstSaveCreatesIt();
    void zeroBytesAreAnEmptyTree();
    void loadsAValidFile();
    void aRepeatedIDGoesToItsFirstHolderOnly_data();
    void aRepeatedIDGoesToItsFirstHolderOnly();
    void theRepeatedIDRuleKeepsItsPromisesOnAnyTree();
    void unreadableFileIsBackedUpBeforeTheFirstOverwriteOnly_data();
    void unreadableFileIsBackedUpBeforeTheFirstOverwriteOnly();
    void readableFileIsNeverBackedUp();
    void failedBackupKeepsTheFileAndTheFlag();
    void failedWriteKeepsTheEdit();
    void aSaveKeepsTheVersionAnotherProgramWrote_data();
    void aSaveKeepsTheVersionAnotherProgramWrote();
    void whatCountsAsAnotherVersion_data();
    void whatCountsAsAnotherVersion();
    void aWriteInTheSaveWindowIsKept_data();
    void aWriteInTheSaveWindowIsKept();
    void aFailedSaveNamesTheVersionItKept();
    void theSameOutsideVersionIsKeptOnce();
    void aFileMendedAfterAFailedLoadIsAnotherProgramsVersion();
    void aStoragePathThatIsNoTreeFileIsRefused_data();
    void aStoragePathThatIsNoTreeFileIsRefused();
    void staleTemporaryFilesOfSavesAreRemovedAtStart();
    void settingsReadAtCreation_data();
    void settingsReadAtCreation();
    void settingsWrittenOnEveryAssignment();
    void rememberedValuesAreReadableText();
    void hasCustomStoragePath_data();
    void hasCustomStoragePath();
    void customPathWithBlanksIsUsedAsStored();
    void moveToAnExistingFileAdoptsItsTree_data();
    void moveToAnExistingFileAdoptsItsTree();
    void moveToAnInvalidFileChangesNothing();
    void moveToAPathWithoutFileWritesTheTree();
    void resetGoesBackToTheDefaultFile();
    void reloadSkipsAnUnchangedFile();
    void reloadReadsAnOutsideChange();
    void reloadNeverWipesTheTreeForAVanishedFile_data();
    void reloadNeverWipesTheTreeForAVanishedFile();
    void reloadOfAnUnreadableFileIsNotRetriedUntilItChanges();
    void sharedIsAWeakReference();

private:
    // Holds the default storage file for all tests in this process, so a test that creates that
    // file has to remove it again. The folder is declared before the variable that points to it
    // and is therefore destroyed after it.
    QTemporaryDir m_dataHome;
    std::unique_ptr<TestSupport::ScopedEnv> m_dataHomeEnv;
};

void TestCommandStorePersistence::initTestCase() {
    // The default storage file lives in this test's own data folder, also outside the sandbox.
    QVERIFY(m_dataHome.isValid());
    m_dataHomeEnv =
        std::make_unique<TestSupport::ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestCommandStorePersistence::withoutAFileTheTreeIsEmptyAndTheFirstSaveCreatesIt() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // Neither of the two folders exists yet, so the first save has to create them as well as the
    // file.
    const QString file = dir.filePath("new/folder/commands.json");
    auto store = makeStore(file, defaults);
    QVERIFY(store->commands().isEmpty());
    QVERIFY(!store->storageErrorMessage());
    // No file means no date, and the empty tree is not an error.
    QVERIFY(!store->lastKnownStorageModificationDate());
    QCOMPARE(store->storageFileURL(), file);

    QVERIFY(store->addCommand(item("A"), {}));
    QCOMPARE(readTree(file), store->commands());
    // The store notes the date of its own save. Without that, the next reloadIfStorageChanged()
    // would take this save for a change from outside.
    QCOMPARE(store->lastKnownStorageModificationDate(), StorageService(file).modificationDate());
    QVERIFY(!store->storageErrorMessage());
}

void TestCommandStorePersistence::zeroBytesAreAnEmptyTree() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // Zero bytes are not valid JSON and need a case of their own. Counted as unreadable, they
    // would set off an error and a backup of nothing.
    QVERIFY(writeFile(dir.filePath("commands.json"), {}));
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    QVERIFY(store->commands().isEmpty());
    QVERIFY(!store->storageErrorMessage());
    QVERIFY(!store->storageFileUnreadable());
}

void TestCommandStorePersistence::loadsAValidFile() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QList<CommandItem> tree = {item("A", {}, {item("A1"), item("A2")}), item("B")};
    QVERIFY(writeTree(dir.filePath("commands.json"), tree));
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    QCOMPARE(store->commands(), tree);
    QVERIFY(store->lastKnownStorageModificationDate());
}

namespace {

// Every id of the tree, each item before its sub-commands.
QList<QUuid> allIDs(const QList<CommandItem> &items) {
    // The operator appends a whole list flat, so the tree A (A1, A2), B gives A, A1, A2, B. Two
    // trees of the same shape can then be compared position by position.
    QList<QUuid> ids;
    for (const CommandItem &entry : items)
        ids << entry.id << allIDs(entry.subcommands);
    return ids;
}

// Fixed, so the ids derived from it by createUuidV5(), which depend only on this id and a text,
// are the same in every run.
const QUuid sharedID = QUuid::fromString(QStringLiteral("0B4C6B1E-0A52-4D0F-9E3A-3C2F1B7D9A10"));

// Works on its own copy, so the item passed in keeps its id.
CommandItem withID(CommandItem entry, const QUuid &id) {
    entry.id = id;
    return entry;
}

} // namespace

void TestCommandStorePersistence::aRepeatedIDGoesToItsFirstHolderOnly_data() {
    QTest::addColumn<QList<CommandItem>>("tree");
    const QUuid shared = sharedID;
    QTest::newRow("two siblings") << QList<CommandItem>{withID(item("A"), shared), withID(item("B"), shared)};
    // Here the two later holders must also differ from each other, not just from A.
    QTest::newRow("three siblings") << QList<CommandItem>{
        withID(item("A"), shared), withID(item("B"), shared), withID(item("C"), shared)};
    QTest::newRow("a folder and its own sub-command")
        << QList<CommandItem>{withID(item("A", {}, {withID(item("A1"), shared)}), shared)};
    // Order is by depth first: A, A1, B. The deeper A1 is therefore the first holder and keeps the
    // id, and B on the top level gets a new one.
    QTest::newRow("on different levels")
        << QList<CommandItem>{item("A", {}, {withID(item("A1"), shared)}), withID(item("B"), shared)};
    // An old and a new copy of a file merged by hand: the later command holds the id an earlier load gave
    // the second holder, and it is that id's first holder.
    QTest::newRow("a later command holds the id the second holder would get")
        << QList<CommandItem>{withID(item("A"), shared), withID(item("B"), shared),
                              withID(item("C"), QUuid::createUuidV5(shared, QStringLiteral("2")))};
    // D1 and D2 are the first holders of two derived ids and must keep them, although B and C,
    // which need new ids, come earlier. Handing out ids in one pass without knowing those further
    // down would take them away.
    QTest::newRow("the derived id held deeper down")
        << QList<CommandItem>{withID(item("A"), shared), withID(item("B"), shared), withID(item("C"), shared),
                              item("D", {},
                                   {withID(item("D1"), QUuid::createUuidV5(shared, QStringLiteral("3"))),
                                    withID(item("D2"), QUuid::createUuidV5(shared, QStringLiteral("2")))})};
}

// The list draws every row and runs the row it shows only when every command has an id of its own.
void TestCommandStorePersistence::aRepeatedIDGoesToItsFirstHolderOnly() {
    QFETCH(QList<CommandItem>, tree);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, tree));
    auto store = makeStore(file, defaults);
    const QList<QUuid> ids = allIDs(store->commands());
    // A set drops repeats, so the sizes are equal only when all ids differ.
    QCOMPARE(QSet<QUuid>(ids.cbegin(), ids.cend()).size(), ids.size());
    // The first holder of every id, in the order lookups go, keeps it; nothing else changed.
    const QList<QUuid> before = allIDs(tree);
    for (qsizetype i = 0; i < before.size(); ++i) {
        // indexOf() finds the first position, which equals i just for a first holder. For the ids
        // S, S, T it gives 0, 0, 2: positions 0 and 2 are compared, and position 1 is free to
        // change.
        if (before.indexOf(before.at(i)) == i)
            QCOMPARE(ids.at(i), before.at(i));
    }
    QCOMPARE(ids.count(sharedID), 1);
    QCOMPARE(names(store->commands()), names(tree));

    // Read again, the same file gives the same ids, also when a store moves onto it; the next save
    // stores them.
    QCOMPARE(allIDs(makeStore(file, defaults)->commands()), ids);
    const QString elsewhere = dir.filePath("elsewhere.json");
    QVERIFY(writeTree(elsewhere, {item("Other")}));
    InMemoryUserDefaults otherDefaults;
    auto moved = makeStore(elsewhere, otherDefaults);
    // Adopting a file on a move has to treat repeated ids just as loading at the start does.
    QVERIFY(moved->setCustomStorageLocation(file));
    QCOMPARE(allIDs(moved->commands()), ids);
    // Loading alone does not write; an edit is needed to make the store save. The rename leaves
    // all ids alone, so the file must now hold those the store showed.
    CommandItem renamed = store->commands().first();
    renamed.name = QStringLiteral("Renamed");
    QVERIFY(store->updateCommand(renamed, {}));
    const auto saved = StorageFormat::readFile(file);
    QVERIFY(saved);
    QCOMPARE(allIDs(*saved), ids);
}

namespace {

// A tree of up to three levels whose ids come from a small pool: a few ids and the ids the rule derives
// from them, so that repeats, and commands holding what a repeat would be given, are common.
QList<CommandItem> treeFromPool(QRandomGenerator &random, const QList<QUuid> &pool, int depth = 0) {
    QList<CommandItem> items;
    // The upper bound is excluded: the top level gets 1 to 4 items and a deeper one 0 to 4, so no
    // tree is empty.
    const int count = random.bounded(depth == 0 ? 1 : 0, 5);
    for (int i = 0; i < count; ++i) {
        CommandItem entry = withID(item(QString::number(i)), pool.at(random.bounded(pool.size())));
        // Items on depth 0 and 1 may get sub-commands, one in three of them on average, which
        // gives three levels at most and ends the recursion.
        if (depth < 2 && random.bounded(3) == 0)
            entry.subcommands = treeFromPool(random, pool, depth + 1);
        items.append(entry);
    }
    return items;
}

} // namespace

// Over many trees: every command keeps its id unless an earlier one holds it, no two end equal, and the
// same tree gives the same ids.
void TestCommandStorePersistence::theRepeatedIDRuleKeepsItsPromisesOnAnyTree() {
    // The fixed seed gives the same trees in every run, so a round that fails will fail again.
    QRandomGenerator random(20251218);
    for (int round = 0; round < 3000; ++round) {
        QList<QUuid> pool;
        for (int base = 0; base < 2; ++base) {
            // The digit put in for %1 completes the text to a valid id; the two base ids differ
            // only in that digit.
            const QUuid id =
                QUuid::fromString(QStringLiteral("0B4C6B1E-0A52-4D0F-9E3A-3C2F1B7D9A1%1").arg(base));
            // Each base id goes in twice and each derived one once, which makes a pool of 2 × (2 +
            // 3) = 10. A base id is thus drawn with a chance of 2 in 10, a derived one with 1 in
            // 10.
            pool << id << id;
            for (int derived = 2; derived < 5; ++derived)
                pool << QUuid::createUuidV5(id, QString::number(derived));
        }
        const QList<CommandItem> tree = treeFromPool(random, pool);
        // giveEachItsOwn() changes the list it is given, so the tree as drawn is kept for the
        // comparison and for the second run.
        QList<CommandItem> mended = tree;
        RepeatedIDs::giveEachItsOwn(mended);
        const QList<QUuid> before = allIDs(tree), after = allIDs(mended);
        // Checked first, because the loop below uses one index for both lists.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before.indexOf(before.at(i)) == i)
                QCOMPARE(after.at(i), before.at(i));
        }
        // The loop looks only at first holders; this shows that the others got ids that are new
        // and not the same as each other's.
        QCOMPARE(QSet<QUuid>(after.cbegin(), after.cend()).size(), after.size());
        QList<CommandItem> again = tree;
        RepeatedIDs::giveEachItsOwn(again);
        QCOMPARE(allIDs(again), after);
        // A second run over the result finds nothing to do and says so. A tree that has been
        // mended and saved therefore loads with its ids unchanged.
        QVERIFY(!RepeatedIDs::giveEachItsOwn(mended));
    }
}

void TestCommandStorePersistence::unreadableFileIsBackedUpBeforeTheFirstOverwriteOnly_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{ not json");
    // Each item reads well when the bytes after a text are not looked at.
    QTest::newRow("not JSON after a text")
        << QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"a","command":"c":]}])");
    // 100000 levels would exhaust the stack of a reader that follows them by plain recursion. It
    // has to give up with an error like the one for broken text.
    QTest::newRow("nested deeper than any reader takes") << TestSupport::nestedItemsJson(100000);
}

void TestCommandStorePersistence::unreadableFileIsBackedUpBeforeTheFirstOverwriteOnly() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeFile(file, content));
    auto store = makeStore(file, defaults);
    // Fixes the time that goes into the name of the backup. This is early enough, since loading
    // makes no backup.
    store->setClock([] { return saveTime; });

    QVERIFY(store->commands().isEmpty());
    QVERIFY(store->storageFileUnreadable());
    // Reading the file directly gives the reader's own description of the failure, from which the
    // expected message is built.
    const auto failure = StorageFormat::readFile(file);
    QVERIFY(!failure.has_value());
    QCOMPARE(store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_load", failure.error().description)));
    QVERIFY(store->storageErrorMessage()->contains(failure.error().description));
    // Loading leaves the bytes alone and copies nothing. The backup waits until a save is about to
    // overwrite them.
    QCOMPARE(readFile(file), content);
    QVERIFY(backupsIn(dir.path()).isEmpty());

    QVERIFY(store->addCommand(item("A"), {}));
    // The mark and the time go between the base name and the extension, so the backup still ends
    // in .json.
    const QString backup = dir.filePath("commands.unreadable-20250305-140309.json");
    QCOMPARE(backupsIn(dir.path()), QStringList{QFileInfo(backup).fileName()});
    QCOMPARE(readFile(backup), content);
    QCOMPARE(readTree(file), store->commands());
    // The save went well, yet a message is set: it tells the user where the old content is.
    QCOMPARE(store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_backup", backup)));
    // The flag falls once the content is backed up; left standing, it would make each later save
    // back up a file the store wrote itself.
    QVERIFY(!store->storageFileUnreadable());

    // One minute later a backup would be named 140409 and show up as a second file. With the clock
    // unchanged it could replace the first one and go unnoticed.
    store->setClock([] { return saveTime.addSecs(60); });
    QVERIFY(store->addCommand(item("B"), {}));
    QCOMPARE(backupsIn(dir.path()).size(), 1);
    QVERIFY(!store->storageErrorMessage());
}

void TestCommandStorePersistence::readableFileIsNeverBackedUp() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, {item("A")}));
    auto store = makeStore(file, defaults);
    // Both edits save over a file the store could read, so neither leaves a backup.
    QVERIFY(store->addCommand(item("B"), {}));
    QVERIFY(store->moveCommandUp(store->commands().last().id, {}));

    // An outside change that breaks the file, followed by a successful reload of a good file, leaves
    // nothing to back up either.
    QVERIFY(writeFile(file, "oops"));
    // Gives the file a date other than the one the store noted; with an equal date the reload
    // would not read it.
    QVERIFY(touch(file, saveTime));
    store->reloadIfStorageChanged();
    QVERIFY(store->storageFileUnreadable());
    QVERIFY(writeTree(file, {item("C")}));
    // Again a new date, five seconds on, so that the good file is read and takes the flag away
    // before the next save.
    QVERIFY(touch(file, saveTime.addSecs(5)));
    store->reloadIfStorageChanged();
    QVERIFY(!store->storageFileUnreadable());
    QVERIFY(store->addCommand(item("D"), {}));
    QVERIFY(backupsIn(dir.path()).isEmpty());
}

void TestCommandStorePersistence::failedBackupKeepsTheFileAndTheFlag() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeFile(file, "broken"));
    auto store = makeStore(file, defaults);
    store->setClock([] { return saveTime; });
    // A folder with content where the backup should go cannot be replaced.
    const QString backup = StorageService::backupFileURL(file, saveTime);
    QVERIFY(writeFile(backup + "/occupied", "x"));

    // The edit counts as made although it could not be saved. Without a backup the store must not
    // overwrite the broken file, so it stays on disk and the flag stays for the next attempt.
    QVERIFY(store->addCommand(item("A"), {}));
    QCOMPARE(store->commands().size(), 1);
    QCOMPARE(readFile(file), QByteArray("broken"));
    QVERIFY(store->storageFileUnreadable());
    // The place is still blocked, so a direct call fails in the same way and supplies the text for
    // the expected message.
    const auto failure = StorageService(file).backupUnreadableFile(saveTime);
    QVERIFY(!failure.has_value());
    QCOMPARE(store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_save", failure.error().description)));

    QVERIFY(QDir(backup).removeRecursively());
    // The flag was kept, so this save first makes the backup it still owes. Then it writes both
    // commands, A from the failed save and B.
    QVERIFY(store->addCommand(item("B"), {}));
    QCOMPARE(readFile(backup), QByteArray("broken"));
    QCOMPARE(readTree(file).size(), 2);
}

void TestCommandStorePersistence::failedWriteKeepsTheEdit() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // A regular file stands where the folder should be, so neither the folder nor the file in it
    // can be created.
    QVERIFY(writeFile(dir.filePath("blocker"), "a file, not a folder"));
    auto store = makeStore(dir.filePath("blocker/commands.json"), defaults);
    QVERIFY(store->addCommand(item("A"), {}));
    QCOMPARE(store->commands().size(), 1);
    // Writing the same tree to the same path fails for the same reason and gives the description
    // to compare with.
    const auto failure = StorageService::write(store->commands(), store->storageFileURL());
    QVERIFY(!failure.has_value());
    QCOMPARE(store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_save", failure.error().description)));
    QVERIFY(store->lastSaveFailed());
    // Nothing was written, so there is no date to note.
    QVERIFY(!store->lastKnownStorageModificationDate());
}

void TestCommandStorePersistence::aSaveKeepsTheVersionAnotherProgramWrote_data() {
    QTest::addColumn<QString>("save");
    // Each row is another way of changing the tree that ends in a save, and all of them have to
    // look for a foreign version first. The text picks the branch in the test, where whatever is
    // not listed runs the import.
    QTest::newRow("editor, new command") << "add";
    QTest::newRow("editor, changed command") << "update";
    QTest::newRow("delete") << "delete";
    QTest::newRow("move up") << "move up";
    QTest::newRow("drag and drop") << "drag";
    QTest::newRow("import") << "import";
}

void TestCommandStorePersistence::aSaveKeepsTheVersionAnotherProgramWrote() {
    QFETCH(QString, save);
    StoreOnFile on;
    const CommandItem a = item("A"), b = item("B");
    QVERIFY(on.open({a, b}));
    on.store->setClock([] { return saveTime; });
    // The other program's tree is the store's plus one command, which the store has not seen.
    const QByteArray outside = StorageFormat::encode({a, b, item("External X")});
    QVERIFY(replaceFromOutside(on.file(), outside));

    if (save == "add") {
        QVERIFY(on.store->addCommand(item("Mine"), {}));
    } else if (save == "update") {
        CommandItem renamed = a;
        renamed.name = QStringLiteral("Mine");
        QVERIFY(on.store->updateCommand(renamed, {}));
    } else if (save == "delete") {
        QVERIFY(on.store->deleteCommand(a.id, {}));
    } else if (save == "move up") {
        QVERIFY(on.store->moveCommandUp(b.id, {}));
    } else if (save == "drag") {
        QVERIFY(on.store->moveCommand(a.id, b.id, {}));
    } else {
        // Lies in the same folder but carries no mark of a kept version, so outsideVersionsIn()
        // does not count it.
        const QString exported = on.dir.filePath(QStringLiteral("exported.json"));
        QVERIFY(writeTree(exported, {item("Imported")}));
        QCOMPARE(on.store->importCommands(exported), 1);
    }

    // The save goes through as the user made it; the other program's version stays beside the file, byte
    // for byte, and the popover says where.
    QVERIFY(!on.store->lastSaveFailed());
    QCOMPARE(readTree(on.file()), on.store->commands());
    // The two trees are not merged: the file gets the store's tree, and the foreign command lives
    // on only in the kept copy.
    QVERIFY(!names(on.store->commands()).contains(QStringLiteral("External X")));
    const QString kept = on.dir.filePath(QStringLiteral("commands.outside-20250305-140309.json"));
    QCOMPARE(outsideVersionsIn(on.dir.path()), QStringList{QFileInfo(kept).fileName()});
    QCOMPARE(readFile(kept), outside);
    QCOMPARE(on.store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_outside_change", kept)));

    // The next save, with nothing changed outside, keeps nothing and clears the note.
    QVERIFY(on.store->addCommand(item("Next"), {}));
    QCOMPARE(outsideVersionsIn(on.dir.path()).size(), 1);
    QVERIFY(!on.store->storageErrorMessage());

    // A second change from outside within the same second never replaces the first one kept.
    const QByteArray again = StorageFormat::encode({item("External Y")});
    QVERIFY(replaceFromOutside(on.file(), again));
    QVERIFY(on.store->addCommand(item("Last"), {}));
    const QString second = on.dir.filePath(QStringLiteral("commands.outside-20250305-140309-2.json"));
    QCOMPARE(outsideVersionsIn(on.dir.path()).size(), 2);
    QVERIFY(outsideVersionsIn(on.dir.path()).contains(QFileInfo(second).fileName()));
    QCOMPARE(readFile(kept), outside);
    QCOMPARE(readFile(second), again);
}

void TestCommandStorePersistence::whatCountsAsAnotherVersion_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("another tree written in place, same size and time") << "in place" << true;
    QTest::newRow("a copy put in its place that keeps the time") << "copy keeping the time" << true;
    QTest::newRow("made unreadable") << "unreadable" << true;
    QTest::newRow("made where the store found no file") << "created" << true;
    // From here on nothing would be lost by overwriting: the file holds the same tree, no bytes,
    // or is gone. A copy would only be clutter, and the message a false alarm.
    QTest::newRow("touched only") << "touched" << false;
    QTest::newRow("written again with the same tree") << "same tree" << false;
    QTest::newRow("emptied") << "emptied" << false;
    QTest::newRow("deleted") << "deleted" << false;
}

void TestCommandStorePersistence::whatCountsAsAnotherVersion() {
    QFETCH(QString, change);
    QFETCH(bool, kept);
    StoreOnFile on;
    const QList<CommandItem> tree = {item("A"), item("B")};
    // This store starts without a file, so its first save has to notice that one has appeared
    // since.
    if (change == "created")
        on.store = makeStore(on.file(), on.defaults);
    else
        QVERIFY(on.open(tree));
    // Empty in the case without a file. Only the two cases that put the time back use the value,
    // and both start from an existing file.
    const std::optional<timespec> time = modificationTime(on.file());

    // The other program's tree has the same size as the store's: only the name of one command differs.
    QList<CommandItem> other = tree;
    // One letter for another keeps the length, so the size cannot give the change away.
    other[1].name = QStringLiteral("Z");
    QByteArray outside = StorageFormat::encode(other);
    if (change == "in place") {
        // The write in place keeps the inode and the size, and the modification time is put back
        // below. The change time is the only attribute left to differ, so it has to be a later
        // one.
        QVERIFY(waitForALaterChangeTime(on.file()));
        QFile file(on.file());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(outside), outside.size());
        file.close();
        // Set after closing, because a write flushed on close would move the time again.
        QVERIFY(setModificationTime(on.file(), *time));
    } else if (change == "copy keeping the time") {
        const QString copy = on.dir.filePath(QStringLiteral("elsewhere.json"));
        QVERIFY(writeFile(copy, outside));
        // rename() carries this time along, so the new file has the old size and the old
        // modification time, but another inode.
        QVERIFY(setModificationTime(copy, *time));
        QVERIFY(putInPlace(copy, on.file()));
    } else if (change == "unreadable") {
        // Replaces the expected bytes too, so that the kept copy is compared with this text.
        // Broken content from outside is kept like any other.
        outside = "[{ edited by hand";
        QVERIFY(replaceFromOutside(on.file(), outside));
    } else if (change == "created") {
        QVERIFY(writeFile(on.file(), outside));
    } else if (change == "touched") {
        QVERIFY(touch(on.file(), saveTime));
    } else if (change == "same tree") {
        // A new file with other attributes but the same tree: different attributes are a reason to
        // look inside, not enough to keep a copy.
        QVERIFY(replaceFromOutside(on.file(), StorageFormat::encode(tree)));
    } else if (change == "emptied") {
        QVERIFY(writeFile(on.file(), {}));
    } else {
        QVERIFY(QFile::remove(on.file()));
    }

    QVERIFY(on.store->addCommand(item("Mine"), {}));
    // Whatever happened outside, the save goes through and the file holds the store's tree.
    QCOMPARE(readTree(on.file()), on.store->commands());
    const QStringList versions = outsideVersionsIn(on.dir.path());
    if (kept) {
        QCOMPARE(versions.size(), 1);
        // The clock is not fixed in this test, so the name depends on the real time and is taken
        // from the folder.
        const QString path = on.dir.filePath(versions.first());
        QCOMPARE(readFile(path), outside);
        QCOMPARE(on.store->storageErrorMessage(),
                 std::optional<QString>(L10n::format("error.storage_outside_change", path)));
    } else {
        QVERIFY(versions.isEmpty());
        QVERIFY(!on.store->storageErrorMessage());
    }
}

void TestCommandStorePersistence::aWriteInTheSaveWindowIsKept_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a new file put in its place") << "replaced";
    QTest::newRow("written in place") << "in place";
}

// Another program's write that lands while the save encodes and syncs its file is kept beside it, not
// replaced unseen.
void TestCommandStorePersistence::aWriteInTheSaveWindowIsKept() {
    QFETCH(QString, change);
    StoreOnFile on;
    QVERIFY(on.open({item("A")}));
    on.store->setClock([] { return saveTime; });
    const QByteArray outside = StorageFormat::encode({item("External")});
    // Runs just before the save puts its new file in place, after the work of preparing it. A look
    // at the file only at the start of the save would not see what is written here. A QVERIFY that
    // fails in the lambda leaves the lambda alone, not the test.
    on.store->setBeforeStorageReplace([&] {
        if (change == "replaced") {
            QVERIFY(replaceFromOutside(on.file(), outside));
        } else {
            // The store compares attributes with those it saw before. Written within the same
            // clock tick, the file could look unchanged.
            QVERIFY(waitForALaterChangeTime(on.file()));
            QVERIFY(writeFile(on.file(), outside));
        }
        // Takes itself out, so the other program writes once however often the save comes by here.
        // It has to be the last statement, because the lambda and its captures may be gone
        // afterwards.
        on.store->setBeforeStorageReplace({});
    });

    QVERIFY(on.store->addCommand(item("Mine"), {}));
    QVERIFY(!on.store->lastSaveFailed());
    // The late write neither stops the save nor gets into the tree.
    QCOMPARE(readTree(on.file()), on.store->commands());
    const QString kept = on.dir.filePath(QStringLiteral("commands.outside-20250305-140309.json"));
    QCOMPARE(outsideVersionsIn(on.dir.path()), QStringList{QFileInfo(kept).fileName()});
    QCOMPARE(readFile(kept), outside);
    QCOMPARE(on.store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_outside_change", kept)));
}

void TestCommandStorePersistence::aFailedSaveNamesTheVersionItKept() {
    StoreOnFile on;
    QVERIFY(on.open({item("A")}));
    on.store->setClock([] { return saveTime; });
    const QByteArray outside = StorageFormat::encode({item("External")});
    // Written before the save starts, so it is already kept by the time the step below makes the
    // save fail.
    QVERIFY(replaceFromOutside(on.file(), outside));
    // A folder with content in the file's place: the new file cannot take it, as on a full disk.
    on.store->setBeforeStorageReplace([&] {
        // A file cannot be renamed over a folder, so the last step of the save fails.
        QVERIFY(QFile::remove(on.file()));
        QVERIFY(writeFile(on.file() + QStringLiteral("/inside"), "x"));
    });

    QVERIFY(on.store->addCommand(item("Mine"), {}));
    QVERIFY(on.store->lastSaveFailed());
    const QString kept = on.dir.filePath(QStringLiteral("commands.outside-20250305-140309.json"));
    QCOMPARE(readFile(kept), outside);
    QVERIFY(on.store->storageErrorMessage());
    // The message about the failure also has to name the kept copy, since the file itself no
    // longer has that content.
    QVERIFY2(on.store->storageErrorMessage()->contains(kept), qPrintable(*on.store->storageErrorMessage()));

    // The next save that succeeds still tells of it.
    on.store->setBeforeStorageReplace({});
    QVERIFY(QDir(on.file()).removeRecursively());
    QVERIFY(on.store->addCommand(item("Next"), {}));
    QVERIFY(!on.store->lastSaveFailed());
    // The note about the kept version was still owed after the failure. The save that succeeds
    // shows it without making a second copy.
    QCOMPARE(on.store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_outside_change", kept)));
    QCOMPARE(outsideVersionsIn(on.dir.path()).size(), 1);
}

void TestCommandStorePersistence::theSameOutsideVersionIsKeptOnce() {
    StoreOnFile on;
    QVERIFY(on.open({item("A")}));
    on.store->setClock([] { return saveTime; });
    const QByteArray same = StorageFormat::encode({item("External")});
    const QString first = on.dir.filePath(QStringLiteral("commands.outside-20250305-140309.json"));
    // Each round brings back the same bytes after the store has overwritten them, as a sync tool
    // might. With the clock standing still, a second copy would show up as -2. The copy from the
    // first round serves for all three, and the message still names it.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(replaceFromOutside(on.file(), same));
        QVERIFY(on.store->addCommand(item("Mine"), {}));
        QCOMPARE(outsideVersionsIn(on.dir.path()), QStringList{QFileInfo(first).fileName()});
        QCOMPARE(on.store->storageErrorMessage(),
                 std::optional<QString>(L10n::format("error.storage_outside_change", first)));
    }

    // Another version is kept as well, and the first one again after it: no distinct one is ever lost.
    const QByteArray other = StorageFormat::encode({item("Other")});
    QVERIFY(replaceFromOutside(on.file(), other));
    QVERIFY(on.store->addCommand(item("Mine"), {}));
    // Another version was kept in between, so these bytes are stored once more as -3, although the
    // first copy holds them too. The numbered names then follow the order in which the versions
    // came.
    QVERIFY(replaceFromOutside(on.file(), same));
    QVERIFY(on.store->addCommand(item("Mine"), {}));
    const QStringList versions = outsideVersionsIn(on.dir.path());
    QCOMPARE(versions.size(), 3);
    QCOMPARE(readFile(first), same);
    QCOMPARE(readFile(on.dir.filePath(QStringLiteral("commands.outside-20250305-140309-2.json"))), other);
    QCOMPARE(readFile(on.dir.filePath(QStringLiteral("commands.outside-20250305-140309-3.json"))), same);
}

void TestCommandStorePersistence::aFileMendedAfterAFailedLoadIsAnotherProgramsVersion() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeFile(file, "[{ broken"));
    auto store = makeStore(file, defaults);
    store->setClock([] { return saveTime; });
    QVERIFY(store->storageFileUnreadable());

    // The flag from the failed load is still set, but the content on disk is no longer what failed
    // to load.
    const QByteArray mended = StorageFormat::encode({item("Mended in an editor")});
    QVERIFY(replaceFromOutside(file, mended));
    QVERIFY(store->addCommand(item("Mine"), {}));
    // The flag alone must not decide. The file reads well now, so it is kept as an outside version
    // and not as an unreadable backup.
    QVERIFY(backupsIn(dir.path()).isEmpty());
    const QString kept = dir.filePath(QStringLiteral("commands.outside-20250305-140309.json"));
    QCOMPARE(readFile(kept), mended);
    QCOMPARE(store->storageErrorMessage(),
             std::optional<QString>(L10n::format("error.storage_outside_change", kept)));
    QVERIFY(!store->storageFileUnreadable());
    QCOMPARE(readTree(file), store->commands());
}

void TestCommandStorePersistence::aStoragePathThatIsNoTreeFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a device") << "device";
    QTest::newRow("a file far larger than any tree") << "large";
}

// The store opens nothing that could block it or fill the memory, and replaces nothing but a file.
void TestCommandStorePersistence::aStoragePathThatIsNoTreeFileIsRefused() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    const QByteArray native = QFile::encodeName(file);
    if (kind == "pipe") {
        // Opening a pipe for reading waits for a writer, and none comes here: a store that opened
        // it would hang the test.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == "device") {
        // Reading /dev/zero never reaches an end, so a store that followed the link and read all
        // of it would run out of memory.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else {
        QVERIFY(writeFile(file, "["));
        // One byte over the limit, so the size alone has to be the reason to refuse. Growing the
        // file with resize() avoids writing that much data.
        QVERIFY(QFile::resize(file, StorageFormat::largestFile + 1));
    }
    struct stat before {};
    // lstat() looks at the link itself and not at the device behind it, so a link replaced by a
    // file would show.
    QCOMPARE(::lstat(native.constData(), &before), 0);

    auto store = makeStore(file, defaults);
    QVERIFY(store->commands().isEmpty());
    QVERIFY(store->storageErrorMessage());
    QVERIFY2(store->storageErrorMessage()->contains(file), qPrintable(*store->storageErrorMessage()));

    // The command is added in memory while the save is refused, for the same reason as the load.
    QVERIFY(store->addCommand(item("A"), {}));
    QVERIFY(store->lastSaveFailed());
    QVERIFY(store->storageErrorMessage()->contains(file));
    struct stat after {};
    QCOMPARE(::lstat(native.constData(), &after), 0);
    // An equal inode, type and size show that the entry was neither replaced nor written to.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_size, before.st_size);
    // QDir::System is needed to list pipes and devices. The single entry shows that no temporary
    // file and no copy was left either.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList{QStringLiteral("commands.json")});
}

void TestCommandStorePersistence::staleTemporaryFilesOfSavesAreRemovedAtStart() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, {item("A")}));
    const QString mark = QLatin1String(StorageService::temporaryMark);
    // The name a save gives its temporary file: the full file name, the mark, and six characters.
    const QString stale = file + mark + QStringLiteral("aB3xY9");
    // A valid tree with one command more than the real file, so the last check would notice if the
    // store had loaded this one.
    QVERIFY(writeTree(stale, {item("A"), item("Half")}));
    // Anything else is the user's, however close its name.
    const QStringList others = {QStringLiteral("commands.json.backup"),
                                QStringLiteral("commands.json.aB3xY9"),
                                QStringLiteral("commands.json") + mark + QStringLiteral("aB3xY"),
                                QStringLiteral("commands.json") + mark + QStringLiteral("aB3xY9z"),
                                QStringLiteral("other.json") + mark + QStringLiteral("aB3xY9")};
    for (const QString &name : others)
        QVERIFY(writeFile(dir.filePath(name), "mine"));
    // Fits the pattern down to the six characters, but is a link. A save does not leave links, so
    // it has to stay, and its target with it.
    const QString link = file + mark + QStringLiteral("Link00");
    QVERIFY(QFile::link(dir.filePath(others.first()), link));

    auto store = makeStore(file, defaults);
    QVERIFY(!QFileInfo::exists(stale));
    for (const QString &name : others)
        QCOMPARE(readFile(dir.filePath(name)), QByteArray("mine"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(names(store->commands()), QStringList{QStringLiteral("A")});
}

void TestCommandStorePersistence::settingsReadAtCreation_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("scale missing") << "zorvane.settings.uiScale" << QVariant() << "comfortable";
    QTest::newRow("scale large") << "zorvane.settings.uiScale" << QVariant("large") << "large";
    // An unknown text falls back to the default, and so does a known one in the wrong case, both
    // here and for the directory below.
    QTest::newRow("scale unknown") << "zorvane.settings.uiScale" << QVariant("huge") << "comfortable";
    QTest::newRow("scale wrong case") << "zorvane.settings.uiScale" << QVariant("Standard") << "comfortable";
    QTest::newRow("directory root") << "zorvane.settings.emptyDirectoryBehavior" << QVariant("root")
                                    << "root";
    QTest::newRow("directory Root") << "zorvane.settings.emptyDirectoryBehavior" << QVariant("Root")
                                    << "home";
    QTest::newRow("directory missing") << "zorvane.settings.emptyDirectoryBehavior" << QVariant() << "home";
    QTest::newRow("direct links on") << "zorvane.settings.allowDirectLinkRuns" << QVariant(true) << "true";
    QTest::newRow("direct links missing") << "zorvane.settings.allowDirectLinkRuns" << QVariant() << "false";
    QTest::newRow("profile on") << "zorvane.settings.loadShellProfile" << QVariant(true) << "true";
    QTest::newRow("profile missing") << "zorvane.settings.loadShellProfile" << QVariant() << "false";
    QTest::newRow("values all text") << "zorvane.settings.lastVariableValues"
                                     << QVariant(QVariantMap{{"env", "prod"}, {"port", "80"}})
                                     << "env=prod,port=80";
    // One value that is not text discards the whole map: env is dropped too, not just port.
    QTest::newRow("values with a number") << "zorvane.settings.lastVariableValues"
                                          << QVariant(QVariantMap{{"env", "prod"}, {"port", 80}}) << "";
    QTest::newRow("values not a dictionary")
        << "zorvane.settings.lastVariableValues" << QVariant("env=prod") << "";
    // The map may be stored as JSON text as well, and the rules for its values are the same as for
    // a stored map.
    QTest::newRow("values as text") << "zorvane.settings.lastVariableValues"
                                    << QVariant(R"({"env":"prod","port":"80"})") << "env=prod,port=80";
    QTest::newRow("values as text with a number")
        << "zorvane.settings.lastVariableValues" << QVariant(R"({"env":"prod","port":80})") << "";
    // Valid JSON, but a list has no names for its values, so nothing is taken from it.
    QTest::newRow("values as a text list")
        << "zorvane.settings.lastVariableValues" << QVariant(R"(["env","prod"])") << "";
}

void TestCommandStorePersistence::settingsReadAtCreation() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // An invalid QVariant stands for a key that is absent, which is not the same as a stored empty
    // value.
    if (stored.isValid())
        defaults.setValue(key, stored);
    auto store = makeStore(dir.filePath("commands.json"), defaults);

    QString actual;
    // The ending of the key picks the getter. A key that no branch names is taken for the
    // remembered values, so a row for a new setting needs its own branch.
    if (key.endsWith("uiScale")) {
        actual = rawValue(store->uiScale());
    } else if (key.endsWith("emptyDirectoryBehavior")) {
        actual = rawValue(store->emptyDirectoryBehavior());
    } else if (key.endsWith("allowDirectLinkRuns")) {
        actual = store->allowDirectLinkRuns() ? "true" : "false";
    } else if (key.endsWith("loadShellProfile")) {
        actual = store->loadShellProfile() ? "true" : "false";
    } else {
        QStringList pairs;
        for (auto it = store->lastVariableValues().cbegin(); it != store->lastVariableValues().cend(); ++it)
            pairs.append(it.key() + "=" + it.value());
        // Sorted, so that the text to compare does not depend on the order of the container.
        pairs.sort();
        actual = pairs.join(",");
    }
    QCOMPARE(actual, expected);
    // Reading writes nothing back.
    QCOMPARE(defaults.value(key), stored);
}

void TestCommandStorePersistence::settingsWrittenOnEveryAssignment() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    QSignalSpy scaleChanged(store.get(), &CommandStore::uiScaleChanged);
    QSignalSpy profileChanged(store.get(), &CommandStore::loadShellProfileChanged);

    // Unchanged values are still written, but announce nothing.
    store->setUiScale(UIScale::comfortable);
    store->setLoadShellProfile(false);
    store->setAllowDirectLinkRuns(false);
    store->setEmptyDirectoryBehavior(EmptyDirectoryBehavior::home);
    QCOMPARE(defaults.value("zorvane.settings.uiScale"), QVariant("comfortable"));
    QCOMPARE(defaults.value("zorvane.settings.loadShellProfile"), QVariant(false));
    QCOMPARE(defaults.value("zorvane.settings.allowDirectLinkRuns"), QVariant(false));
    QCOMPARE(defaults.value("zorvane.settings.emptyDirectoryBehavior"), QVariant("home"));
    QCOMPARE(scaleChanged.count(), 0);
    QCOMPARE(profileChanged.count(), 0);

    store->setUiScale(UIScale::large);
    store->setLoadShellProfile(true);
    store->setEmptyDirectoryBehavior(EmptyDirectoryBehavior::root);
    QCOMPARE(defaults.value("zorvane.settings.uiScale"), QVariant("large"));
    QCOMPARE(defaults.value("zorvane.settings.loadShellProfile"), QVariant(true));
    QCOMPARE(defaults.value("zorvane.settings.emptyDirectoryBehavior"), QVariant("root"));
    QCOMPARE(scaleChanged.count(), 1);
    QCOMPARE(profileChanged.count(), 1);

    // A second store on the same defaults shows that the setters write the form that creation
    // reads.
    auto reopened = makeStore(dir.filePath("commands.json"), defaults);
    QCOMPARE(reopened->uiScale(), UIScale::large);
    QCOMPARE(reopened->loadShellProfile(), true);
    QCOMPARE(reopened->emptyDirectoryBehavior(), EmptyDirectoryBehavior::root);
}

void TestCommandStorePersistence::rememberedValuesAreReadableText() {
    QTemporaryDir dir;
    const QString settings = dir.filePath("zorvane.conf");
    {
        // What an earlier version wrote: Qt's binary form of a map.
        FileUserDefaults defaults(settings);
        defaults.setValue(CommandStore::lastVariableValuesKey, QVariantMap{{"env", "prod"}});
    }
    // The first object was destroyed at the end of the block, so the store gets the map from
    // another object than the one that wrote it.
    FileUserDefaults defaults(settings);
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    QCOMPARE(store->lastValue("env"), QStringLiteral("prod"));

    // Remembering adds to what is there: prod was not named in this call and still has to be in
    // the file. The write also turns the old binary entry into text.
    store->rememberVariableValues({{"branch", "main"}});
    const QString text = QString::fromUtf8(readFile(settings));
    // QSettings marks values it stores in binary form with @Variant, so the word must be gone from
    // the file.
    QVERIFY2(!text.contains("@Variant"), qPrintable(text));
    QVERIFY2(text.contains("branch") && text.contains("main") && text.contains("prod"), qPrintable(text));
    auto reopened = makeStore(dir.filePath("commands.json"), defaults);
    QCOMPARE(reopened->lastValue("env"), QStringLiteral("prod"));
    QCOMPARE(reopened->lastValue("branch"), QStringLiteral("main"));
}

void TestCommandStorePersistence::hasCustomStoragePath_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("blanks and a line break") << QVariant(" \n ") << false;
    QTest::newRow("a path") << QVariant("/x/commands.json") << true;
    // Blanks are ignored only for deciding whether there is a path at all, not taken out of the
    // path.
    QTest::newRow("a path with blanks") << QVariant(" /x/commands.json ") << true;
}

void TestCommandStorePersistence::hasCustomStoragePath() {
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    // Set after the store exists, so the answer has to come from the defaults at the time of the
    // call and not from a copy made at creation.
    if (stored.isValid())
        defaults.setValue(StorageService::customStoragePathKey, stored);
    QCOMPARE(store->hasCustomStoragePath(), expected);
}

void TestCommandStorePersistence::customPathWithBlanksIsUsedAsStored() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString custom = dir.filePath(" my commands.json ");
    defaults.setValue(StorageService::customStoragePathKey, custom);
    // Built here without makeStore(), which is given a path: the service has to find its path in
    // the defaults.
    CommandStore store(std::make_unique<StorageService>(defaults), nullptr, defaults);
    QCOMPARE(store.storageFileURL(), custom);
    QVERIFY(store.addCommand(item("A"), {}));
    QCOMPARE(readTree(custom), store.commands());
    QVERIFY(!QFileInfo::exists(dir.filePath("my commands.json")));
    // Relies on no other test leaving a default file behind; the test of the reset removes the one
    // it makes.
    QVERIFY(!QFileInfo::exists(StorageService::defaultFileURL()));
}

void TestCommandStorePersistence::moveToAnExistingFileAdoptsItsTree_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expectedCount");
    // The tree already in the target counts, not the one in the store. Zero bytes count as an
    // empty tree here too, and not as an absent file that would receive the store's commands.
    QTest::newRow("a valid tree") << StorageFormat::encode({item("X"), item("Y")}) << 2;
    QTest::newRow("zero bytes") << QByteArray() << 0;
}

void TestCommandStorePersistence::moveToAnExistingFileAdoptsItsTree() {
    QFETCH(QByteArray, content);
    QFETCH(int, expectedCount);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString oldFile = dir.filePath("old.json");
    const QString newFile = dir.filePath("other/new.json");
    QVERIFY(writeTree(oldFile, {item("A", {}, {item("A1")})}));
    QVERIFY(writeFile(newFile, content));
    auto store = makeStore(oldFile, defaults);
    // Opens a folder, so that there is a path to lose: its id belongs to the old tree and would
    // lead nowhere in the new one.
    store->enter(store->commands().first().id, true);
    const QByteArray oldBytes = readFile(oldFile);

    QVERIFY(store->setCustomStorageLocation(newFile));
    QCOMPARE(store->commands().size(), expectedCount);
    QVERIFY(store->navigationPath().isEmpty());
    QVERIFY(!store->enteredViaBrowse());
    QCOMPARE(store->storageFileURL(), newFile);
    QCOMPARE(store->storageService().fileURL(), newFile);
    QCOMPARE(defaults.value(StorageService::customStoragePathKey), QVariant(newFile));
    QCOMPARE(store->lastKnownStorageModificationDate(), StorageService(newFile).modificationDate());
    // The old file is left as it was, neither deleted nor written to by the move.
    QCOMPARE(readFile(oldFile), oldBytes);

    // Shows that later saves go to the new file: it grows to 3 commands or to 1, and the old one
    // keeps its bytes.
    QVERIFY(store->addCommand(item("Z"), {}));
    QCOMPARE(readTree(newFile).size(), expectedCount + 1);
    QCOMPARE(readFile(oldFile), oldBytes);
}

void TestCommandStorePersistence::moveToAnInvalidFileChangesNothing() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString oldFile = dir.filePath("old.json");
    QVERIFY(writeTree(oldFile, {item("A", {}, {item("A1")})}));
    QVERIFY(writeFile(dir.filePath("bad.json"), "{]"));
    auto store = makeStore(oldFile, defaults);
    store->enter(store->commands().first().id, true);
    const QList<CommandItem> before = store->commands();
    QSignalSpy urlChanged(store.get(), &CommandStore::storageFileURLChanged);

    // The target is read before anything is switched. A failure then leaves the tree, the path,
    // the stored location and the bad file as they were, with nothing to undo.
    const auto moved = store->setCustomStorageLocation(dir.filePath("bad.json"));
    QVERIFY(!moved.has_value());
    QVERIFY(!moved.error().description.isEmpty());
    QCOMPARE(store->commands(), before);
    QCOMPARE(store->navigationPath().size(), 1);
    QCOMPARE(store->storageFileURL(), oldFile);
    QCOMPARE(urlChanged.count(), 0);
    QVERIFY(!defaults.contains(StorageService::customStoragePathKey));
    QCOMPARE(readFile(dir.filePath("bad.json")), QByteArray("{]"));
}

void TestCommandStorePersistence::moveToAPathWithoutFileWritesTheTree() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    QVERIFY(writeTree(dir.filePath("old.json"), {item("A", {}, {item("A1")})}));
    auto store = makeStore(dir.filePath("old.json"), defaults);
    store->enter(store->commands().first().id, true);
    const QString target = dir.filePath("deeper/still/new.json");

    // With no file at the target the store brings its own tree along and creates the folders. The
    // tree is the same as before, so the open folder and the browse flag stay, unlike when a tree
    // is adopted.
    QVERIFY(store->setCustomStorageLocation(target));
    QCOMPARE(readTree(target), store->commands());
    QCOMPARE(store->navigationPath().size(), 1);
    QVERIFY(store->enteredViaBrowse());
    QCOMPARE(store->storageFileURL(), target);
    QVERIFY(store->hasCustomStoragePath());
}

void TestCommandStorePersistence::resetGoesBackToTheDefaultFile() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString custom = dir.filePath("custom.json");
    defaults.setValue(StorageService::customStoragePathKey, custom);
    QVERIFY(writeTree(custom, {item("A")}));
    // There must be no default file, or the reset would adopt its tree instead of writing this
    // one. The result is not checked, since having nothing to remove is fine.
    QFile::remove(StorageService::defaultFileURL());
    // Starts on the custom path through the defaults, which is the key the reset has to take out.
    CommandStore store(std::make_unique<StorageService>(defaults), nullptr, defaults);
    QCOMPARE(store.storageFileURL(), custom);

    QVERIFY(store.resetStorageLocation());
    QVERIFY(!defaults.contains(StorageService::customStoragePathKey));
    QVERIFY(!store.hasCustomStoragePath());
    QCOMPARE(store.storageFileURL(), StorageService::defaultFileURL());
    QCOMPARE(readTree(StorageService::defaultFileURL()), store.commands());
    // The folder made for the default file is open to its owner alone (0700). Qt reports the
    // rights of the owner and those of the current user separately, and here they are the same
    // person, so both sets are expected.
    QCOMPARE(QFileInfo(QFileInfo(StorageService::defaultFileURL()).path()).permissions(),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    // The data folder is shared by all tests, and others expect no default file in it.
    QVERIFY(QDir(QFileInfo(StorageService::defaultFileURL()).path()).removeRecursively());
}

void TestCommandStorePersistence::reloadSkipsAnUnchangedFile() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, {item("A")}));
    QVERIFY(touch(file, saveTime));
    auto store = makeStore(file, defaults);

    // Other content under the same modification date is not even read.
    QVERIFY(writeTree(file, {item("B"), item("C")}));
    QVERIFY(touch(file, saveTime));
    store->reloadIfStorageChanged();
    QCOMPARE(store->commands().size(), 1);
    QCOMPARE(store->commands().first().name, QStringLiteral("A"));
}

void TestCommandStorePersistence::reloadReadsAnOutsideChange() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    const CommandItem kept = item("Kept", {}, {item("K1")});
    const CommandItem gone = item("Gone", {}, {item("G1")});
    QVERIFY(writeTree(file, {kept, gone}));
    auto store = makeStore(file, defaults);
    // Opened before the reloads to show that neither of them disturbs an edit in progress.
    store->beginEditing(kept, {});
    const QUuid session = store->editorSessionID();

    // The browsed folder survives the change: the navigation stays.
    store->enter(kept.id, true);
    QVERIFY(writeTree(file, {kept}));
    // Set to a date of its own, because a file written right after the load could carry a date the
    // store already knows.
    QVERIFY(touch(file, saveTime));
    store->reloadIfStorageChanged();
    QCOMPARE(store->commands(), QList<CommandItem>{kept});
    QCOMPARE(store->navigationPath(), QList<QUuid>{kept.id});
    QVERIFY(store->enteredViaBrowse());

    // The browsed folder is gone: back to the top level; the editor session stays.
    QVERIFY(writeTree(file, {gone}));
    // One second on from the last reload, so that the store sees a change again.
    QVERIFY(touch(file, saveTime.addSecs(1)));
    store->reloadIfStorageChanged();
    QCOMPARE(store->commands(), QList<CommandItem>{gone});
    QVERIFY(store->navigationPath().isEmpty());
    QVERIFY(!store->enteredViaBrowse());
    QCOMPARE(store->editorSessionID(), session);
    // The session holds its own copy of the command, so the user can go on editing although the
    // command is no longer in the tree.
    QCOMPARE(store->editingCommand(), std::optional<CommandItem>(kept));
}

void TestCommandStorePersistence::reloadNeverWipesTheTreeForAVanishedFile_data() {
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deleted") << true;
    QTest::newRow("emptied") << false;
}

void TestCommandStorePersistence::reloadNeverWipesTheTreeForAVanishedFile() {
    QFETCH(bool, deleted);
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, {item("A")}));
    QVERIFY(touch(file, saveTime));
    auto store = makeStore(file, defaults);

    if (deleted) {
        QVERIFY(QFile::remove(file));
    } else {
        QVERIFY(writeFile(file, {}));
        // A new date, so that the reload looks at the file and does not skip it as unchanged.
        QVERIFY(touch(file, saveTime.addSecs(1)));
    }
    // At the start zero bytes mean an empty tree, but here the store holds commands already. A
    // file that is gone or empty may be caught halfway through another program's save, so the tree
    // in memory stays and no error is shown.
    store->reloadIfStorageChanged();
    QCOMPARE(store->commands().size(), 1);
    QVERIFY(!store->storageErrorMessage());
}

void TestCommandStorePersistence::reloadOfAnUnreadableFileIsNotRetriedUntilItChanges() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    const QString file = dir.filePath("commands.json");
    QVERIFY(writeTree(file, {item("A")}));
    auto store = makeStore(file, defaults);

    QVERIFY(writeFile(file, "garbage"));
    QVERIFY(touch(file, saveTime));
    store->reloadIfStorageChanged();
    // A failed reload keeps the commands in memory; only the message and the flag change.
    QCOMPARE(store->commands().size(), 1);
    QVERIFY(store->storageErrorMessage());
    QVERIFY(store->storageFileUnreadable());

    store->clearErrors();
    // The date of the failed read was noted, so the same broken file is not read again. Otherwise
    // the message would return each time the user closed it.
    store->reloadIfStorageChanged();
    QVERIFY(!store->storageErrorMessage());
}

void TestCommandStorePersistence::sharedIsAWeakReference() {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    // No other test in this class sets the shared store, so it starts out null.
    QCOMPARE(CommandStore::shared(), nullptr);
    auto store = makeStore(dir.filePath("commands.json"), defaults);
    CommandStore::setShared(store.get());
    QCOMPARE(CommandStore::shared(), store.get());
    // setShared() does not keep the store alive, and the reference turns null by itself when the
    // owner lets go. Callers of shared() must therefore expect null.
    store.reset();
    QCOMPARE(CommandStore::shared(), nullptr);
}

QTEST_GUILESS_MAIN(TestCommandStorePersistence)
#include "tst_commandstore_persistence.moc"
