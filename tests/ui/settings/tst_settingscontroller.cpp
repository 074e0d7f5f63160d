// The settings window's logic without widgets: each control's effect on the object that owns the setting
// and on the settings file, the storage actions with real files and answered pickers, and the window
// following changes made elsewhere.
#include "SettingsFixture.h"

#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"

#include <QSignalSpy>
#include <QtTest>

using namespace SettingsFixture;
using StoreFixture::item;
using StoreFixture::names;
using StoreFixture::readTree;
using Setter = std::function<void(SettingsController &)>;
using Getter = std::function<QVariant(SettingsController &)>;
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class TestSettingsController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySettingReachesItsOwnerAndTheSettingsFile_data();
    void everySettingReachesItsOwnerAndTheSettingsFile();
    void launchAtLoginWritesTheAutostartEntryAndShowsItsFailure();
    void takenHotKeyIsReportedButNeverForOff();
    void detectedSystemLanguage_data();
    void detectedSystemLanguage();
    void languageChoiceChangesTextsAtOnce();
    void terminalsAreTestedOnEveryLook();
    void permissionButtonsOpenThePanes();
    void updateCheckNeedsAnUpdater();
    void movingTheStorageAndBack();
    void failedMoveLeavesEverythingInPlace_data();
    void failedMoveLeavesEverythingInPlace();
    void exportWritesACopyThatImportsAgain();
    void exportOntoTheStorageFileKeepsAnUnreadableOne();
    void exportIntoAnUnwritableFolderFails();
    void importResults_data();
    void importResults();
    void importWhoseSaveFailedReportsTheSaveError();
    void projectImportResults_data();
    void projectImportResults();
    void cancelledPanelClearsTheLine_data();
    void cancelledPanelClearsTheLine();
    void revealShowsTheFileOrItsFolder();
    void followsChangesMadeElsewhere();
};

void TestSettingsController::everySettingReachesItsOwnerAndTheSettingsFile_data() {
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("owner");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("interface size") << Setter([](SettingsController &c) {
        c.setUiScale(UIScale::large);
    }) << Getter([](SettingsController &c) { return QVariant(c.store().uiScale() == UIScale::large); })
                                    << CommandStore::uiScaleKey << QVariant("large");
    QTest::newRow("empty directory") << Setter([](SettingsController &c) {
        c.setEmptyDirectoryBehavior(EmptyDirectoryBehavior::root);
    }) << Getter([](SettingsController &c) {
        return QVariant(c.store().emptyDirectoryBehavior() == EmptyDirectoryBehavior::root);
    }) << CommandStore::emptyDirectoryBehaviorKey
                                     << QVariant("root");
    QTest::newRow("shell profile") << Setter([](SettingsController &c) {
        c.setLoadShellProfile(true);
    }) << Getter([](SettingsController &c) { return QVariant(c.store().loadShellProfile()); })
                                   << CommandStore::loadShellProfileKey << QVariant(true);
    QTest::newRow("direct link runs")
        << Setter([](SettingsController &c) { c.setAllowDirectLinkRuns(true); })
        << Getter([](SettingsController &c) { return QVariant(c.store().allowDirectLinkRuns()); })
        << CommandStore::allowDirectLinkRunsKey << QVariant(true);
    QTest::newRow("hot key") << Setter([](SettingsController &c) {
        c.setHotKeyPreset(GlobalHotKeyPreset::optionSpace);
    }) << Getter([](SettingsController &c) {
        return QVariant(c.hotKeyPreset() == GlobalHotKeyPreset::optionSpace);
    }) << HotKeyManager::settingsKey
                             << QVariant("optionSpace");
    QTest::newRow("language") << Setter([](SettingsController &c) { c.setSelectedLanguage(AppLanguage::ru); })
                              << Getter([](SettingsController &c) {
                                     return QVariant(c.localization().effectiveLanguageCode() == "ru");
                                 })
                              << LocalizationManager::settingsKey << QVariant("ru");
}

void TestSettingsController::everySettingReachesItsOwnerAndTheSettingsFile() {
    QFETCH(Setter, set);
    QFETCH(Getter, owner);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    Environment env;
    QVERIFY(env.open());
    QSignalSpy settings(env.controller.get(), &SettingsController::settingsChanged);
    QSignalSpy general(env.controller.get(), &SettingsController::generalChanged);
    QSignalSpy language(env.controller.get(), &SettingsController::languageChanged);

    set(*env.controller);
    QVERIFY(owner(*env.controller).toBool());
    QCOMPARE(env.storedSetting(key).toString(), expected.toString());
    // Whatever changed, one of the window's sections hears of it.
    QVERIFY(settings.size() + general.size() + language.size() > 0);
    env.localization->setSelectedLanguage(AppLanguage::en);
}

void TestSettingsController::launchAtLoginWritesTheAutostartEntryAndShowsItsFailure() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    const QString entry = env.autostartFolder() + "/zorvane.desktop";
    QVERIFY(!settings.launchAtLoginIsOn());

    settings.setLaunchAtLogin(true);
    QVERIFY(settings.launchAtLoginIsOn());
    QVERIFY(QFile::exists(entry));
    QVERIFY(!settings.launchAtLoginError());

    settings.setLaunchAtLogin(false);
    QVERIFY(!QFile::exists(entry));

    // A plain file where the autostart folder belongs: the entry cannot be written.
    QVERIFY(QDir(env.autostartFolder()).removeRecursively());
    QVERIFY(TestSupport::writeFile(env.autostartFolder(), "not a folder"));
    QSignalSpy general(&settings, &SettingsController::generalChanged);
    settings.setLaunchAtLogin(true);
    QVERIFY(!settings.launchAtLoginIsOn());
    QVERIFY(settings.launchAtLoginError());
    QVERIFY(!settings.launchAtLoginError()->isEmpty());
    // The switch is told to show the real state again, although that state did not change.
    QVERIFY(!general.isEmpty());
}

void TestSettingsController::takenHotKeyIsReportedButNeverForOff() {
    Environment env;
    env.desk.hotKeyTaken = true;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QVERIFY(settings.hotKeyUnavailable());

    settings.setHotKeyPreset(GlobalHotKeyPreset::off);
    QVERIFY(!settings.hotKeyUnavailable());

    env.desk.hotKeyTaken = false;
    settings.setHotKeyPreset(GlobalHotKeyPreset::ctrlOptionR);
    QVERIFY(!settings.hotKeyUnavailable());
    QCOMPARE(settings.hotKeyPreset(), GlobalHotKeyPreset::ctrlOptionR);
}

void TestSettingsController::detectedSystemLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("name");
    QTest::newRow("unsupported, then German") << QStringList{"sv-SE", "de-CH"} << "Deutsch";
    QTest::newRow("only unsupported") << QStringList{"sv", "fi"} << "English";
    QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR"} << "Português (Brasil)";
}

void TestSettingsController::detectedSystemLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(QString, name);
    Environment env;
    QVERIFY(env.open({}, preferred));
    QCOMPARE(env.controller->selectedLanguage(), AppLanguage::system);
    QCOMPARE(env.controller->detectedSystemLanguageName(), name);
    env.localization->setSelectedLanguage(AppLanguage::en);
}

void TestSettingsController::languageChoiceChangesTextsAtOnce() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    const QString english = settings.string("settings.section.general");
    QSignalSpy language(&settings, &SettingsController::languageChanged);

    settings.setSelectedLanguage(AppLanguage::ru);
    QVERIFY(!language.isEmpty());
    QCOMPARE(settings.string("settings.section.general"),
             L10n::bundle("ru", L10n::defaultHostRoot())->text("settings.section.general").value());
    QVERIFY(settings.string("settings.section.general") != english);
    // The hot key's "off" row is one of the texts that the rebuilt pickers show.
    QCOMPARE(displayName(GlobalHotKeyPreset::off),
             L10n::bundle("ru", L10n::defaultHostRoot())->text("settings.hotkey.off").value());

    // Back to the system choice, which resolves to English here as before: the caption still has to
    // appear, so the window hears of it.
    language.clear();
    settings.setSelectedLanguage(AppLanguage::en);
    language.clear();
    settings.setSelectedLanguage(AppLanguage::system);
    QVERIFY(!language.isEmpty());
}

void TestSettingsController::terminalsAreTestedOnEveryLook() {
    Environment env;
    QVERIFY(env.open());
    const auto rowsNow = [&] {
        QStringList found;
        for (const auto &row : env.controller->terminalRows()) {
            if (row.terminal != TargetTerminal::tmux)
                found.append(row.name + (row.installed ? "+" : "-"));
        }
        return found;
    };
    // iTerm2 is never found on this desktop; tmux depends on the machine and is left out of the check.
    QCOMPARE(rowsNow(), (QStringList{"iTerm2-", "Ghostty-", "kitty-", "WezTerm-"}));
    QCOMPARE(env.controller->terminalRows().size(), 5);

    env.workspace.applications.insert("net.kovidgoyal.kitty", "/usr/bin/kitty");
    QCOMPARE(rowsNow(), (QStringList{"iTerm2-", "Ghostty-", "kitty+", "WezTerm-"}));
}

void TestSettingsController::permissionButtonsOpenThePanes() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QVERIFY(settings.accessibilityTrusted());
    env.desk.trusted = false;
    QVERIFY(!settings.accessibilityTrusted());

    settings.openAutomationSettings();
    QCOMPARE(env.desk.automationPanes, 1);
    // Also when the permission is there already, the button opens the pane.
    env.desk.trusted = true;
    settings.requestAccessibility();
    QCOMPARE(env.desk.accessibilityPanes, 1);
}

void TestSettingsController::updateCheckNeedsAnUpdater() {
    Environment env;
    QVERIFY(env.open());
    QCOMPARE(env.controller->versionText(), QString("1.4.2 (57)"));
    QVERIFY(!env.controller->canCheckForUpdates());
    // Without an updater the check does nothing rather than fail.
    env.controller->checkForUpdates();
}

void TestSettingsController::movingTheStorageAndBack() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    const QString moved = env.dir.filePath("elsewhere/my-commands.json");
    QVERIFY(QDir().mkpath(env.dir.filePath("elsewhere")));
    QSignalSpy storage(&settings, &SettingsController::storageChanged);

    env.desk.saveAnswers = {moved};
    settings.changeStorageLocation();
    QCOMPARE(env.desk.proposedNames, QStringList{"commands.json"});
    QCOMPARE(settings.storageFilePath(), moved);
    QVERIFY(settings.hasCustomStoragePath());
    QCOMPARE(names(readTree(moved)), QStringList{"Build"});
    QCOMPARE(settings.transferStatusMessage(),
             std::optional<QString>(
                 L10n::format("settings.storage.location_updated", QString("my-commands.json"))));
    QVERIFY(!settings.transferErrorMessage());
    QCOMPARE(env.storedSetting(StorageService::customStoragePathKey).toString(), moved);
    QVERIFY(!storage.isEmpty());

    settings.resetStorageLocation();
    QCOMPARE(settings.storageFilePath(), StorageService::defaultFileURL());
    QVERIFY(!settings.hasCustomStoragePath());
    QVERIFY(!env.storedSetting(StorageService::customStoragePathKey).isValid());
    QCOMPARE(
        settings.transferStatusMessage(),
        std::optional<QString>(L10n::format("settings.storage.location_updated", QString("commands.json"))));
}

void TestSettingsController::failedMoveLeavesEverythingInPlace_data() {
    QTest::addColumn<bool>("notACommandFile");
    QTest::newRow("read-only folder") << false;
    QTest::newRow("a file that is not a command file") << true;
}

void TestSettingsController::failedMoveLeavesEverythingInPlace() {
    QFETCH(bool, notACommandFile);
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QString target = unwritableFolder(env.dir) + "/commands.json";
    if (notACommandFile) {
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
    if (notACommandFile)
        QCOMPARE(TestSupport::readFile(target), QByteArray(R"({"title": "shopping list"})"));
}

void TestSettingsController::exportWritesACopyThatImportsAgain() {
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
    QCOMPARE(readTree(exported), env.store->commands());
    QCOMPARE(settings.storageFilePath(), env.storageFile());

    env.desk.openAnswers = {exported};
    settings.importCommands();
    QCOMPARE(settings.transferStatusMessage(),
             std::optional<QString>(L10n::format("settings.storage.import_success", 1)));
    const QList<CommandItem> tree = readTree(env.storageFile());
    QCOMPARE(names(tree), (QStringList{"Build", "Build"}));
    QVERIFY(tree[0].id != tree[1].id);
}

void TestSettingsController::exportOntoTheStorageFileKeepsAnUnreadableOne() {
    Environment env;
    QVERIFY(env.open());
    QVERIFY(TestSupport::writeFile(env.storageFile(), "not json"));
    env.store->loadCommands();
    QVERIFY(env.store->storageFileUnreadable());

    env.desk.saveAnswers = {env.dir.filePath("store/../store/commands.json")};
    env.controller->exportCommands();
    QVERIFY(env.controller->transferStatusMessage());
    const QStringList backups =
        QDir(env.dir.filePath("store")).entryList({"commands.unreadable-*.json"}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(TestSupport::readFile(env.dir.filePath("store/" + backups.constFirst())),
             QByteArray("not json"));
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsController::exportIntoAnUnwritableFolderFails() {
    Environment env;
    QVERIFY(env.open());
    env.desk.saveAnswers = {unwritableFolder(env.dir) + "/zorvane-commands.json"};
    env.controller->exportCommands();
    QVERIFY(!env.controller->transferStatusMessage());
    QVERIFY(env.controller->transferErrorMessage());
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsController::importResults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("added");
    QTest::newRow("an empty list") << QByteArray("[]") << 0;
    QTest::newRow("two commands") << StorageFormat::encode({item("A"), item("B", {}, {item("B1")})}) << 2;
    QTest::newRow("not a command list") << QByteArray(R"({"title": "shopping list"})") << -1;
    QTest::newRow("not JSON at all") << QByteArray("Dear diary") << -1;
}

void TestSettingsController::importResults() {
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
        QCOMPARE(env.controller->transferErrorMessage(),
                 std::optional<QString>(StorageFormat::readFile(file).error().description));
        QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
        return;
    }
    QCOMPARE(env.controller->transferStatusMessage(),
             std::optional<QString>(L10n::format("settings.storage.import_success", added)));
    QCOMPARE(readTree(env.storageFile()).size(), 1 + added);
}

void TestSettingsController::importWhoseSaveFailedReportsTheSaveError() {
    Environment env;
    QVERIFY(env.open());
    const QString exported = env.dir.filePath("exported.json");
    QVERIFY(StoreFixture::writeTree(exported, {item("Deploy")}));
    // The storage moves to where it cannot be written again.
    env.controller.reset();
    env.store = StoreFixture::makeStore(unwritableFolder(env.dir) + "/commands.json", *env.defaults);
    env.controller = std::make_unique<SettingsController>(env.services());

    env.desk.openAnswers = {exported};
    env.controller->importCommands();
    QVERIFY(!env.controller->transferStatusMessage());
    QVERIFY(env.store->lastSaveFailed());
    QCOMPARE(env.controller->transferErrorMessage(), env.store->storageErrorMessage());

    const QString project = env.dir.filePath("project");
    QVERIFY(TestSupport::writeFile(project + "/Makefile", "build:\n\techo\n"));
    env.desk.folderAnswers = {project};
    env.controller->importProject();
    QVERIFY(!env.controller->transferStatusMessage());
    QCOMPARE(env.controller->transferErrorMessage(), env.store->storageErrorMessage());
}

void TestSettingsController::projectImportResults_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failed");
    QTest::newRow("two make targets")
        << "Makefile" << QByteArray("build:\n\tcc\ntest: build\n\t./t\n")
        << L10n::format("settings.storage.import_project_success", QString("web"), QString("2")) << false;
    QTest::newRow("no scripts") << "README" << QByteArray("hello") << QString() << true;
    QTest::newRow("broken package.json") << "package.json" << QByteArray("{ scripts") << QString() << true;
}

void TestSettingsController::projectImportResults() {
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
    QCOMPARE(names(readTree(env.storageFile())), (QStringList{"Build", "web"}));
}

void TestSettingsController::cancelledPanelClearsTheLine_data() {
    QTest::addColumn<Setter>("action");
    QTest::newRow("change location") << Setter([](SettingsController &c) { c.changeStorageLocation(); });
    QTest::newRow("export") << Setter([](SettingsController &c) { c.exportCommands(); });
    QTest::newRow("import") << Setter([](SettingsController &c) { c.importCommands(); });
    QTest::newRow("import project") << Setter([](SettingsController &c) { c.importProject(); });
}

void TestSettingsController::cancelledPanelClearsTheLine() {
    QFETCH(Setter, action);
    Environment env;
    QVERIFY(env.open());
    env.desk.folderAnswers = {env.dir.filePath("empty")};
    QVERIFY(QDir().mkpath(env.dir.filePath("empty")));
    env.controller->importProject();
    QVERIFY(env.controller->transferErrorMessage());
    QSignalSpy transfer(env.controller.get(), &SettingsController::transferChanged);

    action(*env.controller);
    QVERIFY(!env.controller->transferStatusMessage());
    QVERIFY(!env.controller->transferErrorMessage());
    QCOMPARE(transfer.size(), 1);
    QCOMPARE(names(readTree(env.storageFile())), QStringList{"Build"});
}

void TestSettingsController::revealShowsTheFileOrItsFolder() {
    Environment env;
    QVERIFY(env.open());
    env.desk.openAnswers = {env.dir.filePath("missing.json")};
    env.controller->importCommands();
    const auto line = env.controller->transferStatusMessage();

    env.controller->revealStorageFile();
    QCOMPARE(env.desk.revealed, QStringList{env.storageFile()});
    QVERIFY(QFile::remove(env.storageFile()));
    env.controller->revealStorageFile();
    QCOMPARE(env.desk.openedFolders, QStringList{env.dir.filePath("store")});
    QCOMPARE(env.controller->transferStatusMessage(), line);
}

void TestSettingsController::followsChangesMadeElsewhere() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QSignalSpy storage(&settings, &SettingsController::storageChanged);
    QSignalSpy history(&settings, &SettingsController::historyChanged);
    QSignalSpy general(&settings, &SettingsController::generalChanged);
    QSignalSpy values(&settings, &SettingsController::settingsChanged);

    const QString moved = env.dir.filePath("moved.json");
    QVERIFY(env.store->setCustomStorageLocation(moved));
    QCOMPARE(storage.size(), 1);
    QCOMPARE(settings.storageFilePath(), moved);

    BackgroundRunRecord record;
    record.commandName = "Stop me";
    record.exitCode = CommandStore::stoppedJobExitCode;
    env.store->setRecentBackgroundRuns({record});
    QCOMPARE(history.size(), 1);
    QCOMPARE(settings.recentBackgroundRuns().constFirst().commandName, QString("Stop me"));
    QCOMPARE(SettingsController::exitText(record.exitCode), QString("exit 15"));
    QCOMPARE(SettingsController::exitText(0), QString("0"));

    env.desk.hotKeyTaken = true;
    env.hotKeys->registerHotKey();
    QVERIFY(!general.isEmpty());
    QVERIFY(settings.hotKeyUnavailable());

    // The popover switches the shell profile on from its error banner.
    env.store->setLoadShellProfile(true);
    QCOMPARE(values.size(), 1);
}

QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
