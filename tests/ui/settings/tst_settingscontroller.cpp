// The settings window's logic without widgets: each control's effect on the object that owns the setting
// and on the settings file, and the window following changes made elsewhere.
#include "SettingsFixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace SettingsFixture;
using Setter = std::function<void(SettingsController &)>;
using Getter = std::function<QVariant(SettingsController &)>;
// Sets up a real SettingsController over the objects of an Environment and checks that a change
// arrives in three places: the owning object, the stored settings and the signals a section
// listens to. Each test body opens an Environment of its own, so stores and settings files do not
// carry over. The interface language is different: displayName() takes no controller and still
// follows it, so tests that leave English behind switch back before they end. External conditions
// are played by env.desk and env.workspace, whose fields a test changes before the call that
// should notice them. The two metatype declarations let std::function values travel through the
// data table.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

class TestSettingsController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two by name: the slot ending in _data fills the table first, then the slot
    // without the suffix runs once per row.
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
    void followsChangesMadeElsewhere();
};

// A row holds the setter to call, a getter for the owner, the key in the settings file and the
// value expected under it. A new setting is covered by adding a row here; the body stays as it is.
void TestSettingsController::everySettingReachesItsOwnerAndTheSettingsFile_data() {
    QTest::addColumn<Setter>("set");
    // Answers whether the owner holds the new value, not the value itself, so one toBool() in the
    // body serves enums, switches and the language alike.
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
    // Asks for the effective code rather than the selected language, which shows that the choice
    // was applied and not just remembered.
    QTest::newRow("language") << Setter([](SettingsController &c) { c.setSelectedLanguage(AppLanguage::ru); })
                              << Getter([](SettingsController &c) {
                                     return QVariant(c.localization().effectiveLanguageCode() == "ru");
                                 })
                              << LocalizationManager::settingsKey << QVariant("ru");
}

// Runs one row: call the setter through the controller, then look at the owner, the stored key and
// the signals in turn.
void TestSettingsController::everySettingReachesItsOwnerAndTheSettingsFile() {
    QFETCH(Setter, set);
    QFETCH(Getter, owner);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    Environment env;
    QVERIFY(env.open());
    // The spies are made after open(), so signals sent while the environment is set up cannot
    // satisfy the check below.
    QSignalSpy settings(env.controller.get(), &SettingsController::settingsChanged);
    QSignalSpy general(env.controller.get(), &SettingsController::generalChanged);
    QSignalSpy language(env.controller.get(), &SettingsController::languageChanged);

    set(*env.controller);
    QVERIFY(owner(*env.controller).toBool());
    // Both sides are compared as text, because a stored switch may come back as a string:
    // QVariant(true).toString() gives "true", which equals a stored "true".
    QCOMPARE(env.storedSetting(key).toString(), expected.toString());
    // Whatever changed, one of the window's sections hears of it.
    QVERIFY(settings.size() + general.size() + language.size() > 0);
    // The language row has switched the texts to Russian, and that choice reaches beyond this
    // Environment.
    env.localization->setSelectedLanguage(AppLanguage::en);
}

// Goes through on, off and a failed on. The state is judged by the desktop file on disk as well as
// by the controller's answer.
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
    // Created only now, so it counts signals of the failing attempt and not those of the two
    // switches before.
    QSignalSpy general(&settings, &SettingsController::generalChanged);
    settings.setLaunchAtLogin(true);
    QVERIFY(!settings.launchAtLoginIsOn());
    QVERIFY(settings.launchAtLoginError());
    // The error is an optional string: present but empty would show a failure without a reason, so
    // both are checked.
    QVERIFY(!settings.launchAtLoginError()->isEmpty());
    // The switch is told to show the real state again, although that state did not change.
    QVERIFY(!general.isEmpty());
}

void TestSettingsController::takenHotKeyIsReportedButNeverForOff() {
    Environment env;
    // Set before open(), because the hot key is first registered while the environment opens.
    env.desk.hotKeyTaken = true;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QVERIFY(settings.hotKeyUnavailable());

    // The desk still reports the key as taken here. With the preset off there is no key to claim,
    // so the warning has to go.
    settings.setHotKeyPreset(GlobalHotKeyPreset::off);
    QVERIFY(!settings.hotKeyUnavailable());

    env.desk.hotKeyTaken = false;
    // Picking a preset registers again, so the freed key is noticed without reopening anything.
    settings.setHotKeyPreset(GlobalHotKeyPreset::ctrlOptionR);
    QVERIFY(!settings.hotKeyUnavailable());
    QCOMPARE(settings.hotKeyPreset(), GlobalHotKeyPreset::ctrlOptionR);
}

void TestSettingsController::detectedSystemLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("name");
    // The list is in order of preference: "sv-SE" has no translation and is passed over, then
    // "de-CH" is served by German although its region differs.
    QTest::newRow("unsupported, then German") << QStringList{"sv-SE", "de-CH"} << "Deutsch";
    // With no match in the whole list the result falls back to English.
    QTest::newRow("only unsupported") << QStringList{"sv", "fi"} << "English";
    QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR"} << "Português (Brasil)";
}

void TestSettingsController::detectedSystemLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(QString, name);
    Environment env;
    QVERIFY(env.open({}, preferred));
    // Detection does not alter the choice itself: it stays on system, and only the caption names
    // the language found.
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
    // Guards the comparison above: if the Russian text equalled the English one, it would pass
    // without any language change.
    QVERIFY(settings.string("settings.section.general") != english);
    // The hot key's "off" row is one of the texts that the rebuilt pickers show.
    QCOMPARE(displayName(GlobalHotKeyPreset::off),
             L10n::bundle("ru", L10n::defaultHostRoot())->text("settings.hotkey.off").value());

    // Back to the system choice, which resolves to English here as before: the caption still has to
    // appear, so the window hears of it.
    language.clear();
    settings.setSelectedLanguage(AppLanguage::en);
    // Drops the signals of the step to English. What counts is the next step, from English to
    // system, where the selection changes but the texts do not.
    language.clear();
    settings.setSelectedLanguage(AppLanguage::system);
    QVERIFY(!language.isEmpty());
}

void TestSettingsController::terminalsAreTestedOnEveryLook() {
    Environment env;
    QVERIFY(env.open());
    // Turns the rows into short marks such as "kitty-" for missing and "kitty+" for installed, so
    // one comparison covers names, order and state.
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
    // The four rows compared above plus tmux, which is listed whether or not it is installed.
    QCOMPARE(env.controller->terminalRows().size(), 5);

    // Installed behind the controller's back, with no signal or reload. The next call must see it,
    // so the rows cannot be kept from an earlier look.
    env.workspace.applications.insert("net.kovidgoyal.kitty", "/usr/bin/kitty");
    QCOMPARE(rowsNow(), (QStringList{"iTerm2-", "Ghostty-", "kitty+", "WezTerm-"}));
}

void TestSettingsController::permissionButtonsOpenThePanes() {
    Environment env;
    QVERIFY(env.open());
    SettingsController &settings = *env.controller;
    QVERIFY(settings.accessibilityTrusted());
    // The permission is asked for anew on each query, so withdrawing it shows at once.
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

// Here the changes come from the store and the hot key manager, not from the controller's setters,
// and the controller has to pass them on.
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
    // Exactly one signal: a move is announced once.
    QCOMPARE(storage.size(), 1);
    QCOMPARE(settings.storageFilePath(), moved);

    BackgroundRunRecord record;
    record.commandName = "Stop me";
    record.exitCode = CommandStore::stoppedJobExitCode;
    env.store->setRecentBackgroundRuns({record});
    QCOMPARE(history.size(), 1);
    QCOMPARE(settings.recentBackgroundRuns().constFirst().commandName, QString("Stop me"));
    QCOMPARE(SettingsController::exitText(record.exitCode), QString("exit 15"));
    // Success is shown as a bare number, while other codes get the "exit" prefix, as in "exit 15".
    QCOMPARE(SettingsController::exitText(0), QString("0"));

    env.desk.hotKeyTaken = true;
    // Changing the desk's flag tells nobody; the conflict comes to light when the key is
    // registered again.
    env.hotKeys->registerHotKey();
    QVERIFY(!general.isEmpty());
    QVERIFY(settings.hotKeyUnavailable());

    // The popover switches the shell profile on from its error banner.
    env.store->setLoadShellProfile(true);
    // The spy has watched since the start, so a count of one also shows that the move, the history
    // and the hot key did not raise settingsChanged.
    QCOMPARE(values.size(), 1);
}

// Runs under QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settingscontroller.moc"
