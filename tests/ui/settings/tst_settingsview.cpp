// The settings window's widgets, found by object name and driven as a user would: every control acts at
// once on the setting's owner, the page follows its owners and the language, and every control that takes
// the keyboard is named.
#include "SettingsFixture.h"

#include "accessibility/Announcer.h"
#include "app/WindowRouter.h"
#include "core/storage/StorageService.h"
#include "support/AccentedLabels.h"
#include "support/FocusWalk.h"
#include "support/WheelTurn.h"
#include "ui/common/WrappedText.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ToneLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace SettingsFixture;

namespace {

// Searches all descendants, not just direct children, and gives null when no widget of type T
// carries the name. Most callers use the result directly, so the object name is part of the
// contract between the view and these tests.
template <typename T> T *find(QWidget &root, const char *name) {
    return root.findChild<T *>(QString::fromLatin1(name));
}

// Reads the Russian bundle directly, so the expected text does not depend on which language is
// selected at the moment of the comparison.
QString russian(const char *key) {
    return L10n::bundle("ru", L10n::defaultHostRoot())->text(QString::fromLatin1(key)).value();
}

// Picks a row the way the mouse does: the picker reports it as the user's choice.
void choose(QComboBox *picker, const QString &text) {
    // The text must match the whole item, case included; no match gives -1. The check below it
    // returns from this helper only, so after a miss the test is marked failed but its remaining
    // lines still run.
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt keeps for choices made by the user,
    // so the signal is sent by hand after the index is in place.
    Q_EMIT picker->activated(index);
}

// Clicks the box itself: a switch row is as wide as the card, and its middle may lie past the text.
void toggle(QCheckBox *box) {
    // Eight pixels from the left edge at half height: a box 30 pixels high is clicked at (8, 15).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Keeps a view together with the owners it works on. The environment is declared first and so
// outlives the view. Tests that need a special desktop, such as a hot key already taken, change
// env before open(), so the view is built with that state in place.
struct ViewOnEnvironment {
    Environment env;
    std::unique_ptr<SettingsView> view;

    // False means that either the environment did not open or the window was not exposed in time;
    // each test checks the result before touching a widget.
    bool open(const QList<CommandItem> &tree = {StoreFixture::item(QStringLiteral("Build"))}) {
        if (!env.open(tree))
            return false;
        // The environment's own controller is dropped before the view is built; the tests read
        // transfer messages from view->controller() instead.
        env.controller.reset();
        view = std::make_unique<SettingsView>(env.services());
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    // The view goes first, while the owners it follows still exist, and so is not redrawn by the
    // language change after it. The language returns to English because tests compare with
    // L10n::string, which is given no language.
    ~ViewOnEnvironment() {
        view.reset();
        env.localization->setSelectedLanguage(AppLanguage::en);
    }
    // The leading :: picks the free function above; without it the name would mean this member,
    // which takes no root widget.
    template <typename T> T *find(const char *name) { return ::find<T>(*view, name); }
    // Asks whether the widget would show within the view, so a line scrolled out of sight still
    // counts as shown. A name that finds no widget counts as not shown.
    bool shown(const char *name) {
        QWidget *widget = find<QWidget>(name);
        return widget && widget->isVisibleTo(view.get());
    }
};

// The widgets screen readers were told to announce as alerts.
QStringList alerts;
// Installed with Announcer::setObserver. It keeps the object name and drops the message; repeats
// are kept too, so a line announced twice gives two entries.
void recordAlert(QWidget *widget, const QString &) {
    alerts.append(widget->objectName());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Every test builds its own environment, and where there are rows, a new
// one for each row.
class TestSettingsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyKeyboardControlIsNamed_data();
    void everyKeyboardControlIsNamed();
    void tabVisitsThePageInOrder();
    void controlsActAtOnce();
    void languageChoiceRedrawsTheWindowAndItsTitle();
    void warningLinesFollowTheManagers();
    void executionRowsShowTheDesktop();
    void storageButtonsAndTheTransferLine();
    void historyAppearsWithTheFirstBackgroundRun();
    void wheelOverAnUnfocusedPickerScrollsThePage_data();
    void wheelOverAnUnfocusedPickerScrollsThePage();
    void storagePathReadsAsThePath();
    void longTextsStayInsideThePage_data();
    void longTextsStayInsideThePage();
    void closeKeysCloseTheWindowUnlessAPickerIsOpen_data();
    void closeKeysCloseTheWindowUnlessAPickerIsOpen();
    void errorsAreAnnouncedToScreenReaders_data();
    void errorsAreAnnouncedToScreenReaders();
    void labelsKeepTheAccentsOfCapitals();
};

void TestSettingsView::everyKeyboardControlIsNamed_data() {
    // The column's name and type must match the QFETCH in the test, which looks the value up by
    // that name.
    QTest::addColumn<AppLanguage>("language");
    QTest::newRow("English") << AppLanguage::en;
    QTest::newRow("Russian") << AppLanguage::ru;
}

// Switches the language after the window is open, so the names checked are those left by a redraw,
// not just those set at construction.
void TestSettingsView::everyKeyboardControlIsNamed() {
    QFETCH(AppLanguage, language);
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    fixture.env.localization->setSelectedLanguage(language);
    // An empty record is enough to bring up the history section, and the custom location below
    // brings up the reset button. Both are hidden at first and would otherwise be left out of the
    // walk.
    fixture.env.store->setRecentBackgroundRuns({BackgroundRunRecord{}});
    QVERIFY(fixture.env.store->setCustomStorageLocation(fixture.env.dir.filePath("custom.json")));

    const QList<QWidget *> reached = FocusWalk::controls(fixture.view.get());
    const QStringList unnamed = FocusWalk::unnamed(reached, FocusWalk::Name::own);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // Comparing the counts catches a control that the view lists but the keyboard does not reach,
    // or one that is reached but not listed.
    QCOMPARE(reached.size(), fixture.view->focusChain().size());
    QVERIFY(!fixture.view->accessibleName().isEmpty());
}

// Derives the expected stops from the view's own focus chain, then walks from the first control
// for that many stops and compares the two lists in order.
void TestSettingsView::tabVisitsThePageInOrder() {
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    const QList<QWidget *> chain = fixture.view->focusChain();
    QCOMPARE(chain.constFirst()->objectName(), QString("settings.launchAtLoginToggle"));
    const QStringList expected = FocusWalk::stops(chain, fixture.view.get());
    const QStringList walked = FocusWalk::walk(chain.constFirst(), expected.size());
    QCOMPARE(walked, expected);
    // Names one control outright, so two lists that agree only because both are too short do not
    // pass.
    QVERIFY(walked.contains("settings.shellProfileToggle"));
}

// Uses each control once and reads the owner straight after, with no event loop turn and no
// confirming step between. Where the stored setting is read as well, the change must have been
// written and not only held in memory.
void TestSettingsView::controlsActAtOnce() {
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    Environment &env = fixture.env;

    toggle(fixture.find<QCheckBox>("settings.shellProfileToggle"));
    QVERIFY(env.store->loadShellProfile());
    QCOMPARE(env.storedSetting(CommandStore::loadShellProfileKey).toBool(), true);

    toggle(fixture.find<QCheckBox>("settings.directLinksToggle"));
    QVERIFY(env.store->allowDirectLinkRuns());

    choose(fixture.find<QComboBox>("settings.scalePicker"), displayName(UIScale::large));
    QCOMPARE(env.store->uiScale(), UIScale::large);
    // The size is stored as a word, not as its position in the picker, so reordering the picker's
    // rows leaves saved settings valid.
    QCOMPARE(env.storedSetting(CommandStore::uiScaleKey).toString(), QString("large"));

    choose(fixture.find<QComboBox>("settings.emptyDirectoryPicker"),
           displayName(EmptyDirectoryBehavior::root));
    QCOMPARE(env.store->emptyDirectoryBehavior(), EmptyDirectoryBehavior::root);

    choose(fixture.find<QComboBox>("settings.hotKeyPicker"), displayName(GlobalHotKeyPreset::optionSpace));
    QCOMPARE(env.hotKeys->selectedPreset(), GlobalHotKeyPreset::optionSpace);
    QCOMPARE(env.storedSetting(HotKeyManager::settingsKey).toString(), QString("optionSpace"));

    toggle(fixture.find<QCheckBox>("settings.launchAtLoginToggle"));
    QVERIFY(env.launchAtLogin->isEnabled());
    // The switch must have its effect on the system as well: the autostart entry has to exist as a
    // file by the time the click returns.
    QVERIFY(QFile::exists(env.autostartFolder() + "/zorvane.desktop"));

    QTest::mouseClick(fixture.find<QPushButton>("settings.automationButton"), Qt::LeftButton);
    QTest::mouseClick(fixture.find<QPushButton>("settings.accessibilityButton"), Qt::LeftButton);
    // Both counts are read after both clicks, so two buttons wired to the same pane would give 2
    // and 0 instead of 1 and 1.
    QCOMPARE(env.desk.automationPanes, 1);
    QCOMPARE(env.desk.accessibilityPanes, 1);
    QVERIFY(!fixture.find<QPushButton>("settings.checkForUpdatesButton")->isEnabled());

    // A change made elsewhere shows at once.
    env.store->setLoadShellProfile(false);
    // The click at the start of the test left this box checked, so finding it unchecked proves
    // that the view followed the store.
    QVERIFY(!fixture.find<QCheckBox>("settings.shellProfileToggle")->isChecked());
}

// Opens the view through a WindowRouter, because the window title has to follow the language too.
// The texts inside the view are compared at once, the title with a wait.
void TestSettingsView::languageChoiceRedrawsTheWindowAndItsTitle() {
    Environment env;
    QVERIFY(env.open());
    env.controller.reset();
    // The factory ignores the window's ID and environment, since this test opens only the settings
    // window.
    WindowRouter router([&env](const QString &, const WindowEnvironment &) -> QWidget * {
        return new SettingsView(env.services());
    });
    router.setCommandStore(env.store.get());
    router.setLocalization(env.localization.get());
    router.subscribeToLanguageChanges();
    router.openWindow(WindowRouter::settingsWindowID);
    QWidget *window = router.window(WindowRouter::settingsWindowID);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), L10n::string("window.settings"));
    // Shown before a language is chosen and gone once Russian is picked; the second half is
    // checked further down.
    QVERIFY(find<QWidget>(*window, "settings.systemLanguage")->isVisibleTo(window));

    // The language is listed under its own name, so the text is written out here instead of being
    // looked up in a bundle.
    choose(find<QComboBox>(*window, "settings.languagePicker"), QStringLiteral("Русский"));
    QCOMPARE(env.localization->selectedLanguage(), AppLanguage::ru);
    QCOMPARE(find<QLabel>(*window, "settings.general.header")->text(), russian("settings.section.general"));
    // Reads row 0, not the current text, to prove that the rows themselves were translated. The
    // scale picker below is read by its current text, so it must also have kept its selection
    // through the redraw.
    QCOMPARE(find<QComboBox>(*window, "settings.hotKeyPicker")->itemText(0), russian("settings.hotkey.off"));
    QCOMPARE(find<QComboBox>(*window, "settings.scalePicker")->currentText(),
             russian("settings.scale.comfortable"));
    QCOMPARE(find<QComboBox>(*window, "settings.languagePicker")->itemText(0),
             russian("settings.language.system"));
    QCOMPARE(find<QCheckBox>(*window, "settings.shellProfileToggle")->accessibleName(),
             russian("settings.shell_profile.toggle"));
    QVERIFY(!find<QWidget>(*window, "settings.systemLanguage")->isVisibleTo(window));
    // Polls while events are processed, so the title may change a little after the choice.
    QTRY_COMPARE(window->windowTitle(), russian("window.settings"));
    // A screen reader reads the window by its title.
    QCOMPARE(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name),
             russian("window.settings"));
    // This test has no ViewOnEnvironment to set the language back, so it does so itself.
    env.localization->setSelectedLanguage(AppLanguage::en);
}

void TestSettingsView::warningLinesFollowTheManagers() {
    ViewOnEnvironment fixture;
    // Set before open(), so the warning must be there from the first showing and not only after a
    // failed choice.
    fixture.env.desk.hotKeyTaken = true;
    QVERIFY(fixture.open());
    QVERIFY(fixture.shown("settings.hotKeyUnavailable"));
    QVERIFY(!fixture.shown("settings.launchAtLoginError"));

    choose(fixture.find<QComboBox>("settings.hotKeyPicker"), displayName(GlobalHotKeyPreset::off));
    QVERIFY(!fixture.shown("settings.hotKeyUnavailable"));

    // A plain file now stands where the autostart folder should be, so no entry can be created
    // inside it and switching on must fail.
    QVERIFY(TestSupport::writeFile(fixture.env.autostartFolder(), "not a folder"));
    toggle(fixture.find<QCheckBox>("settings.launchAtLoginToggle"));
    QVERIFY(fixture.shown("settings.launchAtLoginError"));
    QCOMPARE(fixture.find<QLabel>("settings.launchAtLoginError")->text(),
             *fixture.env.launchAtLogin->errorMessage());
    // The click itself checks the box; the view has to take that back, because the owner did not
    // become enabled.
    QVERIFY(!fixture.find<QCheckBox>("settings.launchAtLoginToggle")->isChecked());
}

void TestSettingsView::executionRowsShowTheDesktop() {
    ViewOnEnvironment fixture;
    // Only kitty is planted, so it alone reads as detected while ghostty and iTerm2 read as not
    // found. The terminalApp row reads as installed with nothing planted for it.
    fixture.env.workspace.applications.insert("net.kovidgoyal.kitty", "/usr/bin/kitty");
    fixture.env.desk.trusted = false;
    QVERIFY(fixture.open());
    QCOMPARE(fixture.find<QLabel>("settings.terminal.terminalApp")->text(),
             L10n::string("settings.terminal.installed"));
    QCOMPARE(fixture.find<QLabel>("settings.terminal.kitty")->text(),
             L10n::string("settings.terminal.detected"));
    QCOMPARE(fixture.find<QLabel>("settings.terminal.ghostty")->text(),
             L10n::string("settings.terminal.not_found"));
    QCOMPARE(fixture.find<QLabel>("settings.terminal.iTerm2")->text(),
             L10n::string("settings.terminal.not_found"));
    QCOMPARE(fixture.find<QLabel>("settings.accessibilityStatus")->text(),
             L10n::string("settings.permissions.accessibility_missing"));
}

// Follows one transfer line through success, failure and cancellation. The steps depend on each
// other: the reset needs the move before it, and the cancelled export needs the import's error
// still showing.
void TestSettingsView::storageButtonsAndTheTransferLine() {
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    Environment &env = fixture.env;
    QCOMPARE(fixture.find<WrappedText>("settings.storagePath")->text(), env.storageFile());
    QVERIFY(!fixture.shown("settings.resetLocationButton"));
    QVERIFY(!fixture.shown("settings.transferLine"));

    const QString moved = env.dir.filePath("moved.json");
    // The answer the save panel will give, planted before the click that asks for it.
    env.desk.saveAnswers = {moved};
    QTest::mouseClick(fixture.find<QPushButton>("settings.changeLocationButton"), Qt::LeftButton);
    QCOMPARE(fixture.find<WrappedText>("settings.storagePath")->text(), moved);
    QVERIFY(fixture.shown("settings.resetLocationButton"));
    // Fetched once and used for the failed import as well: the view must change this widget's text
    // and colour, not replace the widget.
    auto *line = fixture.find<WrappedText>("settings.transferLine");
    QVERIFY(fixture.shown("settings.transferLine"));
    QCOMPARE(line->text(), *fixture.view->controller().transferStatusMessage());
    // Green marks a finished transfer; the failed import below turns the same line orange.
    QCOMPARE(line->color(), ThemeColor::named(Theme::NamedColor::green));

    // The reset needs no panel, and its button goes once the default file is back.
    QTest::mouseClick(fixture.find<QPushButton>("settings.resetLocationButton"), Qt::LeftButton);
    QCOMPARE(fixture.find<WrappedText>("settings.storagePath")->text(), StorageService::defaultFileURL());
    QVERIFY(!fixture.shown("settings.resetLocationButton"));

    const QString notCommands = env.dir.filePath("notes.json");
    // Valid JSON but an object without commands, so the import gets past the parser and is refused
    // for its content.
    QVERIFY(TestSupport::writeFile(notCommands, "{}"));
    env.desk.openAnswers = {notCommands};
    QTest::mouseClick(fixture.find<QPushButton>("settings.importButton"), Qt::LeftButton);
    QCOMPARE(line->text(), *fixture.view->controller().transferErrorMessage());
    QCOMPARE(line->color(), ThemeColor::named(Theme::NamedColor::orange));

    // A cancelled panel leaves no line.
    QTest::mouseClick(fixture.find<QPushButton>("settings.exportButton"), Qt::LeftButton);
    QVERIFY(!fixture.shown("settings.transferLine"));

    QTest::mouseClick(fixture.find<QPushButton>("settings.revealButton"), Qt::LeftButton);
    // The button may reveal the file or open its folder. The sum accepts either one, but not both
    // and not neither.
    QCOMPARE(env.desk.revealed.size() + env.desk.openedFolders.size(), 1);
}

void TestSettingsView::historyAppearsWithTheFirstBackgroundRun() {
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    QVERIFY(!fixture.shown("settings.history"));

    BackgroundRunRecord stopped;
    stopped.commandName = "Watch";
    // A stopped job counts as a failure: its row reads "exit 15" in red. The other record keeps
    // its default exit code and reads "0" in green.
    stopped.exitCode = CommandStore::stoppedJobExitCode;
    BackgroundRunRecord quiet;
    quiet.commandName = "Quiet";
    quiet.output = "line one\nline two\nline three\nline four";
    fixture.env.store->setRecentBackgroundRuns({stopped, quiet});
    QVERIFY(fixture.shown("settings.history"));

    // The pattern is anchored and its dots escaped, so it takes only names starting with the row
    // prefix, not the exit and output widgets inside the rows. The rows come back in the order of
    // the records: stopped first, quiet second.
    const auto rows = fixture.find<QWidget>("settings.history")
                          ->findChildren<QWidget *>(QRegularExpression("^settings\\.history\\.row\\."));
    QCOMPARE(rows.size(), 2);
    // The same names are used inside every row, so the lookup starts from the row and not from the
    // page.
    const auto exitOf = [](QWidget *row) { return row->findChild<ToneLabel *>("settings.history.exit"); };
    QCOMPARE(exitOf(rows[0])->text(), QString("exit 15"));
    QCOMPARE(exitOf(rows[0])->tone(), ThemeColor::named(Theme::NamedColor::red));
    // A run without output gets no output widget at all, not an empty one.
    QVERIFY(!rows[0]->findChild<QWidget *>("settings.history.output"));
    QCOMPARE(exitOf(rows[1])->text(), QString("0"));
    QCOMPARE(exitOf(rows[1])->tone(), ThemeColor::named(Theme::NamedColor::green));
    auto *output = rows[1]->findChild<WrappedText *>("settings.history.output");
    QVERIFY(output);
    // Four lines of output must take no more room than two. With a line spacing of 15 the limit is
    // 2 * 15 + 2 = 32 pixels, where all four lines would need 60. The text compared below is still
    // complete; only its display is cut.
    QVERIFY(output->height() <= 2 * QFontMetrics(output->font()).lineSpacing() + 2);
    QCOMPARE(output->text(), quiet.output);
}

void TestSettingsView::wheelOverAnUnfocusedPickerScrollsThePage_data() {
    QTest::addColumn<QString>("picker");
    QTest::newRow("hot key") << "settings.hotKeyPicker";
    QTest::newRow("language") << "settings.languagePicker";
    QTest::newRow("interface size") << "settings.scalePicker";
    QTest::newRow("default directory") << "settings.emptyDirectoryPicker";
}

// A wheel turn over a picker without focus must do two things: leave the setting alone and move
// the page. The state is recorded first, then compared with the same sources after the turns.
void TestSettingsView::wheelOverAnUnfocusedPickerScrollsThePage() {
    QFETCH(QString, picker);
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    Environment &env = fixture.env;
    auto *page = fixture.find<QScrollArea>("settings.scrollArea")->verticalScrollBar();
    // On a page that fits its window the last check could not pass, so this one names the cause
    // first.
    QVERIFY2(page->maximum() > 0, "the page scrolls");
    auto *combo = fixture.view->findChild<QComboBox *>(picker);
    QVERIFY(combo);
    // The wheel alone never gives the focus.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    page->setValue(0);
    const int indexBefore = combo->currentIndex();
    const GlobalHotKeyPreset hotKey = env.hotKeys->selectedPreset();
    const AppLanguage language = env.localization->selectedLanguage();
    const UIScale scale = env.store->uiScale();
    const EmptyDirectoryBehavior emptyDirectory = env.store->emptyDirectoryBehavior();
    // The file's bytes are compared as well as the owners, which also catches a write to a setting
    // that no picker here stands for.
    const QByteArray storedBefore = TestSupport::readFile(env.settingsFile());

    for (int turn = 0; turn < 3; ++turn)
        turnWheelOver(combo, 1);
    QCOMPARE(combo->currentIndex(), indexBefore);
    QCOMPARE(env.hotKeys->selectedPreset(), hotKey);
    QCOMPARE(env.localization->selectedLanguage(), language);
    QCOMPARE(env.store->uiScale(), scale);
    QCOMPARE(env.store->emptyDirectoryBehavior(), emptyDirectory);
    QCOMPARE(TestSupport::readFile(env.settingsFile()), storedBefore);
    // The page started at 0, so any value above it shows that the turn was passed on and not
    // merely swallowed by the picker.
    QVERIFY(page->value() > 0);
}

void TestSettingsView::storagePathReadsAsThePath() {
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    QWidget *path = fixture.find<QWidget>("settings.storagePath");
    // The interface is fetched once and asked again after the move, so the name has to come from
    // the current path, not from a copy made at the start.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(path);
    QCOMPARE(shown->text(QAccessible::Name), fixture.env.storageFile());

    const QString moved = fixture.env.dir.filePath("moved.json");
    fixture.env.desk.saveAnswers = {moved};
    QTest::mouseClick(fixture.find<QPushButton>("settings.changeLocationButton"), Qt::LeftButton);
    QCOMPARE(shown->text(QAccessible::Name), moved);
}

void TestSettingsView::longTextsStayInsideThePage_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::newRow("English") << AppLanguage::en;
    QTest::newRow("Russian") << AppLanguage::ru;
}

// Fills the page with texts that offer no place to break, then checks that neither the page nor
// any visible widget on it grows past the width of the viewport.
void TestSettingsView::longTextsStayInsideThePage() {
    QFETCH(AppLanguage, language);
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    Environment &env = fixture.env;
    env.localization->setSelectedLanguage(language);
    // A storage file deep in a folder with a long name, a command name and output without a break, and a
    // transfer line quoting a long file name.
    const QString folder = env.dir.filePath(QString(150, QLatin1Char('f')));
    QVERIFY(QDir().mkpath(folder));
    env.desk.saveAnswers = {folder + "/" + QString(120, QLatin1Char('c')) + ".json"};
    QTest::mouseClick(fixture.find<QPushButton>("settings.changeLocationButton"), Qt::LeftButton);
    // Makes sure the long path was really taken over; otherwise the page would be measured with
    // the short default path.
    QVERIFY(env.store->hasCustomStoragePath());
    BackgroundRunRecord run;
    run.commandName = "Checksum-" + QString(200, QLatin1Char('n'));
    run.output = QString(400, QLatin1Char('0'));
    env.store->setRecentBackgroundRuns({run});
    // A new text can change heights, and those can change widths again, so several rounds of
    // events let the layout settle before it is measured.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();

    auto *area = fixture.find<QScrollArea>("settings.scrollArea");
    QWidget *page = area->widget();
    QVERIFY2(page->width() <= area->viewport()->width(),
             qPrintable(QString("page %1 wide in %2").arg(page->width()).arg(area->viewport()->width())));
    for (QWidget *child : page->findChildren<QWidget *>()) {
        // Hidden widgets may hold stale geometry. Direct children of a scroll area are left out
        // too, since the area clips them and they may rightly be larger than what shows.
        if (!child->isVisibleTo(fixture.view.get()) || child->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        // Positions are turned into page coordinates, because a child's own are relative to its
        // parent. QRect::right() is left + width - 1, so a child filling a page 400 wide ends at
        // 399 and passes, while one pixel more fails.
        const QRect place(child->mapTo(page, QPoint()), child->size());
        QVERIFY2(place.left() >= 0 && place.right() < page->width(),
                 qPrintable(child->objectName() + " at " + QString::number(place.left()) + ".." +
                            QString::number(place.right())));
    }
}

void TestSettingsView::closeKeysCloseTheWindowUnlessAPickerIsOpen_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("openPicker");
    // An empty second column means that no list is open and the first key press must close the
    // window.
    QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape) << QString();
    QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W) << QString();
    QTest::newRow("Escape with the language list open")
        << QKeyCombination(Qt::Key_Escape) << "settings.languagePicker";
    QTest::newRow("Escape with the hot key list open")
        << QKeyCombination(Qt::Key_Escape) << "settings.hotKeyPicker";
}

void TestSettingsView::closeKeysCloseTheWindowUnlessAPickerIsOpen() {
    QFETCH(QKeyCombination, key);
    QFETCH(QString, openPicker);
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    fixture.view->activateWindow();
    // Key presses and popups depend on the active window, so the test waits for it before sending
    // any.
    QVERIFY(QTest::qWaitForWindowActive(fixture.view.get()));
    QWindow *window = fixture.view->windowHandle();
    if (!openPicker.isEmpty()) {
        auto *picker = fixture.view->findChild<QComboBox *>(openPicker);
        QVERIFY(picker);
        picker->setFocus();
        picker->showPopup();
        QTRY_VERIFY(picker->view()->isVisible());
        // The key reaches the application as the window system hands it over: the list takes it.
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
        // The first press may close only the list, and the window must still be there. The second
        // press, below, finds no list open and closes the window.
        QTRY_VERIFY(!picker->view()->isVisible());
        QVERIFY(fixture.view->isVisible());
    }
    QTest::keyClick(window, key.key(), key.keyboardModifiers());
    QTRY_VERIFY(!fixture.view->isVisible());
}

void TestSettingsView::errorsAreAnnouncedToScreenReaders_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("hot key not registered") << "settings.hotKeyUnavailable";
    QTest::newRow("launch at login failed") << "settings.launchAtLoginError";
    QTest::newRow("transfer failed") << "settings.transferLine";
}

void TestSettingsView::errorsAreAnnouncedToScreenReaders() {
    QFETCH(QString, line);
    ViewOnEnvironment fixture;
    QVERIFY(fixture.open());
    // The page scrolled away from the line: the line, new at the page's other end, is brought into view.
    QScrollBar *scroll = fixture.find<QScrollArea>("settings.scrollArea")->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // The transfer line is approached from the top of the page and the other two from the bottom,
    // so each starts out of view and the view has to scroll to it.
    scroll->setValue(line == "settings.transferLine" ? scroll->minimum() : scroll->maximum());
    // The list is shared by the whole run and still holds the previous row's entry. The observer
    // is set only after the window is open, so nothing announced while opening is counted.
    alerts.clear();
    Announcer::setObserver(recordAlert);
    if (line == "settings.hotKeyUnavailable") {
        fixture.env.desk.hotKeyTaken = true;
        choose(fixture.find<QComboBox>("settings.hotKeyPicker"),
               displayName(GlobalHotKeyPreset::optionSpace));
    } else if (line == "settings.launchAtLoginError") {
        QVERIFY(TestSupport::writeFile(fixture.env.autostartFolder(), "not a folder"));
        toggle(fixture.find<QCheckBox>("settings.launchAtLoginToggle"));
    } else {
        fixture.env.desk.openAnswers = {fixture.env.dir.filePath("broken.json")};
        // The JSON breaks off after a key, so here the parser itself fails.
        QVERIFY(TestSupport::writeFile(fixture.env.dir.filePath("broken.json"), "[{\"name\": "));
        fixture.find<QPushButton>("settings.importButton")->click();
    }
    // Removed ahead of the checks below, because a failed check leaves the function at once and
    // the observer would stay in place for later tests.
    Announcer::setObserver(nullptr);
    QVERIFY(fixture.shown(qPrintable(line)));
    // Compares the whole list: exactly one alert, from this line. A second announcement of the
    // same error would fail as well.
    QCOMPARE(alerts, QStringList{line});
    const QWidget *shown = fixture.find<QWidget>(qPrintable(line));
    const QWidget *viewport = fixture.find<QScrollArea>("settings.scrollArea")->viewport();
    // Measures again at each call, since the page may still be scrolling. The whole line has to
    // lie inside the viewport, not just its top edge.
    const auto inView = [&] {
        return viewport->rect().contains(QRect(shown->mapTo(viewport, QPoint()), shown->size()));
    };
    QTRY_VERIFY2(inView(), qPrintable(QStringLiteral("%1 at %2 of %3")
                                          .arg(scroll->value())
                                          .arg(shown->mapTo(viewport, QPoint()).y())
                                          .arg(viewport->height())));
}

void TestSettingsView::labelsKeepTheAccentsOfCapitals() {
    ViewOnEnvironment fixture;
    // The taken hot key brings up the warning line and the background run below brings up the
    // history section, so their labels are examined too.
    fixture.env.desk.hotKeyTaken = true;
    QVERIFY(fixture.open());
    fixture.env.store->setRecentBackgroundRuns({BackgroundRunRecord{}});
    const QStringList cut = labelsCuttingAccents(fixture.view.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

// Sets up the application object that widgets need and runs the test slots. The moc file is
// included after it because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
