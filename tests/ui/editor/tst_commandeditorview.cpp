// The editor window driven as a user drives it, by object name: keys in the fields, the pickers, the
// swatches, and what reaches the store.
#include "EditorFixture.h"

#include "core/model/TerminalCatalogue.h"
#include "ui/editor/CommandEditorView.h"
#include "ui/editor/EditorPickers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

using namespace StoreFixture;

class TestCommandEditorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void returnInTheCommandFieldStartsANewLine();
    void ctrlReturnSavesFromAnyField_data();
    void ctrlReturnSavesFromAnyField();
    void escapeCancels();
    void pickersOfferOnlyWhatTheTerminalSupports_data();
    void pickersOfferOnlyWhatTheTerminalSupports();
    void loadingASessionFitsNothing();
    void anUnknownStoredIconSurvives();
    void iconAndColourPicks();
    void everyFocusableControlIsNamed();

private:
    template <typename T> T *find(const QString &name) const {
        T *found = m_view->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    // Picks the terminal in its menu with the keyboard, as a user does.
    void pickTerminal(TargetTerminal terminal);
    // Opens the window on a new session at the top level, or on editing `item` there.
    void show(const std::optional<CommandItem> &item = std::nullopt);

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<CommandEditorView> m_view;
};

void TestCommandEditorView::init() {
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open({item("First")}, false));
    m_view = std::make_unique<CommandEditorView>(m_fixture->store(), nullptr, m_fixture->services());
}

void TestCommandEditorView::cleanup() {
    m_view.reset();
    m_fixture.reset();
}

void TestCommandEditorView::show(const std::optional<CommandItem> &item) {
    if (item)
        m_fixture->store().beginEditing(*item, {});
    else
        m_fixture->store().beginAddingCommand({});
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_view->activateWindow();
}

void TestCommandEditorView::pickTerminal(TargetTerminal terminal) {
    auto *picker = find<QComboBox>("editor.terminalPicker");
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Home);
    for (qsizetype i = 0; i < TargetTerminals::allCases().indexOf(terminal); ++i)
        QTest::keyClick(picker, Qt::Key_Down);
}

void TestCommandEditorView::returnInTheCommandFieldStartsANewLine() {
    show();
    auto *command = find<QPlainTextEdit>("editor.commandEditor");
    QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Two lines");
    command->setFocus();
    QTest::keyClicks(command, "make");
    QTest::keyClick(command, Qt::Key_Return);
    QTest::keyClicks(command, "make test");
    QCOMPARE(m_view->model().command(), "make\nmake test");
    QVERIFY(m_fixture->closings.isEmpty());
    QCOMPARE(m_fixture->store().commands().size(), 1);
}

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
    QVERIFY(find<QAbstractButton>("editor.saveButton")->isEnabled());

    QWidget *target = find<QWidget>(field);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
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
    QCOMPARE(m_fixture->store().commands().size(), 1);
}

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
    for (QAbstractButton *button : row->modeButtons())
        shown.append(button->text());
    QCOMPARE(shown, segments);
    QCOMPARE(find<QWidget>("editor.modePicker")->isVisible(), !segments.isEmpty());
    QCOMPARE(find<QWidget>("editor.tmuxTargetField")->isVisible(), terminal == TargetTerminal::tmux);

    if (!segments.isEmpty()) {
        QAbstractButton *last = row->modeButtons().last();
        QTest::mouseClick(last, Qt::LeftButton);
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
    QCOMPARE(icon->currentText(), "custom.glyph");

    auto *name = find<QLineEdit>("editor.nameField");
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
    QCOMPARE(icon->count(), 13);
    icon->setFocus();
    QTest::keyClick(icon, Qt::Key_Down);
    QCOMPARE(m_view->model().selectedIconName(), "terminal");
    QTest::keyClick(icon, Qt::Key_Home);
    QCOMPARE(m_view->model().selectedIconName(), std::nullopt);

    auto *blue = find<ColorSwatch>("editor.colorSwatch.blue");
    QTest::mouseClick(blue, Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::blue);
    QTest::mouseClick(blue, Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), CommandColorTag::blue);
    QVERIFY(blue->isSelected());
    QTest::mouseClick(find<ColorSwatch>("editor.colorSwatch.none"), Qt::LeftButton);
    QCOMPARE(m_view->model().selectedColorTag(), std::nullopt);
    QVERIFY(!blue->isSelected());

    auto *confirmation = find<QCheckBox>("editor.confirmationSwitch");
    QTest::mouseClick(confirmation, Qt::LeftButton, {}, QPoint(6, confirmation->height() / 2));
    QVERIFY(m_view->model().requiresConfirmation());
}

void TestCommandEditorView::everyFocusableControlIsNamed() {
    CommandItem stored =
        commandIn("All", TargetTerminal::terminalApp, ExecutionMode::newTab, {item("child")});
    stored.workingDirectory = "/tmp";
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    m_fixture->trusted = false;
    show(stored);
    pickTerminal(TargetTerminal::tmux);

    const QList<QWidget *> widgets = m_view->findChildren<QWidget *>();
    int focusable = 0;
    for (QWidget *widget : widgets) {
        if (widget->focusPolicy() == Qt::NoFocus || qobject_cast<QScrollBar *>(widget) ||
            widget->objectName().startsWith("qt_"))
            continue;
        ++focusable;
        QVERIFY2(!widget->objectName().isEmpty(), widget->metaObject()->className());
        QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
    }
    QVERIFY(focusable >= 20);
}

QTEST_MAIN(TestCommandEditorView)
#include "tst_commandeditorview.moc"
