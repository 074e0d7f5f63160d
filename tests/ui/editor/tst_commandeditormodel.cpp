// The editor's form without widgets: loading a session, the rules that show and word each part of the
// form, and what saving, adding a sub-command and the preview make of it.
#include "EditorFixture.h"

#include "core/model/TerminalCatalogue.h"
#include "core/runner/TerminalRunner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace StoreFixture;

// Tests reach the model from two sides. The store begins a session, upon which the model reloads
// its form, and the setters then stand for what a user types or picks. Results are read from the
// model's getters, from the stored tree and from the fixture's record of closings. init() builds
// the same tree before every data row, so no row sees what another one saved.
class TestCommandEditorModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsANewCommand_data();
    void loadsANewCommand();
    void loadsAnEditedCommandAsStored();
    void everyNewSessionReloadsTheOpenForm();
    void terminalChangeFitsOnlyTheMode_data();
    void terminalChangeFitsOnlyTheMode();
    void conditionsOfTheFields_data();
    void conditionsOfTheFields();
    void directoryPlaceholder_data();
    void directoryPlaceholder();
    void helperText_data();
    void helperText();
    void warnings_data();
    void warnings();
    void variableNames_data();
    void variableNames();
    void choosingAndClearingTheDirectory();
    void saveRule_data();
    void saveRule();
    void savesTheFormsValuesAndPreviewsTheirLine_data();
    void savesTheFormsValuesAndPreviewsTheirLine();
    void savingAnEditedCommandKeepsItsPlaceAndCurrentChildren();
    void savingACommandDeletedMeanwhileDoesNotBringItBack();
    void savingANewCommand_data();
    void savingANewCommand();
    void cancelClosesWithoutStoring();
    void addingASubcommand_data();
    void addingASubcommand();
    void preview_data();
    void preview();
    void nulCharactersLeaveEveryTextField();

private:
    CommandStore &store() const { return m_fixture->store(); }
    // The fixture owns the model, so the reference is good until cleanup() and must not be kept
    // across tests.
    CommandEditorModel &model() const { return *m_fixture->model; }
    // The top-level folder of each terminal, by terminal.
    QList<QUuid> folderOf(TargetTerminal terminal) const;
    // The chain L1 > L2 > L3 > L4 > L5: the path of the first `depth` ids.
    QList<QUuid> chain(qsizetype depth) const;

    std::unique_ptr<EditorFixture> m_fixture;
    // In the order of TargetTerminals::allCases(), which folderOf() uses for its index. These are
    // the copies made in init(): their ids stay right, but once a test changes the store their
    // other values may not match it.
    QList<CommandItem> m_folders;
    // The test's own copy of the deep chain. chain() reads the ids from here, so it gives the same
    // path even after a test has changed the stored commands.
    CommandItem m_chain;
};

void TestCommandEditorModel::initTestCase() {
    // The tables' rows hold finished texts, made before each test's own setup.
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
}

// Stores one top-level folder for each terminal, followed by the chain of five levels. A command
// saved at the top level therefore comes after the chain, and tests find it with
// commands().last().
void TestCommandEditorModel::init() {
    m_fixture = std::make_unique<EditorFixture>();
    m_folders.clear();
    // Each folder is named after its terminal's raw value, so a test that knows the terminal also
    // knows the text expected in the parent label.
    for (TargetTerminal terminal : TargetTerminals::allCases())
        m_folders.append(commandIn(rawValue(terminal), terminal, ExecutionMode::newWindow));
    // One folder gets a directory, for children to inherit. Tests reach it through
    // folderOf(TargetTerminal::terminalApp), so that terminal has to be the first in allCases().
    // The path lies under the home folder so that its short form is "~/projects/web".
    m_folders.first().workingDirectory = QDir::homePath() + "/projects/web";
    CommandItem l5 = item("L5");
    CommandItem l4 = item("L4", {}, {l5});
    // L4 runs in tmux, so a child added beneath it can be seen to take its parent's terminal and
    // not the preferred default.
    l4.targetTerminal = TargetTerminal::tmux;
    // Built from the innermost item outwards, because a command holds its children by value: a
    // child changed after it was put into its parent would not change there.
    m_chain = item("L1", {}, {item("L2", {}, {item("L3", {}, {l4})})});
    QVERIFY(m_fixture->open(m_folders + QList<CommandItem>{m_chain}));
}

void TestCommandEditorModel::cleanup() {
    m_fixture.reset();
}

// The path has a single id, since the folders stand at the top level. The terminal must be one of
// allCases(), or the index would be -1.
QList<QUuid> TestCommandEditorModel::folderOf(TargetTerminal terminal) const {
    return {m_folders.at(TargetTerminals::allCases().indexOf(terminal)).id};
}

// Walks down the first child of each level and collects the ids: chain(2) is L1, L2. The depth
// must be from 0 to 5, because at L5 the walk has no further child to go to.
QList<QUuid> TestCommandEditorModel::chain(qsizetype depth) const {
    QList<QUuid> path;
    const CommandItem *level = &m_chain;
    while (path.size() < depth) {
        path.append(level->id);
        if (!level->subcommands.isEmpty())
            level = &level->subcommands.first();
    }
    return path;
}

// The columns give what the form starts with. A new command at the top level opens in a new tab,
// while one with a parent path starts in the active window with the keep flag set.
void TestCommandEditorModel::loadsANewCommand_data() {
    // The session's parent: "" the top level, a terminal's raw value its folder, "gone" a path that no
    // longer resolves.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<bool>("keep");

    QTest::newRow("top level") << "" << TargetTerminal::terminalApp << ExecutionMode::newTab << false;
    // Under a folder the child continues in the folder's session, whatever its terminal supports.
    for (TargetTerminal terminal : TargetTerminals::allCases())
        QTest::addRow("under a %s folder", qPrintable(rawValue(terminal)))
            << rawValue(terminal) << terminal << ExecutionMode::activeWindow << true;
    // The path is not empty, so the form still starts as a child's, with the active window and
    // keep. There is no folder to take a terminal from, so the fixture's preferred default is
    // expected.
    QTest::newRow("under a vanished folder")
        << "gone" << TargetTerminal::terminalApp << ExecutionMode::activeWindow << true;
}

// Opens a session on the row's parent and checks the whole form: first the loaded values, which
// are empty apart from terminal, mode and keep, then the labels and conditions that follow from
// them.
void TestCommandEditorModel::loadsANewCommand() {
    QFETCH(QString, parent);
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(bool, keep);

    QList<QUuid> path;
    if (parent == "gone")
        path = {QUuid::createUuid()};
    else if (!parent.isEmpty())
        path = folderOf(*targetTerminalFromRaw(parent));
    store().beginAddingCommand(path);

    QCOMPARE(model().targetTerminal(), terminal);
    QCOMPARE(model().executionMode(), mode);
    QCOMPARE(model().keepCurrentDirectory(), keep);
    QCOMPARE(model().name(), QString());
    QCOMPARE(model().command(), QString());
    QCOMPARE(model().workingDirectory(), QString());
    QCOMPARE(model().tmuxTarget(), QString());
    QVERIFY(!model().requiresConfirmation());
    QCOMPARE(model().selectedIconName(), std::nullopt);
    QCOMPARE(model().selectedColorTag(), std::nullopt);

    QCOMPARE(model().title(), L10n::string("editor.title.new"));
    QVERIFY(!model().subcommandCountText());
    // A vanished folder has no name to show, so its row expects no parent label although the
    // session has a parent path.
    const bool hasParent = !parent.isEmpty() && parent != "gone";
    QCOMPARE(model().parentLabel(),
             hasParent ? std::optional(L10n::format("editor.parent_context", parent)) : std::nullopt);
    QCOMPARE(model().showsTmuxTarget(), terminal == TargetTerminal::tmux);
    // Here the keep flag and the active window come together and the directory is empty, so
    // background is the one terminal that hides the option.
    QCOMPARE(model().showsKeepDirectory(), keep && terminal != TargetTerminal::background);
    QCOMPARE(model().showsModePicker(), supportedExecutionModes(terminal).size() >= 2);
    QCOMPARE(model().offeredModes(), supportedExecutionModes(terminal));
    // "Keeps the current directory" only where the run reaches an open window, tmux's active pane; every
    // other run starts a new process in the inherited directory, as the preview shows.
    const bool keepsSession = keep && terminal == TargetTerminal::tmux;
    // Compares two truth values, so the check works both ways: the text must appear for a tmux
    // child and must not appear in the other rows.
    QCOMPARE(model().directoryPlaceholder() == L10n::string("editor.field.directory.current_session"),
             keepsSession);
}

// The item holds values that saving would change: blanks around the tmux target, a line break
// after the command, and a mode that does not suit its terminal. The form has to show them
// untouched, because trimming and fitting belong to saving.
void TestCommandEditorModel::loadsAnEditedCommandAsStored() {
    CommandItem edited =
        commandIn("Deploy", TargetTerminal::ghostty, ExecutionMode::activeWindow, {item("one"), item("two")});
    edited.command = " make deploy\n";
    edited.workingDirectory = "~/site";
    edited.keepCurrentDirectory = true;
    edited.requiresConfirmation = true;
    // Not among the icons the picker offers; the form must still carry it, or saving would lose
    // it.
    edited.iconName = "custom.glyph";
    edited.colorTag = CommandColorTag::teal;
    edited.tmuxTarget = " s:1 ";
    const QList<QUuid> parent = folderOf(TargetTerminal::kitty);
    QVERIFY(store().addCommand(edited, parent));

    store().beginEditing(edited, parent);
    QCOMPARE(model().name(), "Deploy");
    QCOMPARE(model().command(), " make deploy\n");
    QCOMPARE(model().workingDirectory(), "~/site");
    QCOMPARE(model().targetTerminal(), TargetTerminal::ghostty);
    // Loading fits nothing: the stored mode stays until the user picks a terminal or saves.
    QCOMPARE(model().executionMode(), ExecutionMode::activeWindow);
    QVERIFY(model().keepCurrentDirectory());
    QVERIFY(model().requiresConfirmation());
    QCOMPARE(model().selectedIconName(), "custom.glyph");
    QCOMPARE(model().selectedColorTag(), CommandColorTag::teal);
    // The target is loaded although the terminal is not tmux, so it is there if the user switches
    // to tmux.
    QCOMPARE(model().tmuxTarget(), " s:1 ");
    QCOMPARE(model().title(), L10n::string("editor.title.edit"));
    QCOMPARE(model().parentLabel(), L10n::format("editor.parent_context", QStringLiteral("kitty")));
    QCOMPARE(model().subcommandCountText(), L10n::format("editor.subcommands.count", QStringLiteral("2")));
}

// Typed changes must not survive a new session, not even one on the very same command. A model
// that compared the command with the one it already shows would keep "typed" and kitty here.
void TestCommandEditorModel::everyNewSessionReloadsTheOpenForm() {
    const CommandItem folder = store().item(folderOf(TargetTerminal::tmux)).value();
    store().beginEditing(folder, {});
    model().setName("typed");
    model().terminalDidChange(TargetTerminal::kitty);
    // Attached after the typed changes, so that it counts just the signals of the reload.
    QSignalSpy changed(&model(), &CommandEditorModel::changed);

    // The same command opened again still gives a fresh form.
    store().beginEditing(folder, {});
    QCOMPARE(model().name(), "tmux");
    QCOMPARE(model().targetTerminal(), TargetTerminal::tmux);
    // At least one signal is asked for and not an exact number, since a reload may report its
    // changes in several steps.
    QVERIFY(changed.count() >= 1);

    store().beginAddingCommand({});
    QCOMPARE(model().name(), QString());
    QCOMPARE(model().executionMode(), ExecutionMode::newTab);
}

// Each row sets a terminal and a mode, then changes the terminal. The mode stays if the new
// terminal supports it. Otherwise it becomes one that does: from the active window, WezTerm goes
// to a new tab and Ghostty to a new window.
void TestCommandEditorModel::terminalChangeFitsOnlyTheMode_data() {
    QTest::addColumn<TargetTerminal>("from");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<TargetTerminal>("to");
    QTest::addColumn<ExecutionMode>("fitted");

    QTest::newRow("active window to WezTerm") << TargetTerminal::terminalApp << ExecutionMode::activeWindow
                                              << TargetTerminal::wezterm << ExecutionMode::newTab;
    QTest::newRow("active window to Ghostty") << TargetTerminal::terminalApp << ExecutionMode::activeWindow
                                              << TargetTerminal::ghostty << ExecutionMode::newWindow;
    // Background keeps the active window as its mode, so going there changes nothing in the form's
    // mode.
    QTest::newRow("active window to background") << TargetTerminal::terminalApp << ExecutionMode::activeWindow
                                                 << TargetTerminal::background << ExecutionMode::activeWindow;
    QTest::newRow("split pane to iTerm2") << TargetTerminal::tmux << ExecutionMode::newWindow
                                          << TargetTerminal::iTerm2 << ExecutionMode::newWindow;
    QTest::newRow("kitty to tmux") << TargetTerminal::kitty << ExecutionMode::newWindow
                                   << TargetTerminal::tmux << ExecutionMode::newWindow;
}

// Everything but the mode has to survive the change of terminal, including values the new terminal
// does not use, so that a user who switches back finds them again.
void TestCommandEditorModel::terminalChangeFitsOnlyTheMode() {
    QFETCH(TargetTerminal, from);
    QFETCH(ExecutionMode, mode);
    QFETCH(TargetTerminal, to);
    QFETCH(ExecutionMode, fitted);

    model().terminalDidChange(from);
    // Set after the terminal, because a change of terminal may itself replace the mode.
    model().setExecutionMode(mode);
    model().setKeepCurrentDirectory(true);
    model().setTmuxTarget("work:1");
    model().setWorkingDirectory("  ");

    model().terminalDidChange(to);
    QCOMPARE(model().targetTerminal(), to);
    QCOMPARE(model().executionMode(), fitted);
    QVERIFY(model().keepCurrentDirectory());
    QCOMPARE(model().tmuxTarget(), "work:1");
    QCOMPARE(model().workingDirectory(), "  ");
    QCOMPARE(model().showsModePicker(), supportedExecutionModes(to).size() >= 2);
    // This comes out false in each row: four fitted modes are a new tab or a new window, and the
    // fifth row is background. The flag itself was still true above, so hiding the option does not
    // reset it.
    QCOMPARE(model().showsKeepDirectory(),
             to != TargetTerminal::background && fitted == ExecutionMode::activeWindow);
}

// Two readings of "empty" meet here. The keep option ignores a directory made of blanks, while the
// clear button appears as soon as the field holds any text, so "  " shows both.
void TestCommandEditorModel::conditionsOfTheFields_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("keepShown");
    QTest::addColumn<bool>("clearShown");

    QTest::newRow("active window, no directory")
        << TargetTerminal::terminalApp << ExecutionMode::activeWindow << ""
        << "" << true << false;
    QTest::newRow("directory of spaces counts as none for keep only")
        << TargetTerminal::terminalApp << ExecutionMode::activeWindow << "  "
        << "ls" << true << true;
    // A typed directory and keeping the session's own directory exclude each other, so the option
    // goes away as soon as a real path is there.
    QTest::newRow("a directory hides keep") << TargetTerminal::tmux << ExecutionMode::activeWindow << "/tmp"
                                            << "ls" << false << true;
    QTest::newRow("new tab hides keep") << TargetTerminal::terminalApp << ExecutionMode::newTab << ""
                                        << "ls" << false << false;
    QTest::newRow("background hides keep") << TargetTerminal::background << ExecutionMode::activeWindow << ""
                                           << "ls" << false << false;
    // The form's own mode decides, not the one saving would fit.
    QTest::newRow("Ghostty child still offers keep")
        << TargetTerminal::ghostty << ExecutionMode::activeWindow << ""
        << " " << true << false;
}

// Sets the four inputs and reads the conditions straight away, with no saving in between.
void TestCommandEditorModel::conditionsOfTheFields() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(QString, directory);
    QFETCH(QString, command);
    QFETCH(bool, keepShown);
    QFETCH(bool, clearShown);

    model().terminalDidChange(terminal);
    // setExecutionMode() takes the mode as given, even one the terminal does not support. The
    // Ghostty row depends on that, and on this call coming after the change of terminal.
    model().setExecutionMode(mode);
    model().setWorkingDirectory(directory);
    model().setCommand(command);
    QCOMPARE(model().showsKeepDirectory(), keepShown);
    QCOMPARE(model().showsClearDirectory(), clearShown);
    // Here a blank does count as text: the row with the command " " expects no placeholder.
    QCOMPARE(model().showsCommandPlaceholder(), command.isEmpty());
    QCOMPARE(model().showsTmuxTarget(), terminal == TargetTerminal::tmux);
}

// The expected text is either a path, which the test puts into the general placeholder text, or
// the key of the text about the current session, which stands alone.
void TestCommandEditorModel::directoryPlaceholder_data() {
    QTest::addColumn<bool>("underFolderWithDirectory");
    QTest::addColumn<EmptyDirectoryBehavior>("behavior");
    // Picked after the session began.
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("expected");

    const QString currentSession = L10n::key("editor.field.directory.current_session");
    const TargetTerminal terminalApp = TargetTerminal::terminalApp;
    QTest::newRow("root without inherited directory")
        << false << EmptyDirectoryBehavior::root << terminalApp << ExecutionMode::newTab << false << "/";
    QTest::newRow("home without inherited directory")
        << false << EmptyDirectoryBehavior::home << terminalApp << ExecutionMode::newTab << false << "~";
    // The directory is stored in full under the home folder and shown with "~". The fallback is
    // root in this row, so an inherited directory visibly wins over it.
    QTest::newRow("inherited directory abbreviated") << true << EmptyDirectoryBehavior::root << terminalApp
                                                     << ExecutionMode::newWindow << false << "~/projects/web";
    QTest::newRow("keep in tmux's active pane")
        << true << EmptyDirectoryBehavior::home << TargetTerminal::tmux << ExecutionMode::activeWindow << true
        << currentSession;
    // The desktop terminal opens a new window, which has no directory of its own to keep.
    QTest::newRow("keep in the desktop terminal takes the inherited directory")
        << true << EmptyDirectoryBehavior::home << terminalApp << ExecutionMode::activeWindow << true
        << "~/projects/web";
    QTest::newRow("keep in the desktop terminal without inherited directory takes the fallback")
        << false << EmptyDirectoryBehavior::root << terminalApp << ExecutionMode::activeWindow << true << "/";
    QTest::newRow("keep off in the active window") << false << EmptyDirectoryBehavior::home << terminalApp
                                                   << ExecutionMode::activeWindow << false << "~";
    // The keep flag is never stored for these: they run in the inherited directory, as the preview shows.
    QTest::newRow("background sub-command in a folder with a directory")
        << true << EmptyDirectoryBehavior::home << TargetTerminal::background << ExecutionMode::activeWindow
        << true << "~/projects/web";
    QTest::newRow("Ghostty sub-command opens a window in the inherited directory")
        << true << EmptyDirectoryBehavior::home << TargetTerminal::ghostty << ExecutionMode::activeWindow
        << true << "~/projects/web";
}

// Checks the placeholder and the preview against each other, so that the hint in the empty field
// cannot promise another directory than the one the command would run in.
void TestCommandEditorModel::directoryPlaceholder() {
    QFETCH(bool, underFolderWithDirectory);
    QFETCH(EmptyDirectoryBehavior, behavior);
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(bool, keep);
    QFETCH(QString, expected);

    store().setEmptyDirectoryBehavior(behavior);
    store().beginAddingCommand(underFolderWithDirectory ? folderOf(TargetTerminal::terminalApp)
                                                        : QList<QUuid>{});
    // The session's start values differ between the top level and a folder, so the terminal, mode
    // and keep flag are all set again, the terminal first because it may refit the mode.
    model().terminalDidChange(terminal);
    model().setExecutionMode(mode);
    model().setKeepCurrentDirectory(keep);
    // The command must not be empty: the preview would then be empty too and could not begin with
    // "cd ".
    model().setCommand("ls");
    const bool keepsSession = expected == L10n::key("editor.field.directory.current_session");
    QCOMPARE(model().directoryPlaceholder(),
             keepsSession ? L10n::string(expected)
                          : L10n::format("editor.field.directory.placeholder", expected));
    // The placeholder and the preview tell the same: a change of directory runs first unless the session's
    // own directory is kept.
    QCOMPARE(model().previewCommand().startsWith("cd "), !keepsSession);
}

// The texts are looked up while the table is built, which happens before init(). They are in
// English because initTestCase() has already activated that language.
void TestCommandEditorModel::helperText_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<QString>("expected");

    // The same mode has two wordings, one for Terminal's new tab and a general one for other
    // terminals such as iTerm2.
    QTest::newRow("Terminal new tab") << TargetTerminal::terminalApp << ExecutionMode::newTab
                                      << L10n::string("execution_mode.new_tab.helper");
    QTest::newRow("iTerm2 new tab") << TargetTerminal::iTerm2 << ExecutionMode::newTab
                                    << L10n::string("execution_mode.new_tab.helper_generic");
    // The form's mode stays the active window, but the helper describes the new tab that WezTerm
    // would open. It follows the fitted mode, unlike the keep option, which follows the mode as
    // set.
    QTest::newRow("WezTerm fits the active window to a tab")
        << TargetTerminal::wezterm << ExecutionMode::activeWindow
        << L10n::string("execution_mode.new_tab.helper_generic");
    QTest::newRow("iTerm2 active window") << TargetTerminal::iTerm2 << ExecutionMode::activeWindow
                                          << L10n::string("execution_mode.active.helper");
    QTest::newRow("kitty") << TargetTerminal::kitty << ExecutionMode::newWindow
                           << L10n::format("editor.window_only.helper", QStringLiteral("kitty"));
    // tmux and background have a helper text of their own, not the one of the mode that is set.
    QTest::newRow("tmux") << TargetTerminal::tmux << ExecutionMode::newTab
                          << L10n::string("editor.tmux.helper");
    QTest::newRow("background") << TargetTerminal::background << ExecutionMode::newTab
                                << L10n::string("editor.background.helper");
}

void TestCommandEditorModel::helperText() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(QString, expected);

    model().terminalDidChange(terminal);
    model().setExecutionMode(mode);
    QCOMPARE(model().helperText(), expected);
}

// The accessibility warning needs three things together: Terminal, a new tab and an untrusted
// process. The rows after the first change one of them at a time and expect no warning.
void TestCommandEditorModel::warnings_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<CommandEditorModel::Warning>("expected");

    using W = CommandEditorModel::Warning;
    QTest::newRow("Terminal tab untrusted")
        << TargetTerminal::terminalApp << ExecutionMode::newTab << true << false << W::accessibility;
    QTest::newRow("Terminal window untrusted")
        << TargetTerminal::terminalApp << ExecutionMode::newWindow << true << false << W::none;
    QTest::newRow("Terminal active untrusted")
        << TargetTerminal::terminalApp << ExecutionMode::activeWindow << true << false << W::none;
    QTest::newRow("Terminal tab trusted")
        << TargetTerminal::terminalApp << ExecutionMode::newTab << true << true << W::none;
    QTest::newRow("iTerm2 tab untrusted")
        << TargetTerminal::iTerm2 << ExecutionMode::newTab << true << false << W::none;
    // The process is untrusted here too, but the accessibility warning concerns Terminal's tabs,
    // so the missing terminal is what gets reported.
    QTest::newRow("missing terminal only")
        << TargetTerminal::wezterm << ExecutionMode::newTab << false << false << W::terminalMissing;
}

void TestCommandEditorModel::warnings() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(bool, installed);
    QFETCH(bool, trusted);
    QFETCH(CommandEditorModel::Warning, expected);

    // The model already exists at this point. That works because the fixture's callbacks look at
    // these members when they are called, not when the model was made.
    if (!installed)
        m_fixture->missingTerminals.insert(terminal);
    m_fixture->trusted = trusted;
    model().terminalDidChange(terminal);
    model().setExecutionMode(mode);
    QCOMPARE(model().warning(), expected);
    // There is no default branch, so a compiler that checks switches over enums can point here
    // when a new kind of warning is added.
    switch (expected) {
    case CommandEditorModel::Warning::none:
        QCOMPARE(model().warningText(), QString());
        break;
    case CommandEditorModel::Warning::terminalMissing:
        QCOMPARE(model().warningText(),
                 L10n::format("editor.warning.terminal_missing", displayName(terminal)));
        break;
    case CommandEditorModel::Warning::accessibility:
        QCOMPARE(model().warningText(), L10n::string("editor.warning.accessibility_tab"));
        model().requestAccessibility();
        // The fixture is new for each row, so the count starts at zero and one request gives
        // exactly 1.
        QCOMPARE(m_fixture->accessibilityRequests, 1);
        break;
    }
}

void TestCommandEditorModel::variableNames_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << "" << QStringList{};
    // Names come in the order of their first appearance and once each: "dir" is used twice, first
    // with a default and then without, and still gives a single entry before "name".
    QTest::newRow("plain and with default")
        << "cd {{dir:/tmp}} && echo {{name}} {{dir}}" << QStringList{"dir", "name"};
    // The C++ literal stands for the text \{{name}}: one backslash before the braces is enough to
    // make them plain text.
    QTest::newRow("escaped braces are no variable") << "echo \\{{name}}" << QStringList{};
}

void TestCommandEditorModel::variableNames() {
    QFETCH(QString, command);
    QFETCH(QStringList, names);

    model().setCommand(command);
    QCOMPARE(model().variableNames(), names);
}

// Follows the field through a choice, a cancelled dialog and a clearing, and checks each time
// where the dialog was asked to start.
void TestCommandEditorModel::choosingAndClearingTheDirectory() {
    model().setWorkingDirectory("~/proj");
    m_fixture->folderAnswer = "/srv/app";
    model().chooseDirectory();
    // The dialog needs a real path, so the "~" is expanded for it, while the field keeps the text
    // as typed until a folder is chosen.
    QCOMPARE(m_fixture->folderAskedFrom, QDir::homePath() + "/proj");
    QCOMPARE(model().workingDirectory(), "/srv/app");

    // No answer stands for a cancelled dialog, which must leave the directory as it is.
    m_fixture->folderAnswer.reset();
    model().chooseDirectory();
    QCOMPARE(m_fixture->folderAskedFrom, "/srv/app");
    QCOMPARE(model().workingDirectory(), "/srv/app");

    model().clearDirectory();
    QCOMPARE(model().workingDirectory(), QString());
    model().chooseDirectory();
    // With nothing typed the model hands on an empty start and does not pick a folder itself;
    // choosing one is left to the dialog's side.
    QCOMPARE(m_fixture->folderAskedFrom, QString());
}

// Saving needs a name and a command that both hold something besides blanks and line breaks.
// Blanks around a real value, as in " Build ", do not prevent it.
void TestCommandEditorModel::saveRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("canSave");

    QTest::newRow("both given") << " Build "
                                << "make\n"
                                << true;
    QTest::newRow("name of spaces") << "   "
                                    << "make" << false;
    QTest::newRow("command of a line break") << "Build"
                                             << "\n"
                                             << false;
    QTest::newRow("both empty") << ""
                                << "" << false;
}

// One rule has to govern three things: canSave(), save() and addSubcommand(). Both actions are
// called even where saving is not allowed, because they must refuse by themselves and not rely on
// a disabled button.
void TestCommandEditorModel::saveRule() {
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(bool, canSave);

    // An existing command, so that the sub-command button follows the same rule.
    const CommandItem edited = store().item(chain(1)).value();
    store().beginEditing(edited, {});
    model().setName(name);
    model().setCommand(command);
    QCOMPARE(model().canSave(), canSave);
    const QList<CommandItem> before = store().commands();
    const QUuid session = store().editorSessionID();
    model().save();
    // A closing is the sign that save() went through, so the list is empty exactly where saving is
    // not allowed.
    QCOMPARE(m_fixture->closings.isEmpty(), !canSave);
    model().addSubcommand();
    // A sub-command opens a new session with a new id. An unchanged id means that the form was
    // left alone.
    QCOMPARE(store().editorSessionID() != session, canSave);
    if (!canSave)
        QCOMPARE(store().commands(), before);
}

// The stored columns say what saving makes of the form. The test sets the keep flag in every row,
// so storedKeep tells whether it survives: it does for an active window that the terminal can use,
// with no directory typed.
void TestCommandEditorModel::savesTheFormsValuesAndPreviewsTheirLine_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    // The tmux target is typed while the terminal is tmux, before `terminal` is chosen.
    QTest::addColumn<QString>("tmuxTarget");
    QTest::addColumn<std::optional<QString>>("storedDirectory");
    QTest::addColumn<ExecutionMode>("storedMode");
    QTest::addColumn<bool>("storedKeep");
    QTest::addColumn<std::optional<QString>>("storedTarget");

    using Text = std::optional<QString>;
    // Three blanks are stored as no directory at all, so they do not stand in the way of the keep
    // flag.
    QTest::newRow("directory of spaces is none, keep stays")
        << "   " << TargetTerminal::terminalApp << ExecutionMode::activeWindow << "" << Text()
        << ExecutionMode::activeWindow << true << Text();
    // The blanks around "/tmp" go, and the directory that remains takes precedence over the keep
    // flag, which is stored as false.
    QTest::newRow("a directory drops keep")
        << " /tmp " << TargetTerminal::iTerm2 << ExecutionMode::activeWindow << "" << Text("/tmp")
        << ExecutionMode::activeWindow << false << Text();
    QTest::newRow("tmux target trimmed") << "" << TargetTerminal::tmux << ExecutionMode::newWindow << " s:1 "
                                         << Text() << ExecutionMode::newWindow << false << Text("s:1");
    QTest::newRow("tmux target of spaces") << "" << TargetTerminal::tmux << ExecutionMode::activeWindow
                                           << "  " << Text() << ExecutionMode::activeWindow << true << Text();
    // The target is typed while tmux is chosen and stays in the form after the switch to iTerm2,
    // but a command for another terminal is stored without it.
    QTest::newRow("tmux target dropped for iTerm2")
        << "" << TargetTerminal::iTerm2 << ExecutionMode::newTab << "s:1" << Text() << ExecutionMode::newTab
        << false << Text();
    // Saving fits the mode to a new window, and keep goes with it, because a new window has no
    // directory of its own to keep.
    QTest::newRow("Ghostty child fits to a new window")
        << "" << TargetTerminal::ghostty << ExecutionMode::activeWindow << "" << Text()
        << ExecutionMode::newWindow << false << Text();
    // "app " beside "app": the folder that exists as typed is kept so, for the preview and the run alike.
    static QTemporaryDir projects;
    // The temporary folder is static because the rows run after this function has returned, and
    // both folders must still be on the disk then. With " /tmp " above, the blanks go; here the
    // trailing blank is part of an existing folder's name.
    QVERIFY(QDir(projects.path()).mkpath("app") && QDir(projects.path()).mkpath("app "));
    QTest::newRow("a folder that ends in a blank")
        << projects.path() + "/app " << TargetTerminal::iTerm2 << ExecutionMode::newTab << ""
        << Text(projects.path() + "/app ") << ExecutionMode::newTab << false << Text();
    // Line breaks are taken off both ends while the blank before the last one stays, since the
    // path with that blank names an existing folder.
    QTest::newRow("line breaks around a folder")
        << "\n" + projects.path() + "/app \n"
        << TargetTerminal::iTerm2 << ExecutionMode::newTab << "" << Text(projects.path() + "/app ")
        << ExecutionMode::newTab << false << Text();
    // The NUL is added as a QChar, as a plain literal would end at it. Inside the target the
    // characters on either side close up: "s:", NUL and "1" become "s:1".
    QTest::newRow("NUL characters in the directory and the tmux target")
        << QString("/tmp") + QChar::Null << TargetTerminal::tmux << ExecutionMode::newWindow
        << QString("s:") + QChar::Null + "1" << Text("/tmp") << ExecutionMode::newWindow << false
        << Text("s:1");
    QTest::newRow("background stores no hidden keep flag")
        << "" << TargetTerminal::background << ExecutionMode::activeWindow << "" << Text()
        << ExecutionMode::activeWindow << false << Text();
}

// Fills in the whole form, notes the preview, saves, and then compares the stored command with the
// row and the preview with the line the runner makes. This ties the form, the store and the runner
// to one reading of the same values.
void TestCommandEditorModel::savesTheFormsValuesAndPreviewsTheirLine() {
    QFETCH(QString, directory);
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(QString, tmuxTarget);
    QFETCH(std::optional<QString>, storedDirectory);
    QFETCH(ExecutionMode, storedMode);
    QFETCH(bool, storedKeep);
    QFETCH(std::optional<QString>, storedTarget);

    store().beginAddingCommand({});
    model().setName("  Build  ");
    model().setCommand("make {{target:all}}\n");
    model().setWorkingDirectory(directory);
    // tmux comes first so that its target can be typed, as in the window, where the field shows
    // for tmux alone. The row's own terminal follows, and the mode after it, because a change of
    // terminal may refit the mode.
    model().terminalDidChange(TargetTerminal::tmux);
    model().setTmuxTarget(tmuxTarget);
    model().terminalDidChange(terminal);
    model().setExecutionMode(mode);
    model().setKeepCurrentDirectory(true);
    model().setRequiresConfirmation(true);
    model().setSelectedIconName("flame");
    model().setSelectedColorTag(CommandColorTag::red);
    // Taken before saving, so it is worked out from the raw form with its blanks and unfitted
    // mode. It must still equal the line made from the cleaned, stored command.
    const QString preview = model().previewCommand();

    model().save();
    QCOMPARE(m_fixture->closings, QList<bool>{true});
    const CommandItem stored = store().commands().last();
    QCOMPARE(stored.name, "Build");
    // The line break at the end goes, but the placeholder is stored with its default unresolved,
    // so that it can be filled in at each run.
    QCOMPARE(stored.command, "make {{target:all}}");
    QCOMPARE(stored.workingDirectory, storedDirectory);
    QCOMPARE(stored.targetTerminal, terminal);
    QCOMPARE(stored.executionMode, storedMode);
    QCOMPARE(stored.keepCurrentDirectory, storedKeep);
    QCOMPARE(stored.tmuxTarget, storedTarget);
    QVERIFY(stored.requiresConfirmation);
    QCOMPARE(stored.iconName, "flame");
    QCOMPARE(stored.colorTag, CommandColorTag::red);
    QVERIFY(stored.subcommands.isEmpty());
    // Reads the tree back from the file and compares the whole item, which shows that the save
    // reached the disk and not just the store's memory.
    QCOMPARE(StoreFixture::readTree(m_fixture->storage.file()).last(), stored);
    // What the preview showed is what the stored command runs.
    QCOMPARE(preview,
             TerminalRunner::shellCommandLine(stored, std::nullopt, store().emptyDirectoryBehavior(), {}));
}

// The form works on a copy of the command taken when the session began. Saving must write the
// form's fields but take the children from the store, or changes made meanwhile in the popover
// would be undone.
void TestCommandEditorModel::savingAnEditedCommandKeepsItsPlaceAndCurrentChildren() {
    const QList<QUuid> parent = folderOf(TargetTerminal::iTerm2);
    CommandItem edited = commandIn("Edited", TargetTerminal::iTerm2, ExecutionMode::newTab,
                                   {item("k1"), item("k2"), item("k3")});
    edited.iconName = "custom.glyph";
    // Siblings on both sides show that saving replaces the command where it stands and does not
    // remove it and add it again at the end.
    QVERIFY(store().addCommand(item("before"), parent));
    QVERIFY(store().addCommand(edited, parent));
    QVERIFY(store().addCommand(item("after"), parent));
    store().beginEditing(edited, parent);

    // Meanwhile the popover deletes one child and reorders the others.
    const QList<QUuid> editedPath = parent + QList<QUuid>{edited.id};
    QVERIFY(store().deleteCommand(edited.subcommands.at(0).id, editedPath));
    // Deleting k1 leaves k2, k3, and moving k3 up gives k3, k2. The indexes 0 and 2 refer to the
    // old copy of the children, which the store's changes do not touch.
    QVERIFY(store().moveCommandUp(edited.subcommands.at(2).id, editedPath));
    // The copy in the session still has three children; the count of 2 shows that the text reads
    // the store.
    QCOMPARE(model().subcommandCountText(), L10n::format("editor.subcommands.count", QStringLiteral("2")));

    model().setName("Renamed");
    model().save();
    const QList<CommandItem> siblings = store().items(parent);
    QCOMPARE(names(siblings), (QStringList{"before", "Renamed", "after"}));
    // The id has to stay the same, because paths to the command and to its children are made of
    // ids.
    QCOMPARE(siblings.at(1).id, edited.id);
    QCOMPARE(names(siblings.at(1).subcommands), (QStringList{"k3", "k2"}));
    // An icon the picker does not offer survives.
    QCOMPARE(siblings.at(1).iconName, "custom.glyph");
    QCOMPARE(m_fixture->closings, QList<bool>{true});
}

void TestCommandEditorModel::savingACommandDeletedMeanwhileDoesNotBringItBack() {
    const QList<QUuid> parent = folderOf(TargetTerminal::kitty);
    const CommandItem edited = item("Edited");
    QVERIFY(store().addCommand(edited, parent));
    store().beginEditing(edited, parent);
    QVERIFY(store().deleteCommand(edited.id, parent));

    model().save();
    QVERIFY(store().items(parent).isEmpty());
    // The window closes as after a normal save although nothing was stored: the command is gone,
    // so there is nothing left to edit. A new command that cannot be stored is treated differently
    // and keeps the window open.
    QCOMPARE(m_fixture->closings, QList<bool>{true});
}

// Five levels are the limit. Under a path of four ids the new command becomes the fifth level and
// is stored; under five ids it would be the sixth and is refused.
void TestCommandEditorModel::savingANewCommand_data() {
    // "chain:N" is the first N ids of the deep chain.
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("stored");

    QTest::newRow("top level, after the last") << "" << true;
    QTest::newRow("under a folder, after its last child") << "chain:4" << true;
    QTest::newRow("parent vanished") << "gone" << false;
    QTest::newRow("too deep") << "chain:5" << false;
}

void TestCommandEditorModel::savingANewCommand() {
    QFETCH(QString, parent);
    QFETCH(bool, stored);

    QList<QUuid> path;
    if (parent == "gone")
        path = {QUuid::createUuid()};
    else if (parent.startsWith("chain:"))
        path = chain(parent.mid(6).toInt());
    store().beginAddingCommand(path);
    model().setName("New");
    model().setCommand("echo new");
    const QList<CommandItem> before = store().commands();
    const QStringList siblingsBefore = names(store().items(path));

    model().save();
    if (!stored) {
        QCOMPARE(store().commands(), before);
        // No closing is recorded when the store refuses the command, so the window stays open and
        // what was typed is not lost.
        QVERIFY(m_fixture->closings.isEmpty());
        return;
    }
    // The new name comes after all the earlier ones, so this checks the place as well as the
    // storing.
    QCOMPARE(names(store().items(path)), siblingsBefore + QStringList{"New"});
    const QList<CommandItem> siblings = store().items(path);
    QVERIFY(siblings.last().subcommands.isEmpty());
    QCOMPARE(m_fixture->closings, QList<bool>{true});
}

void TestCommandEditorModel::cancelClosesWithoutStoring() {
    store().beginAddingCommand({});
    model().setName("New");
    model().setCommand("echo new");
    const QList<CommandItem> before = store().commands();
    model().cancel();
    QCOMPARE(store().commands(), before);
    QCOMPARE(m_fixture->closings, QList<bool>{false});
    // Cancelling does not empty the form. The old text is replaced when the next session loads.
    QCOMPARE(model().name(), "New");
}

// The same limit of five levels, seen from the parent. With a parent path of three ids the edited
// command is L4 and its child would be the fifth level. With four ids it is L5, and a child would
// be the sixth.
void TestCommandEditorModel::addingASubcommand_data() {
    QTest::addColumn<qsizetype>("parentDepth");
    QTest::addColumn<bool>("added");

    QTest::newRow("edited at a parent path of 3 ids") << qsizetype(3) << true;
    QTest::newRow("edited at a parent path of 4 ids") << qsizetype(4) << false;
}

// Adding a sub-command saves the edited command and then begins a session for a child below it,
// all in the open window. That is why no closing may be recorded in either row.
void TestCommandEditorModel::addingASubcommand() {
    QFETCH(qsizetype, parentDepth);
    QFETCH(bool, added);

    const QList<QUuid> editedPath = chain(parentDepth + 1);
    const CommandItem edited = store().item(editedPath).value();
    store().beginEditing(edited, chain(parentDepth));
    model().setName("Renamed");
    model().setCommand("echo renamed");
    const QUuid session = store().editorSessionID();
    const QList<CommandItem> before = store().commands();

    model().addSubcommand();
    QVERIFY(m_fixture->closings.isEmpty());
    if (!added) {
        // A refusal comes before anything is saved: the new name is not in the tree, the session
        // is the same, and the form still shows "Renamed".
        QCOMPARE(store().commands(), before);
        QCOMPARE(store().editorSessionID(), session);
        QCOMPARE(model().name(), "Renamed");
        return;
    }
    const CommandItem stored = store().item(editedPath).value();
    QCOMPARE(stored.name, "Renamed");
    // L4 already has L5 below it. The child being added is not in the tree yet, as it is stored
    // only when its own form is saved.
    QCOMPARE(stored.subcommands, edited.subcommands);
    QCOMPARE(store().editingParentPath(), editedPath);
    // No command being edited, together with the parent path, is what marks the session as one for
    // a new command.
    QVERIFY(!store().editingCommand());
    // The open form is now the new child's, in its parent's terminal.
    QCOMPARE(model().title(), L10n::string("editor.title.new"));
    QCOMPARE(model().parentLabel(), L10n::format("editor.parent_context", QStringLiteral("Renamed")));
    QCOMPARE(model().name(), QString());
    QCOMPARE(model().command(), QString());
    // Taken from L4, the chain's one tmux command; the fixture's preferred default would have been
    // Terminal.
    QCOMPARE(model().targetTerminal(), TargetTerminal::tmux);
    QCOMPARE(model().executionMode(), ExecutionMode::activeWindow);
    QVERIFY(model().keepCurrentDirectory());
}

// The expected text is the whole shell line: a change of directory, then the command with blanks
// and line breaks trimmed off its ends. The directory is the inherited one if there is one,
// otherwise the home or root folder as the setting says.
void TestCommandEditorModel::preview_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("underFolderWithDirectory");
    QTest::addColumn<EmptyDirectoryBehavior>("behavior");
    QTest::addColumn<QString>("expected");

    const auto t = TargetTerminal::terminalApp;
    const auto home = EmptyDirectoryBehavior::home;
    const QString projects = QDir::homePath() + "/projects/web";
    QTest::newRow("no directory anywhere, home")
        << " ls " << t << ExecutionMode::newTab << false << false << home << "cd \"$HOME\" && ls";
    QTest::newRow("no directory anywhere, root") << "ls" << t << ExecutionMode::newTab << false << false
                                                 << EmptyDirectoryBehavior::root << "cd \"/\" && ls";
    QTest::newRow("inherited directory")
        << "ls" << t << ExecutionMode::newTab << false << true << home << "cd \"" + projects + "\" && ls";
    QTest::newRow("keep in tmux's active pane")
        << "ls\n"
        << TargetTerminal::tmux << ExecutionMode::activeWindow << true << true << home << "ls";
    // The desktop terminal opens a new window: nothing there has a directory to keep.
    QTest::newRow("keep in the desktop terminal's active window runs in the inherited directory")
        << "ls\n"
        << t << ExecutionMode::activeWindow << true << true << home << "cd \"" + projects + "\" && ls";
    // kitty cannot use the active window, so the line is made for a new window, where the keep
    // flag has no effect and the change of directory is needed.
    QTest::newRow("keep is no use where a new window is fitted")
        << "ls" << TargetTerminal::kitty << ExecutionMode::activeWindow << true << false << home
        << "cd \"$HOME\" && ls";
    QTest::newRow("background ignores a keep flag it cannot show")
        << "ls" << TargetTerminal::background << ExecutionMode::activeWindow << true << false << home
        << "cd \"$HOME\" && ls";
    // A placeholder with a default shows that value, so {{who:me}} becomes "me". One without a
    // default stays in its braces, as there is nothing to put in its place.
    QTest::newRow("placeholders show their defaults")
        << "echo {{who:me}} {{what}}" << t << ExecutionMode::newTab << false << false << home
        << "cd \"$HOME\" && echo me {{what}}";
    // A command of blanks gives no line at all, not even the change of directory.
    QTest::newRow("empty command") << " \n" << t << ExecutionMode::newTab << false << false << home << "";
}

// Sets the form without saving, so the preview has to do the trimming and fitting by itself.
void TestCommandEditorModel::preview() {
    QFETCH(QString, command);
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(bool, keep);
    QFETCH(bool, underFolderWithDirectory);
    QFETCH(EmptyDirectoryBehavior, behavior);
    QFETCH(QString, expected);

    store().setEmptyDirectoryBehavior(behavior);
    store().beginAddingCommand(underFolderWithDirectory ? folderOf(TargetTerminal::terminalApp)
                                                        : QList<QUuid>{});
    model().setCommand(command);
    model().terminalDidChange(terminal);
    // Comes after the terminal on purpose: in the other order the change to kitty would already
    // have refitted the active window, and that row would not test what the preview does with it.
    model().setExecutionMode(mode);
    model().setKeepCurrentDirectory(keep);
    QCOMPARE(model().previewCommand(), expected);
}

// Covers both ways in: values that a session loads from the store, and text set while the form is
// open. In each case the characters are removed at once and the form remembers that it removed
// some.
void TestCommandEditorModel::nulCharactersLeaveEveryTextField() {
    // A stored command that holds NUL characters anywhere: the run refuses it and sends the user here.
    CommandItem edited = store().item(folderOf(TargetTerminal::tmux)).value();
    // A text of length one that holds the NUL character, not an empty or null QString.
    const QString nul(QChar::Null);
    edited.name = "Na" + nul + "me";
    edited.command = "ls" + nul;
    edited.workingDirectory = "/tmp" + nul;
    edited.tmuxTarget = "dev" + nul + ":1";
    // The store takes the values as they are, so the NUL characters are really in the tree when
    // the session begins.
    QVERIFY(store().updateCommand(edited, {}));
    store().beginEditing(edited, {});
    QCOMPARE(model().name(), "Name");
    QCOMPARE(model().workingDirectory(), "/tmp");
    QCOMPARE(model().tmuxTarget(), "dev:1");
    QVERIFY(model().removedNulCharacters());
    QVERIFY(!model().previewCommand().contains(QChar::Null));

    // Nothing was typed since loading, so the stored values below come from the cleaning done on
    // load.
    model().save();
    const CommandItem stored = store().item(folderOf(TargetTerminal::tmux)).value();
    QCOMPARE(stored.name, "Name");
    QCOMPARE(stored.command, "ls");
    QCOMPARE(stored.workingDirectory, std::optional<QString>("/tmp"));
    QCOMPARE(stored.tmuxTarget, std::optional<QString>("dev:1"));

    // Typed or pasted into a field, the same.
    store().beginEditing(stored, {});
    // The mark belongs to a session: a new one on the cleaned command starts without it, so the
    // setter below has to raise it again.
    QVERIFY(!model().removedNulCharacters());
    model().setWorkingDirectory("/srv" + nul);
    QCOMPARE(model().workingDirectory(), "/srv");
    QVERIFY(model().removedNulCharacters());
}

// Runs on a QCoreApplication without a GUI, which is enough because the model is tested without a
// single widget, so no display is needed.
QTEST_GUILESS_MAIN(TestCommandEditorModel)
#include "tst_commandeditormodel.moc"
