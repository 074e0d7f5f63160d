// The editor window driven as a user drives it, by object name: keys in the fields, the pickers, the
// swatches, and what reaches the store.
#include "EditorWindowFixture.h"

#include "core/model/TerminalCatalogue.h"
#include "support/FocusWalk.h"
#include "support/WheelTurn.h"
#include "ui/editor/CommandEditorView.h"
#include "ui/editor/EditorAppearanceRow.h"
#include "ui/editor/EditorTerminalModeRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace StoreFixture;

// Drives the real editor window with key, mouse and wheel events sent to widgets looked up by
// object name, then checks what came of them in the view's model, in the store and in the
// fixture's list of closings. A save appends true to that list and a cancel appends false, so an
// empty list means the window is still open. The store starts with one command, "First", which the
// expected counts and name lists include. Tests that edit an existing command add it to the store
// before showing it, and the _data functions supply the rows for the test of the same name.
class TestCommandEditorView : public QObject, EditorWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void returnInTheCommandFieldStartsANewLine();
    void ctrlReturnSavesFromAnyField_data();
    void ctrlReturnSavesFromAnyField();
    void escapeCancels();
    void returnSavesFromAnywhereButTheCommandField_data();
    void returnSavesFromAnywhereButTheCommandField();
    void wheelOverAnUnfocusedPickerScrollsTheForm_data();
    void wheelOverAnUnfocusedPickerScrollsTheForm();
    void modePickerReadsAsOneChoice();
    void colourSwatchesReadAsOneChoice();
    void longTextsStayInsideTheWindow_data();
    void longTextsStayInsideTheWindow();
    void pickersOfferOnlyWhatTheTerminalSupports_data();
    void pickersOfferOnlyWhatTheTerminalSupports();
    void loadingASessionFitsNothing();
    void anUnknownStoredIconSurvives();
    void iconAndColourPicks();
    void everyFocusableControlIsNamed();

private:
    // Types a name and a command, so that the form can be saved.
    void fillIn();
    // Picks the terminal in its menu with the keyboard, as a user does.
    void pickTerminal(TargetTerminal terminal);
};

// Qt Test calls this before each test function and again before each row of a _data table, so a
// row does not start from the window the previous row typed into.
void TestCommandEditorView::init() {
    openWindow();
}

// Runs after a failed check too: QCOMPARE and QVERIFY only return from the test function, so the
// window is closed here and not at the end of each test.
void TestCommandEditorView::cleanup() {
    closeWindow();
}

// Home goes to the first entry, then one Down is sent for each place the terminal stands after it
// in allCases(). This relies on the menu listing the terminals in that same order. The terminals
// in between become current on the way, so the model passes through them before it reaches the
// wanted one.
void TestCommandEditorView::pickTerminal(TargetTerminal terminal) {
    auto *picker = find<QComboBox>("editor.terminalPicker");
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    // The first terminal has index 0 and needs no Down. One that is not in the list gives -1, so
    // the loop does not run and the first entry stays picked; callers that depend on the pick
    // compare the model afterwards.
    for (qsizetype i = 0; i < TargetTerminals::allCases().indexOf(terminal); ++i)
        QTest::keyClick(picker, Qt::Key_Down);
}

void TestCommandEditorView::returnInTheCommandFieldStartsANewLine() {
    show();
    auto *command = find<QPlainTextEdit>("editor.commandEditor");
    // With a name and a command both present the form could be saved, so the checks below show
    // that Return did not save, not that there was nothing valid to save.
    QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Two lines");
    command->setFocus();
    QTest::keyClicks(command, "make");
    QTest::keyClick(command, Qt::Key_Return);
    QTest::keyClicks(command, "make test");
    QCOMPARE(m_view->model().command(), "make\nmake test");
    QVERIFY(m_fixture->closings.isEmpty());
    // The one command is "First", which was there before the window opened.
    QCOMPARE(m_fixture->store().commands().size(), 1);
}

// The command field is the interesting row, since plain Return starts a new line there; the name
// field shows that the modifier does no harm where plain Return saves already.
void TestCommandEditorView::ctrlReturnSavesFromAnyField_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("command field") << "editor.commandEditor";
    QTest::newRow("name field") << "editor.nameField";
}

void TestCommandEditorView::ctrlReturnSavesFromAnyField() {
    QFETCH(QString, field);
    show();
    QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Build");
    auto *command = find<QPlainTextEdit>("editor.commandEditor");
    command->setFocus();
    QTest::keyClicks(command, "make");
    // Checked before the shortcut is sent, so that a form which cannot be saved fails here and is
    // not mistaken for a shortcut that does not work.
    QVERIFY(find<QAbstractButton>("editor.saveButton")->isEnabled());

    QWidget *target = find<QWidget>(field);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    // Comparing the whole list also catches a second closing, as would happen if both the field
    // and the window acted on the same key press.
    QCOMPARE(m_fixture->closings, QList<bool>{true});
    QCOMPARE(names(m_fixture->store().commands()), (QStringList{"First", "Build"}));
    QCOMPARE(m_fixture->store().commands().last().command, "make");
}

void TestCommandEditorView::escapeCancels() {
    show();
    auto *name = find<QLineEdit>("editor.nameField");
    QTest::keyClicks(name, "Build");
    QTest::keyClick(name, Qt::Key_Escape);
    QCOMPARE(m_fixture->closings, QList<bool>{false});
    // The typed name must not have reached the store: still only "First".
    QCOMPARE(m_fixture->store().commands().size(), 1);
}

// Leaves the focus in the command field, where Return means a new line, so a caller that tests
// another control has to move the focus there afterwards.
void TestCommandEditorView::fillIn() {
    QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Build");
    auto *command = find<QPlainTextEdit>("editor.commandEditor");
    command->setFocus();
    QTest::keyClicks(command, "make");
}

// Each row names a control and what a plain Return on it leads to. The command field is left out
// because it has a test of its own.
void TestCommandEditorView::returnSavesFromAnywhereButTheCommandField_data() {
    QTest::addColumn<QString>("control");
    // What Return there does: "save", "cancel" or "choose" (the folder dialog).
    QTest::addColumn<QString>("outcome");
    QTest::newRow("name field") << "editor.nameField"
                                << "save";
    QTest::newRow("directory field") << "editor.directoryField"
                                     << "save";
    QTest::newRow("confirmation switch") << "editor.confirmationSwitch"
                                         << "save";
    QTest::newRow("terminal picker") << "editor.terminalPicker"
                                     << "save";
    QTest::newRow("mode segment") << "editor.mode.newWindow"
                                  << "save";
    QTest::newRow("icon picker") << "editor.iconPicker"
                                 << "save";
    QTest::newRow("colour swatch") << "editor.colorSwatch.teal"
                                   << "save";
    QTest::newRow("preview line") << "editor.previewText"
                                  << "save";
    QTest::newRow("Save button") << "editor.saveButton"
                                 << "save";
    // A focused push button is pressed, as in any dialog.
    QTest::newRow("Cancel button") << "editor.cancelButton"
                                   << "cancel";
    QTest::newRow("Choose button") << "editor.chooseDirectoryButton"
                                   << "choose";
}

void TestCommandEditorView::returnSavesFromAnywhereButTheCommandField() {
    QFETCH(QString, control);
    QFETCH(QString, outcome);
    // Set for every row, not just the Choose button's. If Return opened the folder dialog from
    // some other control, its model would end up with this directory and the comparison below
    // would fail.
    m_fixture->folderAnswer = "/tmp/chosen";
    show();
    fillIn();
    QWidget *target = find<QWidget>(control);
    QVERIFY(target->isVisible());
    target->setFocus(Qt::TabFocusReason);
    // keyClick delivers the key to the widget it is given whether or not that widget has the
    // focus, so without this check a control that refuses the focus could still pass.
    QVERIFY(target->hasFocus());
    QTest::keyClick(target, Qt::Key_Return);

    // "choose" expects no closing at all: the folder dialog answers and the editor stays open.
    QCOMPARE(m_fixture->closings, outcome == "save"     ? QList<bool>{true}
                                  : outcome == "cancel" ? QList<bool>{false}
                                                        : QList<bool>{});
    const QStringList stored = names(m_fixture->store().commands());
    const QStringList expected = outcome == "save" ? QStringList{"First", "Build"} : QStringList{"First"};
    QCOMPARE(stored, expected);
    // Only the Choose row may change the directory; in the others it stays empty, as fillIn()
    // types only a name and a command.
    QCOMPARE(m_view->model().workingDirectory(), QString(outcome == "choose" ? "/tmp/chosen" : ""));
    // What Return saved is what was typed, nothing picked on the way.
    if (outcome == "save")
        QCOMPARE(m_fixture->store().commands().last().targetTerminal, TargetTerminal::terminalApp);
}

void TestCommandEditorView::wheelOverAnUnfocusedPickerScrollsTheForm_data() {
    QTest::addColumn<QString>("picker");
    QTest::addColumn<bool>("focused");
    QTest::newRow("terminal picker passed over") << "editor.terminalPicker" << false;
    QTest::newRow("icon picker passed over") << "editor.iconPicker" << false;
    // Chosen on purpose: the user clicked or tabbed into it first.
    QTest::newRow("terminal picker in focus") << "editor.terminalPicker" << true;
}

// Turns the wheel over a picker in a form that is too tall for its viewport. Without the focus the
// turn must scroll the form and leave the picker alone; with the focus it must move the picker by
// one entry and leave the form where it is.
void TestCommandEditorView::wheelOverAnUnfocusedPickerScrollsTheForm() {
    QFETCH(QString, picker);
    QFETCH(bool, focused);
    // Two sub-commands, two variables and a tmux target give the form enough content to need its
    // scroll bar. The tmux target is also what the save at the end looks for.
    CommandItem stored = commandIn("Tail logs", TargetTerminal::tmux, ExecutionMode::newWindow,
                                   {item("Errors only"), item("Rotate")});
    stored.command = "tail -f {{file:app.log}} | grep {{pattern}}";
    stored.tmuxTarget = "work:2";
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    auto *form = find<QScrollArea>("editor.form")->verticalScrollBar();
    QVERIFY2(form->maximum() > 0, "the form scrolls");
    // Starting from the top makes the result plain: any scrolling shows as a value above 0, none
    // as exactly 0.
    form->setValue(0);
    auto *combo = find<QComboBox>(picker);
    // The wheel alone never gives the focus.
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    if (focused)
        combo->setFocus(Qt::MouseFocusReason);
    const int indexBefore = combo->currentIndex();

    turnWheelOver(combo, 1);

    if (focused) {
        QCOMPARE(combo->currentIndex(), indexBefore + 1);
        // Only the terminal picker has a row with focus, so the index can be looked up among the
        // terminals. tmux must not be the last entry of allCases(), or there would be no next one
        // to move to.
        QCOMPARE(m_view->model().targetTerminal(), TargetTerminals::allCases().at(indexBefore + 1));
        QCOMPARE(form->value(), 0);
        // The wheel has rightly changed the terminal here, so the tmux checks below do not apply.
        return;
    }
    QCOMPARE(combo->currentIndex(), indexBefore);
    QCOMPARE(m_view->model().targetTerminal(), TargetTerminal::tmux);
    // Covers the icon picker's row, where a stray step would have picked an icon while the
    // terminal stayed the same.
    QCOMPARE(m_view->model().selectedIconName(), std::nullopt);
    QVERIFY(form->value() > 0);
    // Saving afterwards keeps the tmux target the wheel would have dropped.
    QTest::keyClick(find<QLineEdit>("editor.nameField"), Qt::Key_Return);
    // The edited command was added after "First" and is saved in its place, so it is still the
    // last one.
    QCOMPARE(m_fixture->store().commands().last().targetTerminal, TargetTerminal::tmux);
    QCOMPARE(m_fixture->store().commands().last().tmuxTarget, "work:2");
}

// Checks the modes as a screen reader meets them: one named group holding radio buttons, exactly
// one of them checked. The model and the focus are then checked after an arrow key, because all
// three have to move together.
void TestCommandEditorView::modePickerReadsAsOneChoice() {
    show();
    auto *group = QAccessible::queryAccessibleInterface(find<QWidget>("editor.modePicker"));
    QCOMPARE(group->role(), QAccessible::Grouping);
    QCOMPARE(group->text(QAccessible::Name), L10n::string("editor.field.execution_mode"));
    const QList<QAbstractButton *> segments = m_view->findChild<EditorTerminalModeRow *>()->modeButtons();
    // No terminal has been picked, so these are the modes of the default one, Terminal.app.
    QCOMPARE(segments.size(), 3);
    for (QAbstractButton *segment : segments) {
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(segment);
        QCOMPARE(shown->role(), QAccessible::RadioButton);
        // Qt keeps one accessible interface for each object, so comparing the pointers is enough
        // to tell that the group is the parent.
        QCOMPARE(shown->parent(), group);
        QVERIFY(shown->state().checkable);
    }
    // Collects every checked segment instead of stopping at the first, so that two checked at once
    // show up as a list that is too long. It asks the accessible state afresh on each call and can
    // be used before and after the key press.
    const auto checkedNames = [&] {
        QStringList names;
        for (QAbstractButton *segment : segments) {
            QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(segment);
            if (shown->state().checked)
                names.append(shown->text(QAccessible::Name));
        }
        return names;
    };
    QCOMPARE(checkedNames(), QStringList{segments.first()->text()});

    // The arrows move the one choice, as in any group of options.
    segments.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(segments.first(), Qt::Key_Right);
    QCOMPARE(m_view->model().executionMode(), ExecutionMode::newWindow);
    QCOMPARE(checkedNames(), QStringList{segments.at(1)->text()});
    QVERIFY(segments.at(1)->hasFocus());
}

void TestCommandEditorView::colourSwatchesReadAsOneChoice() {
    show();
    // In order: no colour, then blue, then green and the rest. The key presses below depend on
    // this order.
    const QList<ColorSwatch *> &swatches = m_view->findChild<EditorAppearanceRow *>()->swatches();
    QCOMPARE(swatches.size(), 9);
    // A swatch with the wrong role adds an entry of its own, so the comparison with a single
    // expected name fails and the message says which swatch it was.
    const auto checked = [&] {
        QStringList names;
        for (ColorSwatch *swatch : swatches) {
            QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(swatch);
            if (shown->role() != QAccessible::RadioButton)
                names.append("not a radio button: " + swatch->objectName());
            else if (shown->state().checked)
                names.append(shown->text(QAccessible::Name));
        }
        return names;
    };
    QCOMPARE(checked(), QStringList{L10n::string("editor.color.none")});

    swatches.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(swatches.first(), Qt::Key_Right);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::blue);
    // Sent to the second swatch because the first Right has moved the focus there. From none, two
    // presses give blue and then green, and the focus ends on the third swatch.
    QTest::keyClick(swatches.at(1), Qt::Key_Right);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::green);
    QCOMPARE(checked(), QStringList{L10n::string("editor.color.green")});
    QVERIFY(swatches.at(2)->hasFocus());
}

// Rows that strain the layout in different ways: text with no place to break, very long text, long
// parent names and paths, wide scripts, and many variables or one long one. The language varies
// too, since the labels' widths change with it.
void TestCommandEditorView::longTextsStayInsideTheWindow_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("parentDirectory");
    QTest::addColumn<QString>("command");
    QTest::addColumn<TargetTerminal>("terminal");

    const QString word = QString(90, QLatin1Char('a'));
    const QString longName = "Deploy-" + QString(300, QLatin1Char('x'));
    const QString longPath = "/srv/" + QString(200, QLatin1Char('p')) + "/releases";
    // 12 characters repeated 12 times make 144, and each of the 40 rockets takes two UTF-16 units,
    // so the string is 224 units long with no space in it.
    const QString unicode =
        QString::fromUtf8("部署到生产环境并检查日志").repeated(12) + QString::fromUtf8("🚀").repeated(40);
    // Gives {{variable_0}} to {{variable_23}}: 24 different names, so that none is merged with
    // another as a repeat.
    QStringList manyVariables;
    for (int i = 0; i < 24; ++i)
        manyVariables.append(QStringLiteral("{{variable_%1}}").arg(i));
    const TargetTerminal terminalApp = TargetTerminal::terminalApp;
    QTest::newRow("one unbreakable word") << AppLanguage::en << "Folder"
                                          << ""
                                          << "echo " + word << terminalApp;
    QTest::newRow("8,000 characters") << AppLanguage::en << "Folder"
                                      << ""
                                      << "echo " + QString(8000, QLatin1Char('b')) << terminalApp;
    QTest::newRow("8,000 characters in Russian")
        << AppLanguage::ru << "Folder"
        << ""
        << "echo " + QString(8000, QLatin1Char('b')) << TargetTerminal::tmux;
    QTest::newRow("long parent name and path")
        << AppLanguage::en << longName << longPath << "make" << terminalApp;
    QTest::newRow("unicode without spaces")
        << AppLanguage::ru << unicode << "/tmp/" + unicode << unicode << TargetTerminal::background;
    QTest::newRow("long variable name") << AppLanguage::en << "Folder"
                                        << ""
                                        << "echo {{" + QString(120, QLatin1Char('v')) + "}}" << terminalApp;
    QTest::newRow("Japanese modes beside a scroll bar") << AppLanguage::ja << "Folder"
                                                        << ""
                                                        << "make\nmake test\nmake deploy" << terminalApp;
    QTest::newRow("many variables") << AppLanguage::ru << "Folder"
                                    << ""
                                    << "echo " + manyVariables.join(' ') << TargetTerminal::iTerm2;
}

// Opens a new sub-command under a parent with the row's texts, waits for the layout to settle,
// then measures each shown widget against the window's edges.
void TestCommandEditorView::longTextsStayInsideTheWindow() {
    QFETCH(AppLanguage, language);
    QFETCH(QString, parentName);
    QFETCH(QString, parentDirectory);
    QFETCH(QString, command);
    QFETCH(TargetTerminal, terminal);
    L10n::BundleBox::activate(language, L10n::defaultHostRoot(), {});
    CommandItem folder = commandIn(parentName, terminal, ExecutionMode::newWindow, {item("child")});
    // An empty path in the row means that the parent has no directory set at all, not one set to
    // an empty string.
    if (!parentDirectory.isEmpty())
        folder.workingDirectory = parentDirectory;
    QVERIFY(m_fixture->store().addCommand(folder, {}));
    // A new sub-command: the parent's name above the form, its directory in the placeholder and preview.
    m_fixture->store().beginAddingCommand({folder.id});
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Cuts the longer names to 200 units: 307 for the long Latin one, 224 for the Unicode one. In
    // the latter the cut falls after 144 characters and 28 whole rockets, so no surrogate pair is
    // split.
    m_view->model().setName(parentName.left(200));
    // Set in one step, as typing would send up to 8,000 key presses; the next line makes sure that
    // the model got the text whole.
    find<QPlainTextEdit>("editor.commandEditor")->setPlainText(command);
    QCOMPARE(m_view->model().command(), command);
    // New chips are shown on a later turn, and their rows laid out on the turn after.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();

    // The window keeps its size and the form its viewport's width; everything shown stays inside.
    QCOMPARE(m_view->size(), QSize(CommandEditorView::width, CommandEditorView::height));
    auto *scroll = find<QScrollArea>("editor.form");
    QWidget *form = scroll->widget();
    // A form wider than its viewport would have its right edge cut off or need sideways scrolling.
    QVERIFY2(form->width() <= scroll->viewport()->width(),
             qPrintable(QString("form %1 wide in %2").arg(form->width()).arg(scroll->viewport()->width())));
    // The header above the form too: the parent's name is there.
    const int right = CommandEditorView::width - 20;
    // Skips hidden widgets, scroll bars and the direct children of scroll areas, such as their
    // viewports, which may reach the edge. The form and its controls sit deeper and are measured.
    // Visibility is asked relative to the window, so controls that are scrolled out of view count
    // as well.
    for (QWidget *child : m_view->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(m_view.get()) || child->parentWidget()->inherits("QAbstractScrollArea") ||
            child->inherits("QScrollBar"))
            continue;
        const QRect place(child->mapTo(m_view.get(), QPoint()), child->size());
        QVERIFY2(place.left() >= 0 && place.right() < right,
                 qPrintable(child->objectName() + " " + child->metaObject()->className() + " at " +
                            QString::number(place.left()) + ".." + QString::number(place.right())));
    }
    // The hint about escaping is there exactly when the command has variables, so both kinds of
    // row check it.
    QCOMPARE(find<QWidget>("editor.variablesEscapeHint")->isVisibleTo(m_view.get()),
             !m_view->model().variableNames().isEmpty());
    const QWidget *preview = find<QWidget>("editor.previewText");
    QVERIFY(preview->isVisibleTo(m_view.get()));
    // The preview fills the width it has, and shows at most two lines.
    QVERIFY(preview->width() >= form->width() - 40);
    // Four pixels are allowed beyond the two lines: with a line spacing of 16, up to 36.
    QVERIFY(preview->height() <= 2 * QFontMetrics(preview->font()).lineSpacing() + 4);
    // The active language is shared by the whole process, and other tests compare English labels
    // such as "New Tab".
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
}

// An empty list means that the terminal offers no choice of mode, and the whole picker is then
// expected to be hidden. The labels are in the order in which the segments stand.
void TestCommandEditorView::pickersOfferOnlyWhatTheTerminalSupports_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<QStringList>("segments");

    QTest::newRow("iTerm2") << TargetTerminal::iTerm2
                            << QStringList{"New Tab", "New Window", "Active Window"};
    QTest::newRow("WezTerm") << TargetTerminal::wezterm << QStringList{"New Tab", "New Window"};
    QTest::newRow("Ghostty") << TargetTerminal::ghostty << QStringList{};
    QTest::newRow("kitty") << TargetTerminal::kitty << QStringList{};
    QTest::newRow("tmux") << TargetTerminal::tmux << QStringList{"New Window", "Split Pane", "Current Pane"};
    QTest::newRow("background") << TargetTerminal::background << QStringList{};
}

void TestCommandEditorView::pickersOfferOnlyWhatTheTerminalSupports() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(QStringList, segments);

    show();
    pickTerminal(terminal);
    QCOMPARE(m_view->model().targetTerminal(), terminal);
    auto *row = m_view->findChild<EditorTerminalModeRow *>();
    QStringList shown;
    // Read after the pick, since the set of segments depends on the terminal.
    for (QAbstractButton *button : row->modeButtons())
        shown.append(button->text());
    QCOMPARE(shown, segments);
    QCOMPARE(find<QWidget>("editor.modePicker")->isVisible(), !segments.isEmpty());
    QCOMPARE(find<QWidget>("editor.tmuxTargetField")->isVisible(), terminal == TargetTerminal::tmux);

    if (!segments.isEmpty()) {
        QAbstractButton *last = row->modeButtons().last();
        QTest::mouseClick(last, Qt::LeftButton);
        // Ties the segments to the modes behind them: the last segment must set the last supported
        // mode, for tmux the one labelled "Current Pane". A label paired with the wrong mode would
        // pass the comparison of texts above but not this.
        QCOMPARE(m_view->model().executionMode(), supportedExecutionModes(terminal).last());
        QVERIFY(last->isChecked());
    }
}

void TestCommandEditorView::loadingASessionFitsNothing() {
    // A stored mode the terminal lacks stays until the user picks a terminal or saves.
    const CommandItem stored = commandIn("Odd", TargetTerminal::wezterm, ExecutionMode::activeWindow);
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    QCOMPARE(m_view->model().executionMode(), ExecutionMode::activeWindow);
    const QList<QAbstractButton *> buttons = m_view->findChild<EditorTerminalModeRow *>()->modeButtons();
    QCOMPARE(buttons.size(), 2);
    // Checking a segment here would show a mode that differs from the one in the model, so none is
    // checked.
    QVERIFY(
        std::none_of(buttons.cbegin(), buttons.cend(), [](QAbstractButton *b) { return b->isChecked(); }));
    QCOMPARE(find<QLineEdit>("editor.nameField")->text(), "Odd");

    // A new session while the window is open fills the fields again.
    m_fixture->store().beginAddingCommand({});
    QCOMPARE(find<QLineEdit>("editor.nameField")->text(), QString());
    QCOMPARE(find<QPlainTextEdit>("editor.commandEditor")->toPlainText(), QString());
}

void TestCommandEditorView::anUnknownStoredIconSurvives() {
    CommandItem stored = item("Glyph");
    stored.iconName = "custom.glyph";
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    auto *icon = find<QComboBox>("editor.iconPicker");
    // An icon that is not among the offered ones is listed under its stored name, so the picker
    // can show it as current.
    QCOMPARE(icon->currentText(), "custom.glyph");

    auto *name = find<QLineEdit>("editor.nameField");
    // The keys go in at the end of the text, where the cursor stands after the field is filled, so
    // "Glyph" becomes "Glyph renamed".
    QTest::keyClicks(name, " renamed");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(m_fixture->closings, QList<bool>{true});
    const CommandItem saved = m_fixture->store().commands().last();
    QCOMPARE(saved.name, "Glyph renamed");
    QCOMPARE(saved.iconName, "custom.glyph");
}

void TestCommandEditorView::iconAndColourPicks() {
    show();
    auto *icon = find<QComboBox>("editor.iconPicker");
    // The first entry stands for no icon, as Home shows below; the other 12 are icons, "terminal"
    // being the first of them.
    QCOMPARE(icon->count(), 13);
    icon->setFocus();
    QTest::keyClick(icon, Qt::Key_Down);
    QCOMPARE(m_view->model().selectedIconName(), "terminal");
    QTest::keyClick(icon, Qt::Key_Home);
    QCOMPARE(m_view->model().selectedIconName(), std::nullopt);

    auto *blue = find<ColorSwatch>("editor.colorSwatch.blue");
    QTest::mouseClick(blue, Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::blue);
    // A second click on the chosen colour keeps it. Swatches do not toggle off; the way back to no
    // colour is the "none" swatch.
    QTest::mouseClick(blue, Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::blue);
    QVERIFY(blue->isSelected());
    QTest::mouseClick(find<ColorSwatch>("editor.colorSwatch.none"), Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), std::nullopt);
    QVERIFY(!blue->isSelected());

    auto *confirmation = find<QCheckBox>("editor.confirmationSwitch");
    // Clicks near the left edge, on the box itself. The default is the middle of the widget, which
    // can lie beyond the label when the layout stretches the check box, and a click there does
    // nothing.
    QTest::mouseClick(confirmation, Qt::LeftButton, {}, QPoint(6, confirmation->height() / 2));
    QVERIFY(m_view->model().requiresConfirmation());
}

// Brings as many parts of the form into play as it can, with a sub-command, a directory and the
// tmux field, then lists the controls that have no accessible name.
void TestCommandEditorView::everyFocusableControlIsNamed() {
    CommandItem stored =
        commandIn("All", TargetTerminal::terminalApp, ExecutionMode::newTab, {item("child")});
    stored.workingDirectory = "/tmp";
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    // Set before the window is shown, so that the session opens in this state.
    m_fixture->trusted = false;
    show(stored);
    pickTerminal(TargetTerminal::tmux);

    // Hidden controls too, and those only a click focuses; each with an accessible name of its own.
    const QList<QWidget *> focusable = FocusWalk::controls(m_view.get(), FocusWalk::Reach::anyFocus);
    const QStringList unnamed = FocusWalk::unnamed(focusable, FocusWalk::Name::own);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // Guards the check above, which would also pass if the walk found no controls at all.
    QVERIFY(focusable.size() >= 20);
}

// Supplies main() with an application object for the widgets and runs the private slots as tests.
// The .moc file has to be included after it because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(TestCommandEditorView)
#include "tst_commandeditorview.moc"
