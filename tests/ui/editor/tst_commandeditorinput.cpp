// What arrives in the editor window besides plain typing, driven by object name as a user drives it:
// Escape while a list is open, the form of a new sub-command, texts longer than a line edit's own limit or
// holding NUL characters, where the folder dialog opens, what screen readers are told, and accented
// capitals in every label.
#include "EditorWindowFixture.h"

#include "accessibility/Announcer.h"
#include "support/AccentedLabels.h"
#include "ui/editor/CommandEditorView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace StoreFixture;

namespace {

// The widgets screen readers were told to announce as alerts.
QStringList alerts;
// Keeps the widget's object name and drops the announced text, so a test can compare which widgets
// alerted, how often and in what order. The list is shared by the whole file and init() does not
// empty it, so a test clears it before it starts counting.
void recordAlert(QWidget *widget, const QString &) {
    alerts.append(widget->objectName());
}

} // namespace

// Each test gets a fresh fixture and window from init(), but the window is neither shown nor given
// a session until the test calls show(). That gap lets a test add commands, mark terminals as
// missing or swap in a view with other services first. QObject has to stay the first base class,
// because moc requires it.
class TestCommandEditorInput : public QObject, EditorWindowFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void escapeClosesAnOpenListFirst_data();
    void escapeClosesAnOpenListFirst();
    void addingASubcommandFromTheKeyboardStartsAtTheNewForm();
    void oneLineFieldsHoldWhatIsStored_data();
    void oneLineFieldsHoldWhatIsStored();
    void nulCharactersLeaveTheCommandAsTheyArrive_data();
    void nulCharactersLeaveTheCommandAsTheyArrive();
    void folderDialogOpensWhereTheDirectoryIs_data();
    void folderDialogOpensWhereTheDirectoryIs();
    void warningsAreAnnouncedToScreenReaders();
    void labelsKeepTheAccentsOfCapitals();
};

// A failed QVERIFY in openWindow() returns from that method alone and leaves the view null. Qt
// Test then skips the test function, because init() has recorded a failure.
void TestCommandEditorInput::init() {
    openWindow();
}

// The view is destroyed before the fixture: it was built on the fixture's store and on callbacks
// that capture the fixture.
void TestCommandEditorInput::cleanup() {
    closeWindow();
}

void TestCommandEditorInput::escapeClosesAnOpenListFirst_data() {
    QTest::addColumn<QString>("picker");
    QTest::newRow("terminal list") << "editor.terminalPicker";
    QTest::newRow("icon list") << "editor.iconPicker";
    QTest::newRow("list of another window") << "";
}

void TestCommandEditorInput::escapeClosesAnOpenListFirst() {
    QFETCH(QString, picker);
    show();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    // The typed name is the witness: if the first Escape got through to the form, a closing would
    // be recorded.
    QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Typed");
    QComboBox other;
    other.addItems({"one", "two"});
    // A row without a picker uses the separate combo box, which is shown as a window of its own.
    // The same checks then cover a list that does not belong to the editor.
    QComboBox *list = picker.isEmpty() ? &other : find<QComboBox>(picker);
    if (picker.isEmpty())
        other.show();
    else
        list->setFocus();
    list->showPopup();
    QTRY_VERIFY(list->view()->isVisible());

    // As the window system hands the key over: the open list takes it, the typed form stays.
    QWindow *window = m_view->windowHandle();
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!list->view()->isVisible());
    QVERIFY(m_fixture->closings.isEmpty());
    QCOMPARE(m_view->model().name(), "Typed");
    // With no list open, Escape cancels.
    m_view->activateWindow();
    // The list may have belonged to another window, so the editor has to be active again before
    // the second Escape is sent.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    QTest::keyClick(window, Qt::Key_Escape);
    // The entry false means that the popover is not to reopen. Saving records true instead.
    QCOMPARE(m_fixture->closings, QList<bool>{false});
}

void TestCommandEditorInput::addingASubcommandFromTheKeyboardStartsAtTheNewForm() {
    const CommandItem stored = commandIn("Parent", TargetTerminal::terminalApp);
    // The parent must be in the store first, because the button saves the edited command before it
    // opens the child's form.
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    auto *add = find<QAbstractButton>("editor.addSubcommandButton");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    QVERIFY(m_fixture->closings.isEmpty());
    QVERIFY(!add->isVisible());
    auto *name = find<QLineEdit>("editor.nameField");
    // The button had the focus and is now hidden, so the focus has to be moved on purpose. The
    // keys below go to whichever widget holds it.
    QCOMPARE(QApplication::focusWidget(), name);
    // What is typed next lands in the child's name; nothing is cancelled.
    QTest::keyClicks(QApplication::focusWidget(), "Child");
    QCOMPARE(m_view->model().name(), "Child");
    QVERIFY(m_fixture->closings.isEmpty());
}

// Each length is above 32,767, the default maxLength of a QLineEdit, beyond which a longer text
// would be cut as it is set.
void TestCommandEditorInput::oneLineFieldsHoldWhatIsStored_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::newRow("name of 40,003 characters") << "editor.nameField" << 40'003;
    QTest::newRow("directory of 70,000 characters") << "editor.directoryField" << 70'000;
    QTest::newRow("tmux target of 33,000 characters") << "editor.tmuxTargetField" << 33'000;
}

void TestCommandEditorInput::oneLineFieldsHoldWhatIsStored() {
    QFETCH(QString, field);
    QFETCH(int, length);
    // The slash counts towards the length: 33,000 gives "/" and 32,999 letters. It also makes the
    // text an absolute path for the directory row.
    const QString text = "/" + QString(length - 1, QLatin1Char('n'));
    CommandItem stored = commandIn("Long", TargetTerminal::tmux);
    stored.command = "make";
    if (field == "editor.nameField")
        stored.name = text;
    else if (field == "editor.directoryField")
        stored.workingDirectory = text;
    else
        stored.tmuxTarget = text;
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    auto *line = find<QLineEdit>(field);
    QCOMPARE(line->text().size(), length);

    // One character taken away and saved: exactly that one is gone.
    line->setFocus();
    // Goes to the end without selecting, so that Backspace takes one character and not a selected
    // text.
    line->end(false);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(m_fixture->closings, QList<bool>{true});
    // The edited command was added at the top level after "First", so it is the last one.
    const CommandItem saved = m_fixture->store().commands().last();
    const QString kept = field == "editor.nameField"        ? saved.name
                         : field == "editor.directoryField" ? saved.workingDirectory.value_or(QString())
                                                            : saved.tmuxTarget.value_or(QString());
    QCOMPARE(kept, text.chopped(1));
}

void TestCommandEditorInput::nulCharactersLeaveTheCommandAsTheyArrive_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("pasted into the field") << false;
    QTest::newRow("held by the stored command") << true;
}

void TestCommandEditorInput::nulCharactersLeaveTheCommandAsTheyArrive() {
    QFETCH(bool, stored);
    // The NUL is appended as a QChar, because inside a plain literal it would end the text on
    // conversion from const char*. With it gone the two halves join to "echo a; rm -r b".
    const QString withNul = QStringLiteral("echo a").append(QChar::Null).append(QStringLiteral("; rm -r b"));
    auto *command = find<QPlainTextEdit>("editor.commandEditor");
    const QWidget *note = find<QWidget>("editor.nulRemovedNote");
    if (stored) {
        CommandItem item = commandIn("Held", TargetTerminal::background);
        item.command = withNul;
        QVERIFY(m_fixture->store().addCommand(item, {}));
        show(item);
    } else {
        show();
        QVERIFY(!note->isVisibleTo(m_view.get()));
        QTest::keyClicks(find<QLineEdit>("editor.nameField"), "Pasted");
        command->setFocus();
        command->insertPlainText(withNul);
        // Typing goes on where the cursor was, after what was pasted.
        QTest::keyClicks(command, "c");
    }
    const QString expected = stored ? "echo a; rm -r b" : "echo a; rm -r bc";
    QCOMPARE(command->toPlainText(), expected);
    QCOMPARE(m_view->model().command(), expected);
    QVERIFY(note->isVisibleTo(m_view.get()));
    QCOMPARE(find<QLabel>("editor.nulRemovedNote")->text(), L10n::string("editor.field.command.nul_removed"));
    // In this field of several lines Ctrl+Return saves, where the one-line fields take Return.
    QTest::keyClick(command, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_fixture->store().commands().last().command, expected);
}

void TestCommandEditorInput::folderDialogOpensWhereTheDirectoryIs_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("opensIn");
    // Relative to a private folder of the test ("<tmp>"); the home folder is "~".
    QTest::newRow("an existing folder") << "<tmp>/there"
                                        << "<tmp>/there";
    QTest::newRow("a folder not made yet: its nearest existing parent") << "<tmp>/there/not/yet"
                                                                        << "<tmp>/there";
    QTest::newRow("nothing typed: the home folder") << ""
                                                    << "~";
    QTest::newRow("a relative path: the home folder") << "not/yet"
                                                      << "~";
}

// The click does not return while the modal dialog is open, so a timer running inside the dialog's
// event loop reads its folder and rejects it. If no dialog appears, openedIn stays empty and the
// comparison fails.
void TestCommandEditorInput::folderDialogOpensWhereTheDirectoryIs() {
    QFETCH(QString, typed);
    QFETCH(QString, opensIn);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("there"));
    const auto place = [&dir](QString path) {
        return path == "~" ? QDir::homePath() : path.replace("<tmp>", dir.path());
    };
    // The desktop's own dialog, not the fixture's stand-in.
    CommandEditorServices services = m_fixture->services();
    services.chooseFolder = nullptr;
    // Replaces the view from init() before show() begins a session, so the session is loaded into
    // the window under test.
    m_view = std::make_unique<CommandEditorView>(m_fixture->store(), nullptr, std::move(services));
    show();
    m_view->model().setWorkingDirectory(place(typed));
    QString openedIn;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&openedIn] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            openedIn = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    // Repeats every 10 ms, since the first ticks may come before the dialog is up; those find no
    // file dialog and do nothing.
    answer.start(10);
    QTest::mouseClick(find<QAbstractButton>("editor.chooseDirectoryButton"), Qt::LeftButton);
    QCOMPARE(openedIn, place(opensIn));
    // A rejected dialog leaves the typed directory as it was, even where the dialog opened in a
    // parent or in the home folder.
    QCOMPARE(m_view->model().workingDirectory(), place(typed));
}

// Four changes make two alerts: kitty brings a warning up, kitty again changes nothing, Ghostty
// brings up a new one, and the installed terminal takes it away.
void TestCommandEditorInput::warningsAreAnnouncedToScreenReaders() {
    m_fixture->missingTerminals = {TargetTerminal::kitty, TargetTerminal::ghostty};
    show();
    // Forgets whatever was recorded earlier, so that the count starts with the changes below.
    alerts.clear();
    Announcer::setObserver(recordAlert);
    for (TargetTerminal terminal :
         {TargetTerminal::kitty, TargetTerminal::kitty, TargetTerminal::ghostty, TargetTerminal::terminalApp})
        m_view->model().terminalDidChange(terminal);
    Announcer::setObserver(nullptr);
    // Once for each warning that comes up, not at every redraw, and not for its going away.
    QCOMPARE(alerts, (QStringList{"editor.warningText", "editor.warningText"}));
}

void TestCommandEditorInput::labelsKeepTheAccentsOfCapitals() {
    // Every label a form can show: a tmux command of a folder, with its warning and sub-commands.
    m_fixture->missingTerminals = {TargetTerminal::tmux};
    const CommandItem stored =
        commandIn("Öffnen", TargetTerminal::tmux, ExecutionMode::newTab, {item("child")});
    QVERIFY(m_fixture->store().addCommand(stored, {}));
    show(stored);
    const QStringList cut = labelsCuttingAccents(m_view.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCommandEditorInput)
#include "tst_commandeditorinput.moc"
