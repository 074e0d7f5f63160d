// A change of scale, language or palette reaches an open popover: its sections and rows stay the same
// widgets, and it draws as a popover made afresh in that state.
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "core/l10n/AppLanguage.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/StoreFixture.h"
#include "support/DarkPalette.h"
#include "support/PixelDifference.h"
#include "ui/popover/MenuBarPopoverView.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/list/CommandListView.h"
#include "ui/popover/list/CommandRow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <ranges>

namespace {

// Used both as an index into the store's commands and as a row of the list. With 40 commands there
// are rows on either side of it; with none, nothing is selected.
constexpr int selectedRow = 20;

// The settings, language and palette a test changes, put back as the desktop had them when it ends.
struct Surroundings {
    // Declared before the localization, which is built from it and must be destroyed first.
    InMemoryUserDefaults defaults;
    LocalizationManager localization{defaults, L10n::defaultHostRoot()};
    const QPalette desktop = QApplication::palette();

    // Starts in English whatever the desktop uses, so that the later switch to German is a real
    // change.
    Surroundings() { localization.setSelectedLanguage(AppLanguage::en); }
    // A failed check returns from the test function at once, so the restoring is done here, where
    // an early return cannot pass it by.
    ~Surroundings() {
        QApplication::setPalette(desktop);
        localization.setSelectedLanguage(AppLanguage::en);
    }
};

// One popover window over a shared store and language.
struct Popover {
    std::unique_ptr<PopoverWindow> window;
    MenuBarPopoverView *view = nullptr;

    // Waits until the window is really on screen, since sizes and grabs taken earlier could show
    // an unfinished layout. False means it did not appear in time.
    bool open(const WindowEnvironment &environment) {
        view = new MenuBarPopoverView(environment);
        window = std::make_unique<PopoverWindow>(view);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    // Searches again on each call and does not remember the result, which lets a test notice a
    // list that was replaced.
    CommandListView *list() const { return view->findChild<CommandListView *>(); }
    // The texts the popover shows, in the order of its widgets.
    QStringList texts() const {
        QStringList shown;
        for (const QWidget *widget : view->findChildren<QWidget *>()) {
            // Asks whether the widget would show if the view did, so hidden spare rows are left
            // out even when the window itself is not on screen.
            if (!widget->isVisibleTo(view))
                continue;
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                shown.append(label->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                shown.append(button->text());
        }
        return shown;
    }
};

// Bits that can be joined: 1 | 2 | 4 gives 7, all three changes in one row.
enum Change { largerScale = 1, otherLanguage = 2, darkPalette = 4 };

// What happens to the popover while a prompt for values is open and holds the keyboard.
enum class PromptChange { move, drag, palette, scale, language };

// The keyboard's widget, by name: a field of a prompt is named after its value.
QString focusedName() {
    // Null when no widget of this application has the keyboard, for example while no window is
    // active. The empty name then matches no expected one, and a waiting check tries again.
    const QWidget *focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

} // namespace

// Lets the enum be a column of test data, which is stored by its registered type. It has to stand
// outside the namespace.
Q_DECLARE_METATYPE(PromptChange)

class TestPopoverRefresh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Stops the text cursor from blinking. Otherwise one grab could catch it drawn and the other
    // not, and the pixels would differ for no reason of the popover's.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void followsTheChangeInPlace_data();
    void followsTheChangeInPlace();
    void keepsAnOpenPromptAndItsKeyboard_data();
    void keepsAnOpenPromptAndItsKeyboard();
};

// Four changes, each with and without a prompt, make eight rows. Two more cover a list that shows
// no rows, once because of the search and once because the level is empty.
void TestPopoverRefresh::followsTheChangeInPlace_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<int>("commands");
    QTest::addColumn<QString>("search");
    const QList<std::pair<const char *, int>> changes{
        {"a larger scale", largerScale},
        {"another language", otherLanguage},
        {"a dark palette", darkPalette},
        {"all three", largerScale | otherLanguage | darkPalette},
    };
    for (const auto &[name, change] : changes) {
        QTest::newRow(name) << change << false << 40 << QString();
        QTest::addRow("%s, a prompt open under the selected row", name) << change << true << 40 << QString();
    }
    const int all = largerScale | otherLanguage | darkPalette;
    QTest::newRow("all three, a search without hits") << all << false << 40 << QStringLiteral("zzz");
    QTest::newRow("all three, an empty level") << all << false << 0 << QString();
}

void TestPopoverRefresh::followsTheChangeInPlace() {
    QFETCH(int, change);
    QFETCH(bool, prompt);
    QFETCH(int, commands);
    QFETCH(QString, search);
    QTemporaryDir dir;
    // Declared before the store and the popovers, so it is destroyed after them: language and
    // palette are put back only when no popover is left to react.
    Surroundings surroundings;
    InMemoryUserDefaults &defaults = surroundings.defaults;
    LocalizationManager &localization = surroundings.localization;
    const QString file = dir.filePath(QStringLiteral("commands.json"));
    QVERIFY(StoreFixture::writeTree(file, StoreFixture::numbered(commands)));
    auto store = StoreFixture::makeStore(file, defaults);
    store->setUiScale(UIScale::comfortable);
    // A banner and a notice of the view's own above the list.
    store->setExternalErrorMessage(QStringLiteral("The commands file could not be read."));
    // Both messages are needed for the section names below: without them the banners and their
    // button might not exist, and a missing section fails the check.
    store->setShowWelcomeNotice(true);
    PopoverKeyboardBridge bridge;
    WindowEnvironment environment;
    environment.store = store.get();
    environment.localization = &localization;
    environment.keyboardBridge = &bridge;
    // With 40 commands this is the one at index 20. With 0 commands the id is null and no
    // selection is made.
    const QUuid selected = commands > selectedRow ? store->commands().at(selectedRow).id : QUuid();
    // Brings either popover into the same state, which the later comparison rests on. The search
    // goes first because a new search may choose a row itself; the wanted row is then set over it,
    // and the prompt is attached to that row last.
    const auto showSelection = [&](Popover &popover) {
        PopoverState &state = popover.view->state();
        state.setSearchText(search);
        if (!selected.isNull() && search.isEmpty())
            state.setSelectedCommandID(selected);
        if (prompt)
            state.setPendingVariablePrompt(
                PendingVariablePrompt{selected, {}, CommandRunKind::single, {"who", "where"}});
    };
    // Waits until nothing moves any more: the scrolling has ended and the window has grown or
    // shrunk to its content. Each wait gives up after ten seconds.
    const auto settle = [](Popover &popover) {
        QTRY_VERIFY_WITH_TIMEOUT(!popover.list()->isScrollAnimating(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(popover.window->size(), popover.window->contentSize(), 10000);
        QCoreApplication::processEvents();
    };

    Popover changed;
    QVERIFY(changed.open(environment));
    showSelection(changed);
    settle(changed);
    // A failed check inside a lambda leaves only the lambda, so the test has to ask for itself
    // whether to go on.
    if (QTest::currentTestFailed())
        return;
    const QStringList sectionNames{"popover.header",        "popover.breadcrumbs",
                                   "popover.searchBar",     "popover.list",
                                   "popover.footer",        "popover.errorBanner",
                                   "popover.welcomeBanner", "popover.welcomeBanner.dismissButton"};
    // These pointers turn null when their widget is deleted. A replacement that happens to get the
    // same address therefore cannot pass for the old one.
    QList<QPointer<QWidget>> sections;
    for (const QString &name : sectionNames)
        sections.append(changed.view->findChild<QWidget *>(name));
    QPointer<CommandListView> list = changed.list();
    // Shown and spare alike: a row may show another command after the change, but none is made anew.
    const QList<CommandRow *> rowsBefore = list->findChildren<CommandRow *>();
    const int scrolledBefore = list->verticalScrollBar()->value();
    const QStringList englishTexts = changed.texts();

    // The chosen changes are made back to back, without settling in between, so the row with all
    // three also covers updates that overlap.
    if (change & largerScale)
        store->setUiScale(UIScale::large);
    if (change & otherLanguage)
        localization.setSelectedLanguage(AppLanguage::de);
    if (change & darkPalette)
        useDarkPalette();
    QCoreApplication::processEvents();

    // Right after the change, and once it has settled: a new palette reaches the popover on a later turn.
    const auto keptSections = [&] {
        // Asks two things of each section: that the old widget still lives, and that the name
        // still leads to it and not to a second one.
        for (qsizetype i = 0; i < sectionNames.size(); ++i)
            QVERIFY2(sections.at(i) &&
                         sections.at(i) == changed.view->findChild<QWidget *>(sectionNames.at(i)),
                     qPrintable(sectionNames.at(i) + QStringLiteral(" was made again")));
    };
    keptSections();
    QVERIFY2(list && list == changed.list(), "the list was made again");
    settle(changed);
    keptSections();
    if (QTest::currentTestFailed())
        return;
    for (CommandRow *row : list->findChildren<CommandRow *>())
        QVERIFY2(rowsBefore.contains(row), qPrintable(row->objectName() + QStringLiteral(" is a new row")));
    // The list stays where it was, unless the selected entry no longer shows whole at the new size.
    const int shownTop = list->verticalScrollBar()->value();
    // A search without hits and an empty level have no rows, so there is no entry to measure.
    if (!list->rows().isEmpty()) {
        // The span is measured in the list's scrolled content. With the list at 600 and a viewport
        // 400 high, an entry from 700 to 760 passes, while one that ends at 1010 does not.
        const auto [top, bottom] = list->entrySpan(selectedRow);
        QVERIFY(top >= shownTop && bottom <= shownTop + list->viewport()->height());
    }
    // Language and palette alone must not move the list at all. Only a new scale may, because it
    // changes the sizes.
    if (!(change & largerScale))
        QCOMPARE(shownTop, scrolledBefore);
    if (change & otherLanguage)
        QVERIFY(changed.texts() != englishTexts);
    // Picture and texts are taken before the window closes, as the reference for the popover made
    // next.
    const QImage followed = changed.window->grab().toImage();
    const QStringList followedTexts = changed.texts();
    changed.window->close();

    // The store, the language and the palette still hold the changes, so this popover is built
    // from the start in the state the first one had to reach.
    Popover fresh;
    QVERIFY(fresh.open(environment));
    showSelection(fresh);
    settle(fresh);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(followedTexts, fresh.texts());
    // A popover made afresh shows its selection at the list's edge; the one that followed kept its place.
    fresh.list()->verticalScrollBar()->setValue(shownTop);
    QCoreApplication::processEvents();
    const QImage made = fresh.window->grab().toImage();
    const int difference = largestPixelDifference(followed, made);
    // A difference of 2 levels still passes; from 3 on both pictures are kept for a look. The
    // names are fixed, so a later failing row overwrites them.
    if (difference > 2) {
        followed.save(QDir::temp().filePath(QStringLiteral("popover-followed.png")));
        made.save(QDir::temp().filePath(QStringLiteral("popover-fresh.png")));
    }
    QVERIFY2(difference <= 2, qPrintable(QStringLiteral("%1 levels apart, %2x%3 against %4x%5")
                                             .arg(difference)
                                             .arg(followed.width())
                                             .arg(followed.height())
                                             .arg(made.width())
                                             .arg(made.height())));
}

// Five changes for a row's prompt and for the folder's make ten rows. Three of the changes are
// repeated from the Cancel button, which adds six.
void TestPopoverRefresh::keepsAnOpenPromptAndItsKeyboard_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<PromptChange>("change");
    // Where the keyboard is: in the second field, or one Tab on, on the prompt's Cancel button.
    QTest::addColumn<bool>("onButton");
    const QList<std::pair<const char *, PromptChange>> changes{
        {"a row moved down", PromptChange::move},     {"a row dragged", PromptChange::drag},
        {"a dark palette", PromptChange::palette},    {"a larger scale", PromptChange::scale},
        {"another language", PromptChange::language},
    };
    for (const auto &[name, change] : changes) {
        QTest::addRow("a row's prompt, %s", name) << false << change << false;
        QTest::addRow("the folder's prompt, %s", name) << true << change << false;
    }
    // Skips the first two changes, the moved and the dragged row. This goes by position, so those
    // two must stay at the front of the list.
    for (const auto &[name, change] : changes | std::views::drop(2)) {
        QTest::addRow("a row's prompt on its Cancel button, %s", name) << false << change << true;
        QTest::addRow("the folder's prompt on its Cancel button, %s", name) << true << change << true;
    }
}

void TestPopoverRefresh::keepsAnOpenPromptAndItsKeyboard() {
    QFETCH(bool, folder);
    QFETCH(PromptChange, change);
    QFETCH(bool, onButton);
    Surroundings surroundings;
    InMemoryUserDefaults &defaults = surroundings.defaults;
    LocalizationManager &localization = surroundings.localization;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("commands.json"));
    using StoreFixture::item;
    // Ship needs "who", Tell needs "where" and Plain needs nothing, so running the whole folder
    // asks for two values in one prompt. Greet needs the same two by itself, which lets both kinds
    // of prompt share the steps below.
    const QList<CommandItem> deploy{item("Ship", "echo {{who}}"), item("Tell", "echo {{where}}"),
                                    item("Plain")};
    QVERIFY(StoreFixture::writeTree(file, {item("Greet", "echo {{who}} {{where}}"), item("Other"),
                                           item("Deploy", "echo deploy", deploy)}));
    auto store = StoreFixture::makeStore(file, defaults);
    PopoverKeyboardBridge bridge;
    WindowEnvironment environment;
    environment.store = store.get();
    environment.localization = &localization;
    environment.keyboardBridge = &bridge;
    Popover popover;
    QVERIFY(popover.open(environment));
    // Only an active window has a widget with the keyboard, and the typing below goes to that
    // widget.
    popover.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(popover.window.get()));
    PopoverController &controller = popover.view->controller();
    PopoverState &state = popover.view->state();
    // Either way two values are open afterwards: all of Deploy, the third entry, is run from
    // inside the folder, or Greet is run from the top level.
    if (folder) {
        store->enter(store->commands().at(2).id, true);
        controller.runAllOfBrowsedFolder();
    } else {
        controller.runFlow().requestRun(store->commands().at(0), {}, CommandRunKind::single, false);
    }
    QVERIFY(state.pendingVariablePrompt());
    // The names are read from the prompt, so the test does not depend on the order in which the
    // values are gathered.
    const QStringList names = state.pendingVariablePrompt()->variables;
    QCOMPARE(names.size(), 2);
    const QString field = QStringLiteral("popover.variableField.");
    // The focus reaches the first field on a later turn, so this has to wait; typing sooner would
    // go elsewhere.
    QTRY_COMPARE(focusedName(), field + names.at(0));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hello"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedName(), field + names.at(1));
    // Half a word on purpose. "ld" is typed after the change, and only a field that kept its text
    // and its cursor ends up with "world"; one that selected its text would hold "ld" alone.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("wor"));
    const QString cancel = QStringLiteral("popover.variablesCancelButton");
    if (onButton) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedName(), cancel);
    }
    // A copy from before the change, to show later that the same prompt with the same variables is
    // still pending.
    const std::optional<PendingVariablePrompt> prompt = state.pendingVariablePrompt();
    const QPointer<QWidget> panel =
        popover.view->findChild<QWidget *>(QStringLiteral("popover.variablePanel"));

    // Scale and language are changed in the settings window, which takes the keyboard meanwhile.
    const bool elsewhere = change == PromptChange::scale || change == PromptChange::language;
    // Shown only for the two changes made elsewhere. While it is active the popover loses the
    // keyboard, and must give it to the same widget on its return.
    QWidget settings;
    if (elsewhere) {
        settings.show();
        settings.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&settings));
    }
    // The level now shown: Deploy's commands for the folder's prompt, the top level otherwise.
    // Moving or dragging its first entry therefore takes Ship past Tell, or acts on Greet, the
    // very row that holds the prompt.
    const QList<CommandItem> level = store->items(store->navigationPath());
    switch (change) {
    case PromptChange::move:
        QVERIFY(store->moveCommandDown(level.at(0).id, store->navigationPath()));
        break;
    case PromptChange::drag:
        QVERIFY(controller.dropOnto({uuidText(level.at(0).id)}, level.at(1)));
        break;
    case PromptChange::palette:
        useDarkPalette();
        break;
    case PromptChange::scale:
        store->setUiScale(UIScale::large);
        break;
    case PromptChange::language:
        localization.setSelectedLanguage(AppLanguage::de);
        break;
    }
    // Gives delayed updates time to run. Without it the checks could pass on the popover as it was
    // before the change reached it.
    QTest::qWait(50);
    if (elsewhere) {
        settings.close();
        popover.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(popover.window.get()));
    }
    QCOMPARE(state.pendingVariablePrompt(), prompt);
    // The folder's prompt follows a new look in place; a moved row makes it anew, with what it held.
    if (folder && change != PromptChange::move && change != PromptChange::drag)
        QVERIFY2(panel &&
                     panel == popover.view->findChild<QWidget *>(QStringLiteral("popover.variablePanel")),
                 "the folder's prompt was made again");
    QTRY_COMPARE(focusedName(), onButton ? cancel : field + names.at(1));
    // The widget and the state must agree. On the Cancel button no value has the focus, so the
    // state names none.
    QCOMPARE(state.focusedVariable(), onButton ? std::nullopt : std::optional(names.at(1)));
    // One prompt, and the keyboard in it, whatever else the popover holds.
    QCOMPARE(popover.view->findChildren<QWidget *>(QStringLiteral("popover.variablePanel")).size(), 1);
    QVERIFY(popover.view->findChild<QWidget *>(QStringLiteral("popover.variablePanel"))
                ->isAncestorOf(QApplication::focusWidget()));
    if (onButton) {
        // Back in the field by the keyboard, which selects its text: on to its end.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ld"));
    // The first value was typed before the change and not touched since; the second was begun
    // before it and finished after, "wor" and "ld". Both must have reached the state.
    const QHash<QString, QString> typed{{names.at(0), QStringLiteral("hello")},
                                        {names.at(1), QStringLiteral("world")}};
    QCOMPARE(state.variableInputs(), typed);
}

// Needs the full widget application, unlike the tests of the reactions: windows, focus, palettes
// and grabs all depend on it.
QTEST_MAIN(TestPopoverRefresh)
#include "tst_popoverrefresh.moc"
