// The storage actions of the settings window with real files in private folders and pickers answered in
// advance: moving the storage file, export, import, project import, and the one transfer line.
#include "SettingsFixture.h"

#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"

#include <QSignalSpy>
#include <QtTest>

using namespace SettingsFixture;
using StoreFixture::item;
using StoreFixture::names;
using StoreFixture::readTree;
using Action = std::function<void(SettingsController &)>;
// Plays a user's storage actions: a test queues picker answers in env.desk, calls the controller
// and then reads the outcome from two optional messages, one for status and one for errors, and
// from the files on disk. Files are read back with readTree() because the tree in memory could be
// right while the saved one is not. importProject() finishes on a later turn of the event loop, so
// its results are waited for with the QTRY macros; the other actions are checked straight after
// the call. An opened Environment starts with a single command, "Build", which is why that name
// stands for "nothing changed" in the checks. The metatype declarations allow these types as table
// columns.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(std::optional<FileChooser::ExistingFile>)

class TestSettingsTransfer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void movingTheStorageAndBack();
    void failedMoveLeavesEverythingInPlace_data();
    void failedMoveLeavesEverythingInPlace();
    void exportWritesACopyThatImportsAgain();
    void exportOntoTheStorageFileKeepsAnUnreadableOne();
    void exportIntoAnUnwritableFolderFails_data();
    void exportIntoAnUnwritableFolderFails();
    void importResults_data();
    void importResults();
    void importWhoseSaveFailedReportsTheSaveError();
    void projectImportResults_data();
    void projectImportResults();
    void cancelledPanelClearsTheLine_data();
    void cancelledPanelClearsTheLine();
    void revealShowsTheFileOrItsFolder();
    void revealWithoutAFileManagerSaysSo_data();
    void revealWithoutAFileManagerSaysSo();
    void dialogsOpenWhereTheUserLooks_data();
    void dialogsOpenWhereTheUserLooks();
};

// Moves the storage to a chosen file, checks everything that depends on the path, then returns to
// the default and checks the same again.
void TestSettingsTransfer::movingTheStorageAndBack() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    const QString moved = env.dir.filePath("elsewhere/my-commands.json");
    QVERIFY(QDir().mkpath(env.dir.filePath("elsewhere")));
    QSignalSpy storage(&settings, &SettingsController::storageChanged);

    // Answers are queued before the action, since the picker is asked during the call.
    env.desk.saveAnswers = {moved};
    settings.changeStorageLocation();
    QCOMPARE(env.desk.proposedNames, QStringList{"commands.json"});
    QCOMPARE(settings.storageFilePath(), moved);
    QVERIFY(settings.hasCustomStoragePath());
    // The commands went along: the new file already holds the tree, without a further edit to
    // trigger a save.
    QCOMPARE(names(readTree(moved)), QStringList{"Build"});
    // The message shows the file name alone, not the whole path.
    QCOMPARE(settings.transferStatusMessage(),
             std::optional<QString>(
                 L10n::format("settings.storage.location_updated", QString("my-commands.json"))));
    QVERIFY(!settings.transferErrorMessage());
    QCOMPARE(env.storedSetting(StorageService::customStoragePathKey).toString(), moved);
    QVERIFY(!storage.isEmpty());

    settings.resetStorageLocation();
    QCOMPARE(settings.storageFilePath(), StorageService::defaultFileURL());
    QVERIFY(!settings.hasCustomStoragePath());
    // Going back removes the key instead of storing the default path, so "no custom path" and "key
    // absent" mean the same.
    QVERIFY(!env.storedSetting(StorageService::customStoragePathKey).isValid());
    QCOMPARE(
        settings.transferStatusMessage(),
        std::optional<QString>(L10n::format("settings.storage.location_updated", QString("commands.json"))));
}

void TestSettingsTransfer::failedMoveLeavesEverythingInPlace_data() {
    QTest::addColumn<bool>("notACommandFile");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("a file that is not a command file") << true;
}

// The two rows fail for different reasons, one at writing and one at reading what is already
// there, yet must leave the same state: old path, no custom path, old commands, and an error in
// place of a status.
void TestSettingsTransfer::failedMoveLeavesEverythingInPlace() {
    QFETCH(bool, notACommandFile);
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QString target = unwritableFolder(env.dir) + "/commands.json";
    if (notACommandFile) {
        // Valid JSON, but an object where a command list is expected. An existing file is read as
        // the new tree, so this one has to be refused.
        target = env.dir.filePath("notes.json");
        QVERIFY(TestSupport::writeFile(target, R"({"title": "shopping list"})"));
    }

    env.desk.saveAnswers = {target};
    settings.changeStorageLocation();
    QVERIFY(!settings.transferStatusMessage());
    QVERIFY(settings.transferErrorMessage());
    QVERIFY(!settings.transferErrorMessage()->isEmpty());
    QCOMPARE(settings.storageFilePath(), env.storageFile());
    QVERIFY(!settings.hasCustomStoragePath());
    QCOMPARE(names(env.store->commands()), QStringList{"Build"});
    // The refused file belongs to the user and must stay byte for byte as it was; the other row
    // has no file to compare.
    if (notACommandFile)
        QCOMPARE(TestSupport::readFile(target), QByteArray(R"({"title": "shopping list"})"));
}

// A round trip: what export writes, import has to accept.
void TestSettingsTransfer::exportWritesACopyThatImportsAgain() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    const QString exported = env.dir.filePath("out/zorvane-commands.json");

    env.desk.saveAnswers = {exported};
    settings.exportCommands();
    QCOMPARE(env.desk.proposedNames, QStringList{"zorvane-commands.json"});
    QCOMPARE(settings.transferStatusMessage(),
             std::optional<QString>(
                 L10n::format("settings.storage.export_success", QString("zorvane-commands.json"))));
    // Compares whole items, not just names, so a field lost in the export would show.
    QCOMPARE(readTree(exported), env.store->commands());
    // An export is a copy. Unlike changing the location, it leaves the storage path alone.
    QCOMPARE(settings.storageFilePath(), env.storageFile());

    env.desk.openAnswers = {exported};
    settings.importCommands();
    QCOMPARE(settings.transferStatusMessage(),
             std::optional<QString>(L10n::format("settings.storage.import_success", 1)));
    const QList<CommandItem> tree = readTree(env.storageFile());
    // Import appends and does not merge by name, so "Build" is there twice.
    QCOMPARE(names(tree), (QStringList{"Build", "Build"}));
    // The exported file carries the id of the command still in the tree. The imported copy needs a
    // new one, or two commands would share an id.
    QVERIFY(tree[0].id != tree[1].id);
}

// Exporting onto the storage file itself must not destroy content that could not be read: it is
// set aside first, then the tree is written.
void TestSettingsTransfer::exportOntoTheStorageFileKeepsAnUnreadableOne() {
    Environment env;
    QVERIFY(env.open());
    QVERIFY(TestSupport::writeFile(env.storageFile(), "not json"));
    // Reading fails, but the "Build" loaded earlier stays in memory, and that is what the export
    // writes at the end.
    env.store->loadCommands();
    QVERIFY(env.store->storageFileUnreadable());

    // The same file by a roundabout spelling: "store/../store/commands.json" is
    // "store/commands.json". Comparing the two paths as plain text would miss that.
    env.desk.saveAnswers = {env.dir.filePath("store/../store/commands.json")};
    env.controller->exportCommands();
    QVERIFY(env.controller->transferStatusMessage());
    const QStringList backups =
        QDir(env.dir.filePath("store")).entryList({"commands.unreadable-*.json"}, QDir::Files);
    // One backup, not one per step; its name is matched by pattern because the part after
    // "unreadable-" varies.
    QCOMPARE(backups.size(), 1);
    QCOMPARE(TestSupport::readFile(env.dir.filePath("store/" + backups.constFirst())),
             QByteArray("not json"));
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsTransfer::exportIntoAnUnwritableFolderFails_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::newRow("English") << AppLanguage::en;
    QTest::newRow("German") << AppLanguage::de;
    QTest::newRow("Japanese") << AppLanguage::ja;
}

// Repeats the failure in three languages, because the message is put together from a translated
// sentence and a reason that has to be translated too.
void TestSettingsTransfer::exportIntoAnUnwritableFolderFails() {
    QFETCH(AppLanguage, language);
    Environment env;
    QVERIFY(env.open());
    env.localization->setSelectedLanguage(language);
    env.desk.saveAnswers = {unwritableFolder(env.dir) + "/zorvane-commands.json"};
    env.controller->exportCommands();
    QVERIFY(!env.controller->transferStatusMessage());
    const QString error = env.controller->transferErrorMessage().value_or(QString());
    // The reason too is in the language chosen: the folder cannot be written, or (for the superuser) a
    // file stands where it should be.
    const QString reason = L10n::string(QStringLiteral("error.system.permission_denied"));
    // Both possible reasons are fetched while the tested language is still selected; after the
    // switch back they would be in English.
    const QString blocked = L10n::string(QStringLiteral("error.system.not_a_folder"));
    // Formats the sentence with an empty reason and cuts the last three characters, so that
    // whatever follows the place of the reason does not spoil the comparison of the beginnings.
    const QString failed =
        L10n::format("settings.storage.export_failed", QString("zorvane-commands.json"), QString())
            .chopped(3);
    // Done ahead of the checks below: a failing QVERIFY2 returns from the function at once and
    // would leave the tested language on for the tests that follow.
    env.localization->setSelectedLanguage(AppLanguage::en);
    QVERIFY2(error.startsWith(failed), qPrintable(error));
    QVERIFY2(error.contains(reason) || error.contains(blocked), qPrintable(error));
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsTransfer::importResults_data() {
    QTest::addColumn<QByteArray>("content");
    // The number the message should report, or -1 for a file that must be refused.
    QTest::addColumn<int>("added");
    // An empty list is a valid file: the import succeeds and reports 0, not an error.
    QTest::newRow("an empty list") << QByteArray("[]") << 0;
    // Three commands in the file, but "B1" sits inside "B". Only the top level counts, hence 2.
    QTest::newRow("two commands") << StorageFormat::encode({item("A"), item("B", {}, {item("B1")})}) << 2;
    QTest::newRow("not a command list") << QByteArray(R"({"title": "shopping list"})") << -1;
    QTest::newRow("not JSON at all") << QByteArray("Dear diary") << -1;
}

void TestSettingsTransfer::importResults() {
    QFETCH(QByteArray, content);
    QFETCH(int, added);
    Environment env;
    QVERIFY(env.open());
    const QString file = env.dir.filePath("import.json");
    QVERIFY(TestSupport::writeFile(file, content));

    env.desk.openAnswers = {file};
    env.controller->importCommands();
    if (added < 0) {
        QVERIFY(!env.controller->transferStatusMessage());
        // Which file and why, in the user's words; the reader's own detail follows.
        QCOMPARE(env.controller->transferErrorMessage(),
                 std::optional<QString>(L10n::format("settings.storage.import_failed", QString("import.json"),
                                                     StorageFormat::readFile(file).error().description)));
        QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
        return;
    }
    QCOMPARE(env.controller->transferStatusMessage(),
             std::optional<QString>(L10n::format("settings.storage.import_success", added)));
    // "Build" plus the imported top-level commands: for the second row 1 + 2 = 3.
    QCOMPARE(readTree(env.storageFile()).size(), 1 + added);
}

// Reading the chosen file works here and saving the result does not. The user must then see the
// save error, not a message of success.
void TestSettingsTransfer::importWhoseSaveFailedReportsTheSaveError() {
    Environment env;
    QVERIFY(env.open());
    const QString exported = env.dir.filePath("exported.json");
    QVERIFY(StoreFixture::writeTree(exported, {item("Deploy")}));
    // The storage moves to where it cannot be written again.
    env.controller.reset();
    // The new store uses the same settings, but a file in a folder that refuses writing.
    env.store = StoreFixture::makeStore(unwritableFolder(env.dir) + "/commands.json", *env.defaults);
    // A controller works on the services it was given, so the old one was dropped before its store
    // was replaced and a new one is made from the present set.
    env.controller = std::make_unique<SettingsController>(env.services());

    env.desk.openAnswers = {exported};
    env.controller->importCommands();
    QVERIFY(!env.controller->transferStatusMessage());
    QVERIFY(env.store->lastSaveFailed());
    // The text is the store's own, without the "import failed" sentence, since the file to import
    // was fine.
    QCOMPARE(env.controller->transferErrorMessage(), env.store->storageErrorMessage());

    const QString project = env.dir.filePath("project");
    // The Makefile has a usable target, so this import too gets as far as saving before it fails.
    QVERIFY(TestSupport::writeFile(project + "/Makefile", "build:\n\techo\n"));
    env.desk.folderAnswers = {project};
    env.controller->importProject();
    // The folder is read off the interface thread; the outcome arrives on a later turn.
    QTRY_COMPARE(env.controller->transferErrorMessage(), env.store->storageErrorMessage());
    QVERIFY(!env.controller->transferStatusMessage());
}

void TestSettingsTransfer::projectImportResults_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // The texts in this column are formatted while the table is filled, before the body opens its
    // Environment. They match only if the same language is in force both times.
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failed");
    // Two targets, "build" and "test"; naming "build" again as a prerequisite of "test" does not
    // raise the count.
    QTest::newRow("two make targets")
        << "Makefile" << QByteArray("build:\n\tcc\ntest: build\n\t./t\n")
        << L10n::format("settings.storage.import_project_success", QString("web"), QString("2")) << false;
    QTest::newRow("no scripts") << "README" << QByteArray("hello") << QString() << true;
    QTest::newRow("broken package.json") << "package.json" << QByteArray("{ scripts") << QString() << true;
}

void TestSettingsTransfer::projectImportResults() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, status);
    QFETCH(bool, failed);
    Environment env;
    QVERIFY(env.open());
    const QString project = env.dir.filePath("web");
    QVERIFY(TestSupport::writeFile(project + "/" + fileName, content));

    env.desk.folderAnswers = {project};
    env.controller->importProject();
    // Waits for either message, so a row with the wrong outcome goes on to a clear failure below
    // instead of running into the timeout.
    QTRY_VERIFY(env.controller->transferStatusMessage() || env.controller->transferErrorMessage());
    if (failed) {
        QVERIFY(!env.controller->transferStatusMessage());
        QVERIFY(env.controller->transferErrorMessage());
        if (fileName == "README")
            QCOMPARE(*env.controller->transferErrorMessage(),
                     L10n::string("settings.storage.import_project_empty"));
        QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
        return;
    }
    QCOMPARE(env.controller->transferStatusMessage(), std::optional<QString>(status));
    // The project arrives as one top-level entry named after its folder, although the message
    // counts two commands.
    QCOMPARE(names(readTree(env.storageFile())), (QStringList{"Build", "web"}));
}

void TestSettingsTransfer::cancelledPanelClearsTheLine_data() {
    QTest::addColumn<Action>("action");
    QTest::newRow("change location") << Action([](SettingsController &c) { c.changeStorageLocation(); });
    QTest::newRow("export") << Action([](SettingsController &c) { c.exportCommands(); });
    QTest::newRow("import") << Action([](SettingsController &c) { c.importCommands(); });
    QTest::newRow("import project") << Action([](SettingsController &c) { c.importProject(); });
}

// Cancelling a picker is not an error, but the line about the previous action must not stay as if
// it belonged to this one.
void TestSettingsTransfer::cancelledPanelClearsTheLine() {
    QFETCH(Action, action);
    Environment env;
    QVERIFY(env.open());
    // An empty folder has nothing to import, which is a sure way to get an error line that can be
    // cleared.
    env.desk.folderAnswers = {env.dir.filePath("empty")};
    QVERIFY(QDir().mkpath(env.dir.filePath("empty")));
    env.controller->importProject();
    QTRY_VERIFY(env.controller->transferErrorMessage());
    // Made after the first import has ended, so its signals are not counted.
    QSignalSpy transfer(env.controller.get(), &SettingsController::transferChanged);

    // The only queued answer went to the first import, so the picker opened here comes back
    // cancelled.
    action(*env.controller);
    QVERIFY(!env.controller->transferStatusMessage());
    QVERIFY(!env.controller->transferErrorMessage());
    // One signal for the clearing, and none for a result that does not exist.
    QCOMPARE(transfer.size(), 1);
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsTransfer::revealShowsTheFileOrItsFolder() {
    Environment env;
    QVERIFY(env.open());
    env.desk.openAnswers = {env.dir.filePath("missing.json")};
    env.controller->importCommands();
    // Kept to show that a reveal that works leaves the status as it found it.
    const auto line = env.controller->transferStatusMessage();

    env.controller->revealStorageFile();
    QCOMPARE(env.desk.revealed, QStringList{env.storageFile()});
    // Without the file there is nothing to select, so the second call falls back to opening the
    // folder.
    QVERIFY(QFile::remove(env.storageFile()));
    env.controller->revealStorageFile();
    QCOMPARE(env.desk.openedFolders, QStringList{env.dir.filePath("store")});
    QCOMPARE(env.controller->transferStatusMessage(), line);
    QVERIFY(!env.controller->transferErrorMessage());
}

void TestSettingsTransfer::revealWithoutAFileManagerSaysSo_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("the file") << true;
    QTest::newRow("the folder of a missing file") << false;
}

void TestSettingsTransfer::revealWithoutAFileManagerSaysSo() {
    QFETCH(bool, fileExists);
    Environment env;
    QVERIFY(env.open());
    // Requests are still recorded by the desk, but answered as failed.
    env.desk.fileManager = false;
    if (!fileExists)
        QVERIFY(QFile::remove(env.storageFile()));
    env.controller->revealStorageFile();
    // One request in either row, 1 + 0 for the file and 0 + 1 for the folder: after a failure the
    // other way is not tried as well.
    QCOMPARE(env.desk.revealed.size() + env.desk.openedFolders.size(), 1);
    QCOMPARE(env.controller->transferErrorMessage(), L10n::string("settings.storage.reveal_failed"));
    QVERIFY(!env.controller->transferStatusMessage());
}

void TestSettingsTransfer::dialogsOpenWhereTheUserLooks_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("inStorageFolder");
    // For a save dialog: what choosing an existing file means.
    QTest::addColumn<std::optional<FileChooser::ExistingFile>>("existing");
    using Existing = std::optional<FileChooser::ExistingFile>;
    // An existing file there becomes the tree: no question about replacing it.
    QTest::newRow("change location") << Action([](SettingsController &c) { c.changeStorageLocation(); })
                                     << true << Existing(FileChooser::ExistingFile::use);
    // A copy for elsewhere starts in the home folder, and an existing file there would be lost, so
    // it counts as a replacement.
    QTest::newRow("export") << Action([](SettingsController &c) { c.exportCommands(); }) << false
                            << Existing(FileChooser::ExistingFile::replace);
    // An open dialog has no such choice, so the column is empty and the body expects no entry in
    // existingFiles.
    QTest::newRow("import") << Action([](SettingsController &c) { c.importCommands(); }) << false
                            << Existing();
}

// No answers are queued, so the dialog is cancelled; the desk has by then noted the folder and the
// meaning of an existing file, which is all that is compared.
void TestSettingsTransfer::dialogsOpenWhereTheUserLooks() {
    QFETCH(Action, action);
    QFETCH(bool, inStorageFolder);
    QFETCH(std::optional<FileChooser::ExistingFile>, existing);
    Environment env;
    QVERIFY(env.open());
    action(*env.controller);
    QCOMPARE(env.desk.dialogFolders,
             QStringList{inStorageFolder ? env.dir.filePath("store") : QDir::homePath()});
    QCOMPARE(env.desk.existingFiles,
             existing ? QList<FileChooser::ExistingFile>{*existing} : QList<FileChooser::ExistingFile>{});
}

// Pickers and file manager are played by the desk, so a core application is enough. It also
// provides the event loop that the waits for importProject() depend on.
QTEST_GUILESS_MAIN(TestSettingsTransfer)
#include "tst_settingstransfer.moc"
