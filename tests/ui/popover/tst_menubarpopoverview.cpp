/*
 * Drives the whole popover inside its window: a test opens a ViewFixture on a list of commands,
 * changes the CommandStore or the view's PopoverState, and reads back which widgets show, how big
 * they are or what a screen reader is told. Widgets are found by object name, mostly after the
 * change under test, because a change can replace them. Heights and window sizes are mostly
 * awaited with the QTRY macros, since layout settles in the event loop, while visibility is mostly
 * checked at once. Tests that need a live job start a real sleep process and put it into the
 * fixture's registry.
 */
#include "PopoverViewFixture.h"
#include "accessibility/Announcer.h"
#include "app/AvailableHeight.h"
#include "app/PopoverWindow.h"
#include "core/l10n/L10n.h"
#include "core/model/ModelEnums.h"
#include "core/runner/BackgroundJobs.h"
#include "platform/Process.h"
#include "support/ManualDelayScheduler.h"
#include "ui/common/HintOverlay.h"
#include "ui/popover/MenuBarPopoverView.h"
#include "ui/popover/list/CommandListView.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

using namespace std::chrono_literals;
using StoreFixture::item;

namespace {

// Tests count on these positions: the folder sits at index 1 with a plain command on each side, at
// 0 and 2. The expected list heights also count on exactly three top-level rows.
QList<CommandItem> tree() {
    return {item(QStringLiteral("Build")),
            item(QStringLiteral("Folder"), QStringLiteral("pwd"),
                 {item(QStringLiteral("One")), item(QStringLiteral("Two"))}),
            item(QStringLiteral("Deploy"))};
}

// A background job that runs until it is stopped, in a session of its own as the runner starts them.
std::expected<std::shared_ptr<Process>, ProcessLaunchError> startSleeper() {
    Process::Options options;
    options.program = QStringLiteral("/bin/sleep");
    // Sixty seconds outlast the ten that stopReachesTheJob waits, so an exit seen there comes from
    // the stop and not from sleep running out.
    options.arguments = {QStringLiteral("60")};
    options.input = Process::Input::nullDevice;
    options.newSession = true;
    // The result may hold a launch error instead of a process, so callers check it before they
    // dereference it.
    return Process::start(options);
}

// What screen readers were told, in order.
QStringList heard;
// Appends to a list at namespace scope, which outlives a single data row; whoever installs this
// observer has to clear the list first.
void recordHeard(QWidget *, const QString &text) {
    heard.append(text);
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. Every test run builds
// its own ViewFixture, so store and view state do not pass from one row to the next.
class TestMenuBarPopoverView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionsFollowTheLevel();
    void listGetsItsHeight();
    void bannersComeAndGo();
    void bannersAreHeardOnce_data();
    void bannersAreHeardOnce();
    void turnOnButtonShowsTheNotice();
    void userTextIsPlain();
    void errorBannerKeepsItsLastLineWhole_data();
    void errorBannerKeepsItsLastLineWhole();
    void copyButtonHintsAfterHalfASecond();
    void stopReachesTheJob();
    void windowFollowsTheContent();
    void thePopoverFitsItsScreen_data();
    void thePopoverFitsItsScreen();
    void thePopoverGivesUpWidthOnANarrowScreen();
};

// Takes one view through four situations in turn: the root, a folder, a path that leads nowhere,
// and a root without commands.
void TestMenuBarPopoverView::sectionsFollowTheLevel() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    QCOMPARE(fixture.view->width(), 420);
    QVERIFY(fixture.shows(QStringLiteral("popover.searchField")));
    QVERIFY(!fixture.shows(QStringLiteral("popover.breadcrumbs")));
    QVERIFY(fixture.shows(QStringLiteral("popover.addButton")));

    const QUuid folder = fixture.store().commands().at(1).id;
    fixture.store().navigate({folder});
    QVERIFY(fixture.shows(QStringLiteral("popover.breadcrumbs")));
    QVERIFY(!fixture.shows(QStringLiteral("popover.folderPanel")));
    // Entering the folder is not enough for its panel; it appears once a run of the whole folder
    // waits for confirmation.
    fixture.view->state().setPendingConfirmRun(PendingConfirmRun{folder, {}, CommandRunKind::all});
    QVERIFY(fixture.shows(QStringLiteral("popover.folderPanel")));

    // A path that no longer resolves keeps the breadcrumbs, but has no folder panel, search or rows.
    fixture.store().setNavigationPath({QUuid::createUuid()});
    QVERIFY(fixture.shows(QStringLiteral("popover.breadcrumbs")));
    QVERIFY(!fixture.shows(QStringLiteral("popover.folderPanel")));
    QVERIFY(!fixture.shows(QStringLiteral("popover.searchField")));

    // The path goes back to the root before the commands are removed, so the missing search field
    // is due to the empty list and not to the dead path.
    fixture.store().setNavigationPath({});
    fixture.store().setCommands({});
    QVERIFY(!fixture.shows(QStringLiteral("popover.searchField")));
}

// The list section must be exactly as tall as its rows plus whatever questions are open under
// them, at two scales.
void TestMenuBarPopoverView::listGetsItsHeight() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    const QWidget *list = fixture.find(QStringLiteral("popover.listSection"));
    QVERIFY(list);
    QTRY_COMPARE(list->height(), 258);
    PopoverState &state = fixture.view->state();
    state.setPendingDeleteID(fixture.store().commands().at(0).id);
    state.setPendingChainChoiceID(fixture.store().commands().at(2).id);
    // The two open questions, on the first and the third row, add 48 and 44 px: 258 + 92 = 350.
    QTRY_COMPARE(list->height(), 258 + 48 + 44);
    fixture.store().setUiScale(UIScale::large);
    QCOMPARE(fixture.view->width(), 460);
    // At the large scale three rows of 88 px make 264; with 8, 16 and the same 92 for the
    // questions the section is 380 px tall. The lookup stands inside the macro, so each attempt
    // measures the section that is in the view at that moment, not the one found before the scale
    // changed.
    QTRY_COMPARE(fixture.find(QStringLiteral("popover.listSection"))->height(), 88 * 3 + 8 + 16 + 48 + 44);
}

void TestMenuBarPopoverView::bannersComeAndGo() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    CommandStore &store = fixture.store();
    // The same six names are checked three times: all hidden at first, all shown together once the
    // store is filled, and all hidden after the dismissals.
    const QStringList names{"popover.errorBanner",         "popover.welcomeBanner",
                            "popover.lastOutput",          "popover.shellProfileNotice",
                            "popover.accessibilityNotice", "popover.tmuxNotice"};
    for (const QString &name : names)
        QVERIFY2(!fixture.shows(name), qPrintable(name));
    store.setStorageErrorMessage(QStringLiteral("Could not save"));
    store.setShowWelcomeNotice(true);
    store.setLastBackgroundOutput(QStringLiteral("done"));
    store.setShellProfileEnabledNotice(true);
    store.setAccessibilityFallbackNotice(true);
    store.setTmuxDetachedSession(QStringLiteral("dev"));
    for (const QString &name : names)
        QVERIFY2(fixture.shows(name), qPrintable(name));
    const QStringList dismissals{
        "popover.errorBanner.dismissButton",         "popover.welcomeBanner.dismissButton",
        "popover.lastOutput.dismissButton",          "popover.shellProfileNotice.dismissButton",
        "popover.accessibilityNotice.dismissButton", "popover.tmuxNotice.dismissButton"};
    // Each button is looked up just before its click, so no pointer is held across the store
    // change that the previous click caused.
    for (const QString &name : dismissals) {
        auto *button = fixture.find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY(!button->accessibleName().isEmpty());
        button->click();
    }
    for (const QString &name : names)
        QVERIFY2(!fixture.shows(name), qPrintable(name));
}

// The first column picks the branch of show() in the test; the second holds the text expected in
// each of the two announcements.
void TestMenuBarPopoverView::bannersAreHeardOnce_data() {
    QTest::addColumn<QString>("banner");
    // Said of the banner's first and second version.
    QTest::addColumn<QStringList>("said");
    QTest::newRow("failed run") << "run" << QStringList{"disk full", "no route"};
    QTest::newRow("storage") << "storage" << QStringList{"Could not save", "Kept the other copy"};
    QTest::newRow("link") << "external" << QStringList{"No command named Deploy", "No command named Build"};
    QTest::newRow("tmux") << "tmux" << QStringList{"tmux attach -t dev", "tmux attach -t ops"};
    // This notice is a plain flag with a fixed title, so both versions are expected to say the
    // same thing: the list is that title twice.
    QTest::newRow("accessibility") << "accessibility"
                                   << QStringList(2, L10n::string(QStringLiteral(
                                                         "popover.accessibility_fallback.title")));
}

// A banner that matters is announced when it comes and again when its content changes, and at no
// other time. The test shows version 0, makes five unrelated changes, shows version 1 and expects
// exactly two announcements.
void TestMenuBarPopoverView::bannersAreHeardOnce() {
    QFETCH(QString, banner);
    QFETCH(QStringList, said);
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    CommandStore &store = fixture.store();
    // Puts up the given version of the banner through the store, as the application would.
    const auto show = [&](int version) {
        const QString text = said.at(version);
        // The exit status differs along with the text: 3 with "disk full", then 4 with "no route".
        if (banner == "run")
            store.setLastError(TerminalRunnerError::backgroundCommandFailed(3 + version, text));
        else if (banner == "storage")
            store.setStorageErrorMessage(text);
        else if (banner == "external")
            store.setExternalErrorMessage(text);
        else if (banner == "tmux")
            store.setTmuxDetachedSession(text.section(' ', -1));
        else {
            // A flag has no second text, so the notice is taken down and put up again to count as
            // new. Setting true over true would be no change.
            store.setAccessibilityFallbackNotice(false);
            store.setAccessibilityFallbackNotice(true);
        }
    };
    // The rows share this list, so what an earlier row recorded has to go before the observer
    // starts.
    heard.clear();
    Announcer::setObserver(recordHeard);
    show(0);
    // Quiet banners coming and the banners made again say nothing more.
    store.setLastBackgroundOutput(QStringLiteral("done"));
    store.setShowWelcomeNotice(true);
    store.setShellProfileEnabledNotice(true);
    store.setRunningBackgroundJobs({RunningBackgroundJob{QUuid::createUuid(), QStringLiteral("Build"), {}}});
    // A new scale builds the banners again with the same content, which must not be read out a
    // second time.
    store.setUiScale(UIScale::large);
    show(1);
    // The observer comes off before the first check: a failing check returns at once and would
    // leave it in place for the tests that follow.
    Announcer::setObserver(nullptr);
    QCOMPARE(heard.size(), 2);
    // An announcement may say more than the banner's text, so the check is for containment and not
    // for equality.
    for (int version = 0; version < 2; ++version)
        QVERIFY2(heard.at(version).contains(said.at(version)), qPrintable(heard.at(version)));
    // A failed run must also tell its exit status, which was 3 for version 0.
    if (banner == "run")
        QVERIFY2(heard.at(0).contains(QLatin1Char('3')), qPrintable(heard.at(0)));
}

// The run error carries at most one way out here: exit status 127, the shell's "command not
// found", offers to turn on the shell profile, and a missing automation consent offers the
// settings. Each case also checks that the other button does not exist at all.
void TestMenuBarPopoverView::turnOnButtonShowsTheNotice() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    fixture.store().setLastError(TerminalRunnerError::backgroundCommandFailed(127, QString()));
    QVERIFY(!fixture.find(QStringLiteral("popover.openSettingsButton")));
    // One click both clears the error and raises the notice, so the banner is replaced and does
    // not merely close.
    fixture.find<QAbstractButton>(QStringLiteral("popover.errorActionButton"))->click();
    QVERIFY(!fixture.shows(QStringLiteral("popover.errorBanner")));
    QVERIFY(fixture.shows(QStringLiteral("popover.shellProfileNotice")));
    fixture.store().setLastError(TerminalRunnerError::automationConsentRequired(TargetTerminal::terminalApp));
    QVERIFY(fixture.shows(QStringLiteral("popover.openSettingsButton")));
    QVERIFY(!fixture.find(QStringLiteral("popover.errorActionButton")));
}

// Text that comes from the user or from a command must appear literally, even where it looks like
// HTML.
void TestMenuBarPopoverView::userTextIsPlain() {
    const QString markup = QStringLiteral("<b>x</b>");
    ViewFixture fixture;
    QVERIFY(fixture.open({item(markup, markup)}));
    fixture.store().setRunningBackgroundJobs({RunningBackgroundJob{QUuid::createUuid(), markup, {}}});
    fixture.store().setLastBackgroundOutput(markup);
    fixture.store().setStorageErrorMessage(markup);
    fixture.store().setTmuxDetachedSession(markup);
    const QStringList texts = fixture.labelTexts();
    QCOMPARE(texts.filter(markup).size(), 5);
    // The empty state's subtitle is a translation, not user text, and may carry Markdown.
    const QWidget *emptyState = fixture.view->findChild<QWidget *>(QStringLiteral("popover.emptyState"));
    // QLabel guesses the format by default and would draw this markup in bold. Its text() returns
    // the source in either case, so the explicit plain format is what proves that nothing is
    // interpreted.
    for (const QLabel *label : fixture.view->findChildren<QLabel *>())
        if (!emptyState || !emptyState->isAncestorOf(label))
            QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Three scales times three messages give nine rows, since both the font size and the number of
// lines can cut off the last line.
void TestMenuBarPopoverView::errorBannerKeepsItsLastLineWhole_data() {
    QTest::addColumn<UIScale>("scale");
    QTest::addColumn<QString>("message");
    const QString link = L10n::format("error.link_not_found", QStringLiteral("nosuchcommand_xyz"));
    const QString twoLines = QStringLiteral("first line\nsecond_line_here");
    for (const UIScale scale : {UIScale::standard, UIScale::comfortable, UIScale::large}) {
        const QByteArray name = rawValue(scale).toUtf8();
        QTest::addRow("%s, a link naming no command", name.constData()) << scale << link;
        QTest::addRow("%s, two lines", name.constData()) << scale << twoLines;
        // Twelve copies of 15 characters, less the trailing space, make 179, enough to wrap. The
        // words are full of letters and underscores that reach below the baseline, where clipping
        // would show.
        QTest::addRow("%s, a message that wraps", name.constData())
            << scale << QStringLiteral("gypsy_quay_jig ").repeated(12).trimmed();
    }
}

void TestMenuBarPopoverView::errorBannerKeepsItsLastLineWhole() {
    QFETCH(UIScale, scale);
    QFETCH(QString, message);
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    // The scale is set before the message, so the banner is first laid out at the size under test.
    fixture.store().setUiScale(scale);
    fixture.store().setExternalErrorMessage(message);
    const QWidget *banner = fixture.find(QStringLiteral("popover.errorBanner"));
    QVERIFY(banner && banner->isVisible());
    // True once every label has a height. The test for an empty list is needed because all_of
    // holds for no labels at all.
    const auto laidOut = [banner] {
        const QList<QLabel *> labels = banner->findChildren<QLabel *>();
        return !labels.isEmpty() && std::all_of(labels.cbegin(), labels.cend(),
                                                [](const QLabel *label) { return label->height() > 0; });
    };
    QTRY_VERIFY(laidOut());
    for (const QLabel *label : banner->findChildren<QLabel *>()) {
        // Every line as drawn, the descenders and underscores of the last one included, lies inside the
        // label, and the label inside its banner.
        const QRect drawn =
            label->fontMetrics().boundingRect(label->contentsRect(), int(label->alignment()), label->text());
        QVERIFY2(label->contentsRect().contains(drawn), qPrintable(QStringLiteral("%1 drawn %2 high in %3")
                                                                       .arg(label->text())
                                                                       .arg(drawn.height())
                                                                       .arg(label->contentsRect().height())));
        // A label's geometry is relative to its own parent, which need not be the banner, so it is
        // shifted by the parent's offset inside the banner before the comparison.
        QVERIFY(banner->rect().contains(
            label->geometry().translated(label->parentWidget()->mapTo(banner, QPoint()))));
    }
}

void TestMenuBarPopoverView::copyButtonHintsAfterHalfASecond() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    fixture.store().setLastBackgroundOutput(QStringLiteral("a\nb\nc\nd\ne\nf"));
    auto *copy = fixture.find<QAbstractButton>(QStringLiteral("popover.copyOutputButton"));
    QCOMPARE(copy->accessibleName(), L10n::string(QStringLiteral("popover.background_output.copy")));
    // The event is sent straight to the button, so the test does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(copy, &enter);
    // The clock moves only by hand: at 499 ms nothing may show, and the one further millisecond
    // completes the half second.
    fixture.clock->advance(499ms);
    QVERIFY(!fixture.view->hintOverlay()->shownControl());
    fixture.clock->advance(1ms);
    QCOMPARE(fixture.view->hintOverlay()->shownText(), copy->accessibleName());
    copy->click();
    QCOMPARE(fixture.clipboard, QStringLiteral("a\nb\nc\nd\ne\nf"));
    // Copying marks the output as copied, which changes the banner, so the button is looked up
    // again before its new name is read.
    copy = fixture.find<QAbstractButton>(QStringLiteral("popover.copyOutputButton"));
    QCOMPARE(copy->accessibleName(), L10n::string(QStringLiteral("popover.background_output.copied")));
}

void TestMenuBarPopoverView::stopReachesTheJob() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    const auto process = startSleeper();
    QVERIFY(process);
    // The job reaches the view by way of the registry and the store, so its row is awaited.
    const QUuid id = fixture.registry.registerJob(QStringLiteral("Sleeper"), *process);
    QTRY_VERIFY(fixture.shows(QStringLiteral("popover.backgroundJob")));
    fixture.find<QAbstractButton>(QStringLiteral("popover.backgroundStopButton"))->click();
    // Ending a process takes real time, hence a wait longer than the macro's usual five seconds.
    QTRY_VERIFY_WITH_TIMEOUT((*process)->hasExited(), 10000);
    // The runner collects the process and takes the job out; the row goes with it.
    QVERIFY(fixture.registry.removeJob(id));
    QTRY_VERIFY(!fixture.shows(QStringLiteral("popover.backgroundJob")));
}

// A banner that comes makes the window grow downwards with its top edge fixed, and when it goes
// the window returns to its exact former place and size.
void TestMenuBarPopoverView::windowFollowsTheContent() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    fixture.window->placeUnder(QRect(300, 0, 24, 24));
    const QRect before = fixture.window->geometry();
    fixture.store().setExternalErrorMessage(
        QStringLiteral("A long message that wraps over more than one line of "
                       "the popover, so the banner needs several lines."));
    // A rise of more than 40 px shows that the banner's wrapped lines were counted, not just a
    // single one.
    QTRY_VERIFY(fixture.window->height() > before.height() + 40);
    QCOMPARE(fixture.window->geometry().top(), before.top());
    QCOMPARE(fixture.window->height(), fixture.window->contentSize().height());
    fixture.store().clearErrors();
    QTRY_COMPARE(fixture.window->geometry(), before);
}

void TestMenuBarPopoverView::thePopoverFitsItsScreen_data() {
    QTest::addColumn<int>("commands");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("jobs");

    // The scale travels through an int column and is turned back into a UIScale in the test.
    const int comfortable = int(UIScale::comfortable);
    const QString longError =
        QStringLiteral("A long message that wraps over more than one line of the popover, "
                       "so the banner needs several lines of its own.");
    // Four hundred rows are far more than a screen holds, so the list must shrink; the rows with
    // three commands test the case where the rest of the content takes most of the room.
    QTest::newRow("many rows") << 400 << comfortable << QStringList{} << QString() << 0;
    QTest::newRow("many rows at the large size")
        << 400 << int(UIScale::large) << QStringList{} << QString() << 0;
    QTest::newRow("a two-value prompt under a row")
        << 400 << comfortable << QStringList{"who", "where"} << QString() << 0;
    QTest::newRow("a two-value prompt among a few rows")
        << 3 << comfortable << QStringList{"who", "where"} << QString() << 0;
    QTest::newRow("an error banner above") << 400 << comfortable << QStringList{} << longError << 0;
    // The banners come one by one while the popover is shown, and every one must fit as it comes.
    QTest::newRow("nine running jobs") << 400 << comfortable << QStringList{} << QString() << 9;
    QTest::newRow("nine running jobs and an error over a few rows")
        << 3 << comfortable << QStringList{} << longError << 9;
}

// On a screen with little room the list gives up height: the footer and the selected row stay on screen.
void TestMenuBarPopoverView::thePopoverFitsItsScreen() {
    QFETCH(int, commands);
    QFETCH(int, scale);
    QFETCH(QStringList, variables);
    QFETCH(QString, error);
    QFETCH(int, jobs);
    QList<CommandItem> items;
    for (int i = 1; i <= commands; ++i)
        items.append(item(QStringLiteral("Command %1").arg(i)));
    ViewFixture fixture;
    QVERIFY(fixture.open(items));
    fixture.store().setUiScale(UIScale(scale));
    PopoverState &state = fixture.view->state();
    // The third row selected, then its prompt or an error.
    const QUuid third = fixture.store().commands().at(2).id;
    state.setSelectedCommandID(third);
    // The prompt belongs to the third row and makes its entry taller, so the visibility check at
    // the end covers the prompt as well.
    if (!variables.isEmpty())
        state.setPendingVariablePrompt(PendingVariablePrompt{third, {}, CommandRunKind::single, variables});
    if (!error.isEmpty())
        fixture.store().setExternalErrorMessage(error);
    // Hung under an anchor half way down the screen: little room on either side.
    const QRect area = fixture.window->screen()->availableGeometry();
    // In an area 800 px tall that starts at 0, the anchor spans 360 to 384 and leaves 416 px below
    // it.
    fixture.window->placeUnder(QRect(area.center().x(), area.top() + area.height() / 2 - 40, 24, 24));
    QTest::qWait(50);
    // Waits until the window has taken its content's height, then checks that the whole frame lies
    // on the screen. A failing macro leaves only this lambda, so the caller has to ask
    // currentTestFailed() itself.
    const auto fits = [&] {
        QTRY_COMPARE(fixture.window->height(), fixture.window->contentSize().height());
        const QRect frame = fixture.window->geometry();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1 px tall at %2 on a screen of %3 px")
                                                      .arg(frame.height())
                                                      .arg(frame.top())
                                                      .arg(area.height())));
    };
    fits();
    QList<QUuid> started;
    // Stops the sleepers on every way out, a failed check included. Being declared after the
    // fixture, the guard runs before the registry is destroyed.
    const auto stopJobs = qScopeGuard([&] {
        for (const QUuid &id : std::as_const(started))
            fixture.registry.cancel(id);
    });
    for (int i = 1; i <= jobs && !QTest::currentTestFailed(); ++i) {
        const auto process = startSleeper();
        QVERIFY(process);
        started.append(fixture.registry.registerJob(QStringLiteral("Job %1").arg(i), *process));
        // Without this wait fits() could measure the window before the new job's banner has
        // arrived.
        QTRY_COMPARE(fixture.store().runningBackgroundJobs().size(), i);
        fits();
    }
    if (QTest::currentTestFailed())
        return;
    const QWidget *footer = fixture.find(QStringLiteral("popover.footer"));
    QVERIFY(footer && footer->isVisibleTo(fixture.view));
    const QRect footerShown(footer->mapTo(fixture.window.get(), QPoint(0, 0)), footer->size());
    QVERIFY(fixture.window->rect().contains(footerShown));
    auto *list = fixture.view->findChild<CommandListView *>();
    QVERIFY(list);
    // The scroll position keeps changing during the animation, so it is read only once that has
    // ended.
    QTRY_VERIFY(!list->isScrollAnimating());
    // Index 2 is the selected third command. Its span is compared in scroll coordinates: with a
    // scroll value of 100 and a viewport of 300 px, an entry from 176 to 264 is in view and one
    // ending at 410 is not.
    const auto [top, bottom] = list->entrySpan(2);
    const int shownTop = list->verticalScrollBar()->value();
    QVERIFY2(top >= shownTop && bottom <= shownTop + list->viewport()->height(),
             qPrintable(QStringLiteral("row %1 to %2, shown from %3 in %4 px")
                            .arg(top)
                            .arg(bottom)
                            .arg(shownTop)
                            .arg(list->viewport()->height())));
}

// A screen narrower than the popover (800 px at twice the size) takes it whole, footer and all.
void TestMenuBarPopoverView::thePopoverGivesUpWidthOnANarrowScreen() {
    ViewFixture fixture;
    QVERIFY(fixture.open(tree()));
    fixture.store().setUiScale(UIScale::large);
    fixture.store().setExternalErrorMessage(QStringLiteral("The commands file could not be read."));
    QTRY_COMPARE(fixture.window->width(), 460 + 2 * PopoverWindow::frameWidth);
    // The view is given the width inside the frame: 398 px and a frame of 1 px on either side make
    // the 400 expected of the window.
    fixture.view->setAvailableWidth(398);
    QTRY_COMPARE(fixture.window->width(), 400);
    QTRY_COMPARE(fixture.window->size(), fixture.window->contentSize());
    for (const QString &name : {QStringLiteral("popover.quitButton"), QStringLiteral("popover.addButton"),
                                QStringLiteral("popover.settingsButton")}) {
        const QWidget *control = fixture.find(name);
        QVERIFY2(control && control->isVisibleTo(fixture.view), qPrintable(name));
        const QRect shown(control->mapTo(fixture.window.get(), QPoint(0, 0)), control->size());
        QVERIFY2(fixture.window->rect().contains(shown), qPrintable(name));
    }
    // A larger scale asks for more width again; the screen still holds it back.
    fixture.store().setUiScale(UIScale::comfortable);
    fixture.store().setUiScale(UIScale::large);
    QTRY_COMPARE(fixture.window->width(), 400);
}

QTEST_MAIN(TestMenuBarPopoverView)
#include "tst_menubarpopoverview.moc"
