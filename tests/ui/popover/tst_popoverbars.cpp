/*
 * Drives the popover's header, breadcrumb trail, search bar and footer as real widgets over one
 * shared controller fixture. Before each test the fixture is opened on the same small tree; a test
 * then either changes the store or state and reads what the widget shows, or clicks and types and
 * reads the store, the pending question and the recorded runs. The widgets are built inside the
 * tests on the fixture's controller, so the tree has to be open first. Labels are compared as
 * literal English, so the language is fixed once before the first test.
 */
#include "PopoverControllerFixture.h"
#include "core/l10n/L10n.h"
#include "support/DarkPalette.h"
#include "support/PixelDifference.h"
#include "ui/common/Appearance.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButton.h"
#include "ui/popover/BreadcrumbBar.h"
#include "ui/popover/PopoverFooterBar.h"
#include "ui/popover/PopoverHeaderBar.h"
#include "ui/popover/PopoverSections.h"
#include "ui/popover/SearchBar.h"
#include "ui/popover/SearchField.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

using StoreFixture::guarded;
using StoreFixture::item;

namespace {

// The shape matters to the tests: Dev has three children, one of them guarded and one a folder, so
// it gives a two-level trail and a Run All that must ask; Solo has a single child, one too few for
// Run All; Build has none.
QList<CommandItem> tree() {
    return {item("Build", "make"),
            item("Dev", "cd dev",
                 {item("Serve", "serve"), guarded(item("Test", "test")),
                  item("Tools", "tools", {item("Lint", "lint")})}),
            item("Solo", "solo", {item("Only", "only")})};
}

QStringList texts(const QList<HoverButton *> &buttons) {
    QStringList list;
    for (const HoverButton *button : buttons)
        list.append(button->text());
    return list;
}

} // namespace

class TestPopoverBars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, ahead of the first init(), so no bar is built before the English
    // texts are active.
    void initTestCase() { L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {}); }
    // Runs before each test function; if the tree does not open, Qt Test skips that function
    // instead of running it on a half-made popover.
    void init() { QVERIFY(m_popover.open(tree())); }
    void headerOffersSettings();
    void breadcrumbsFollowThePath();
    void crumbsNavigate();
    void trailTakesANewPalette();
    void runAllNeedsTwoSubcommands();
    void searchFieldAndStateFollowEachOther();
    void footerFollowsLevelAndSelection();
    void footerHintsFitTheWidth();

private:
    // The trail as the popover makes it, wired to where its choices lead.
    std::unique_ptr<BreadcrumbBar> trail() {
        // The factory's result is downcast without a check, so the standard factory must go on
        // making a BreadcrumbBar here. It is made with a null parent, which leaves the unique_ptr
        // as its owner.
        return std::unique_ptr<BreadcrumbBar>(static_cast<BreadcrumbBar *>(
            PopoverSectionFactories::standard().breadcrumbBar(*m_popover.controller, nullptr)));
    }

    // A member, so it outlives the widgets, which are locals of the tests and hold on to its
    // controller.
    PopoverControllerFixture m_popover;
};

void TestPopoverBars::headerOffersSettings() {
    PopoverHeaderBar header(*m_popover.controller);
    QCOMPARE(header.settingsButton()->objectName(), QStringLiteral("popover.settingsButton"));
    QCOMPARE(hintText(header.settingsButton()), QStringLiteral("Settings"));
    QCOMPARE(header.settingsButton()->accessibleName(), QStringLiteral("Settings"));
    // The store's scale is changed first and the header is then told by hand which aspect changed;
    // the button's size hint must follow without the header being rebuilt.
    m_popover.store().setUiScale(UIScale::large);
    header.applyAppearance(Appearance{UIScale::large, Appearance::Aspect::scale});
    QCOMPARE(header.settingsButton()->sizeHint(), QSize(30, 30));
}

void TestPopoverBars::breadcrumbsFollowThePath() {
    // Built while the top level is shown, so the crumbs below can only be right if the bar follows
    // later changes of the store.
    BreadcrumbBar bar(*m_popover.controller);
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    QCOMPARE(texts(bar.crumbs()), (QStringList{"All Commands", "Dev"}));
    // The crumb of the current level is set apart by weight; the ones leading to it stay normal.
    QCOMPARE(bar.crumbs().last()->font().weight(), QFont::Medium);
    QCOMPARE(bar.crumbs().first()->font().weight(), QFont::Normal);
    QCOMPARE(hintText(bar.backButton()), QStringLiteral("Back"));

    m_popover.store().enter(m_popover.idOf("Dev/Tools"), true);
    QCOMPARE(texts(bar.crumbs()), (QStringList{"All Commands", "Dev", "Tools"}));
    // Ids past the first that no longer resolves show no crumb.
    m_popover.store().setNavigationPath(
        {m_popover.idOf("Dev"), QUuid::createUuid(), m_popover.idOf("Dev/Tools")});
    // Dev resolves and the random id does not, so the trail stops there: Tools is left out
    // although its own id is valid.
    QCOMPARE(texts(bar.crumbs()), (QStringList{"All Commands", "Dev"}));
    // A renamed folder is renamed in the trail.
    CommandItem dev = m_popover.find("Dev").item;
    // This changes a copy; the tree takes the new name with updateCommand(). The id stays the
    // same, so the path still resolves to the folder.
    dev.name = QStringLiteral("Development");
    m_popover.store().updateCommand(dev, {});
    QCOMPARE(texts(bar.crumbs()), (QStringList{"All Commands", "Development"}));
}

void TestPopoverBars::crumbsNavigate() {
    const std::unique_ptr<BreadcrumbBar> wired = trail();
    BreadcrumbBar &bar = *wired;
    CommandStore &store = m_popover.store();
    store.enter(m_popover.idOf("Dev"), true);
    store.enter(m_popover.idOf("Dev/Tools"), true);
    PopoverState &state = m_popover.state();
    // Both are set once the path is in place, so that they are open when the first crumb is
    // clicked and the test can tell a click that moves from one that does not.
    state.setSearchText(QStringLiteral("li"));
    state.setPendingDeleteID(m_popover.idOf("Dev/Tools/Lint"));

    // The last crumb is where the popover is: nothing changes, not even the search or the question.
    bar.crumbs().last()->click();
    QCOMPARE(m_popover.where(), QStringLiteral("Dev/Tools"));
    QCOMPARE(state.searchText(), QStringLiteral("li"));
    QCOMPARE(m_popover.pending(), QStringLiteral("delete Lint"));

    // The crumbs are All Commands, Dev, Tools, so index 1 goes up one level. A real move clears
    // the search and the delete question.
    bar.crumbs().at(1)->click();
    QCOMPARE(m_popover.where(), QStringLiteral("Dev"));
    QCOMPARE(state.searchText(), QString());
    QCOMPARE(m_popover.pending(), QString());
    bar.backButton()->click();
    QCOMPARE(m_popover.where(), QString());
    QVERIFY(!store.enteredViaBrowse());

    // Goes back into Dev so that the first crumb has a level to leave; it must end in the same
    // state as the back button did.
    store.enter(m_popover.idOf("Dev"), true);
    bar.crumbs().first()->click();
    QCOMPARE(m_popover.where(), QString());
    QVERIFY(!store.enteredViaBrowse());
}

void TestPopoverBars::trailTakesANewPalette() {
    m_popover.store().enter(m_popover.idOf("Dev"), true);
    // Both bars get the same size, since their images are compared pixel by pixel.
    const auto shown = [this] {
        std::unique_ptr<BreadcrumbBar> bar = trail();
        bar->resize(320, 40);
        bar->show();
        return bar;
    };
    const std::unique_ptr<BreadcrumbBar> followed = shown();
    QVERIFY(QTest::qWaitForWindowExposed(followed.get()));
    // Keeps the palette from before the switch and puts it back on leaving the function, also when
    // a failing check returns early; otherwise later tests would run dark.
    const auto restore =
        qScopeGuard([desktop = QApplication::palette()] { QApplication::setPalette(desktop); });
    useDarkPalette();
    // This bar was painted with the old palette and is told of the new one, while the next is
    // built under it. A colour the first one failed to renew would show up as a difference.
    followed->applyAppearance(Appearance{m_popover.store().uiScale(), Appearance::Aspect::palette});
    const std::unique_ptr<BreadcrumbBar> fresh = shown();
    QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
    // The back button of the window shown last has the keyboard, and its ring, which is not what is compared.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QCOMPARE(largestPixelDifference(followed->grab().toImage(), fresh->grab().toImage()), 0);
}

void TestPopoverBars::runAllNeedsTwoSubcommands() {
    const std::unique_ptr<BreadcrumbBar> wired = trail();
    BreadcrumbBar &bar = *wired;
    // With one sub-command the button does not exist at all, so the accessor gives null; it is not
    // merely hidden.
    m_popover.store().enter(m_popover.idOf("Solo"), true);
    QVERIFY(!bar.runAllButton());
    m_popover.store().navigate({m_popover.idOf("Dev")});
    QVERIFY(bar.runAllButton());
    QCOMPARE(bar.runAllButton()->text(), QStringLiteral("Run All"));

    // Two row questions are opened first. The single answer expected from pending() below shows
    // that the click replaced both with the folder's question.
    m_popover.state().setPendingChainChoiceID(m_popover.idOf("Dev/Serve"));
    m_popover.state().setPendingDeleteID(m_popover.idOf("Dev/Test"));
    bar.runAllButton()->click();
    // A sub-command asks to be confirmed: the folder's own question, shown in the folder panel.
    QCOMPARE(m_popover.pending(), QStringLiteral("confirm Dev all"));
    QCOMPARE(m_popover.state().folderPanel(), InlinePanel::confirmation);
    QCOMPARE(m_popover.runs(), QStringList{});
}

void TestPopoverBars::searchFieldAndStateFollowEachOther() {
    QWidget window;
    auto *bar = new SearchBar(*m_popover.controller, &window);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only in the active window, and the focus checks below depend on
    // it. The clear button's isVisible() likewise needs a shown window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    SearchField *field = bar->field();
    QCOMPARE(field->objectName(), QStringLiteral("popover.searchField"));
    QCOMPARE(field->hint(), QStringLiteral("Search commands"));
    QVERIFY(!bar->clearButton()->isVisible());

    QTest::keyClicks(field, QStringLiteral("bu"));
    QCOMPARE(m_popover.state().searchText(), QStringLiteral("bu"));
    QVERIFY(bar->clearButton()->isVisible());
    bar->clearButton()->click();
    QCOMPARE(field->text(), QString());
    QVERIFY(!bar->clearButton()->isVisible());

    // Spaces alone show the clear button, though the list ignores them.
    m_popover.state().setSearchText(QStringLiteral("  "));
    // The other direction: text set in the state reaches the field unchanged, spaces included.
    QCOMPARE(field->text(), QStringLiteral("  "));
    QVERIFY(bar->clearButton()->isVisible());

    field->clearFocus();
    QVERIFY(!m_popover.state().isSearchFocused());
    m_popover.state().setSearchFocused(true);
    // Retried rather than checked once, because focus may arrive only after events have been
    // processed.
    QTRY_VERIFY(field->hasFocus());
    // Opening again gives the field the focus back, though the state did not change.
    field->clearFocus();
    m_popover.state().setSearchFocused(true);
    m_popover.bridge.incrementOpenCount();
    QTRY_VERIFY(field->hasFocus());
}

void TestPopoverBars::footerFollowsLevelAndSelection() {
    PopoverFooterBar footer(*m_popover.controller);
    footer.resize(600, 40);
    // Reads the hints anew at each call, so the same helper serves after every change of state
    // below.
    const auto keys = [&] {
        QStringList list;
        for (const PopoverKeyboardHints::Hint &hint : footer.hintsView()->hints())
            list.append(hint.key);
        return list;
    };
    const QString run = PopoverKeyboardHints::runKey();
    QCOMPARE(footer.addButton()->text(), QStringLiteral("New Command"));
    QCOMPARE(hintText(footer.quitButton()), QStringLiteral("Quit Zorvane"));
    PopoverState &state = m_popover.state();
    // Build has no sub-commands, so running is all there is to offer; Dev adds the key that opens
    // its sub-commands, placed before the run key.
    state.setSelectedCommandID(m_popover.idOf("Build"));
    QCOMPARE(keys(), QStringList{run});
    state.setSelectedCommandID(m_popover.idOf("Dev"));
    QCOMPARE(keys(), (QStringList{PopoverKeyboardHints::openSubcommandsKey(), run}));
    // Dev stays selected, but during a search the key for opening sub-commands is withdrawn.
    state.setSearchText(QStringLiteral("d"));
    QCOMPARE(keys(), QStringList{run});
    // An open question takes away all hints. Closing it brings back just the run key, as the
    // search is still on.
    state.setPendingDeleteID(m_popover.idOf("Dev"));
    QCOMPARE(keys(), QStringList{});
    state.setPendingDeleteID(std::nullopt);
    QCOMPARE(keys(), QStringList{run});

    m_popover.store().enter(m_popover.idOf("Dev"), true);
    QCOMPARE(footer.addButton()->text(), QStringLiteral("New Sub-command"));
    QCOMPARE(keys(), (QStringList{PopoverKeyboardHints::runChainKey(), run}));
}

void TestPopoverBars::footerHintsFitTheWidth() {
    KeyboardHintsView hints;
    hints.setHints({{"Ctrl+Return", "Run Chain"}, {"Return", "Run"}}, 11.5);
    hints.show();
    // Widths are taken from the view's own size hints, so the limits hold for whatever font the
    // platform uses. The first direct child is taken to be the first hint's widget.
    const int all = hints.sizeHint().width();
    const int first =
        hints.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).first()->sizeHint().width();
    hints.resize(all, 20);
    QCOMPARE(hints.shownCount(), 2);
    // One pixel short of the full width drops the second hint whole, and one pixel short of the
    // first hint leaves none; hints are never counted as partly shown.
    hints.resize(all - 1, 20);
    QCOMPARE(hints.shownCount(), 1);
    hints.resize(first - 1, 20);
    QCOMPARE(hints.shownCount(), 0);
}

// Creates a QApplication, which widgets need. The moc include follows because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestPopoverBars)
#include "tst_popoverbars.moc"
