/*
 * Checks what PopoverState derives from the store and its own records: the visible rows, the panel
 * under a row or for the browsed folder, and whether a question is open. Each test opens a fixture
 * with a small command tree, sets search text, navigation or pending records, and reads the result
 * back. List heights come from PopoverListMetrics, which works from the same state, so rows, scale
 * and open panels all count. Signal spies check that a change is announced once and that setting
 * the same value again is silent.
 */
#include "PopoverFixture.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using StoreFixture::item;
using StoreFixture::names;
using StoreFixture::numbered;

namespace {

CommandItem withDirectory(CommandItem base, const QString &directory) {
    base.workingDirectory = directory;
    return base;
}

// Five top-level rows for the search tests. The tilde path is stored as typed, one directory holds
// nothing but blanks, and "Build docs" sits inside Folder, where a search at the top level must
// not find it. The expected lists depend on these texts and their order.
QList<CommandItem> searchTree() {
    return {
        item(QStringLiteral("Build"), QStringLiteral("make all")),
        withDirectory(item(QStringLiteral("Deploy"), QStringLiteral("./deploy.sh")), QStringLiteral("~/srv")),
        withDirectory(item(QStringLiteral("Blank dir"), QStringLiteral("true")), QStringLiteral("  \n ")),
        item(QStringLiteral("Folder"), QStringLiteral("pwd"),
             {item(QStringLiteral("Build docs"), QStringLiteral("make docs"))}),
        item(QStringLiteral("Rebuild"), QStringLiteral("make clean all")),
    };
}

// Opens the questions named in `kinds` ("delete", "confirm", "prompt", "chain") under the row of `id`.
void openQuestions(PopoverState &state, const QUuid &id, const QStringList &kinds) {
    // The four setters do not close one another, so several questions can be open under the same
    // row. That differs from ask(), which replaces whatever is open. The order of the names in
    // "kinds" has no effect.
    if (kinds.contains("delete"))
        state.setPendingDeleteID(id);
    if (kinds.contains("confirm"))
        state.setPendingConfirmRun(PendingConfirmRun{id, {}, CommandRunKind::single});
    if (kinds.contains("prompt"))
        state.setPendingVariablePrompt(PendingVariablePrompt{id, {}, CommandRunKind::single, {"a"}});
    if (kinds.contains("chain"))
        state.setPendingChainChoiceID(id);
}

// A popover on two commands: the questions open under the first, the second is another row.
struct TwoRows {
    PopoverFixture fixture;
    QUuid first;
    QUuid second;

    // Has to succeed before the other members are used: the ids are null until the store has its
    // two commands.
    bool open() {
        if (!fixture.open(numbered(2)))
            return false;
        first = fixture.store().commands().first().id;
        second = fixture.store().commands().last().id;
        return true;
    }
    PopoverState &state() const { return fixture.state(); }
};

// Closes questions of the popover; the id is of a row other than the one whose questions are open.
using Close = std::function<void(PopoverState &, const QUuid &)>;

} // namespace

class TestPopoverState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibleItems_data();
    void visibleItems();
    void unresolvedPathShowsNothing();
    void metrics_data();
    void metrics();
    void listHeight_data();
    void listHeight();
    void panelOrderUnderOneRow();
    void listFace_data();
    void listFace();
    void questionOpen_data();
    void questionOpen();
    void closingQuestions_data();
    void closingQuestions();
    void folderPanel();
    void previewSeeding_data();
    void previewSeeding();
    void settersAnnounceOnlyChanges();
};

void TestPopoverState::visibleItems_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"Build", "Deploy", "Blank dir", "Folder", "Rebuild"};
    QTest::newRow("no search shows the level") << QString() << all;
    QTest::newRow("blanks and line breaks only show the level") << QStringLiteral("  \n\t ") << all;
    // The blanks are trimmed and the case is ignored, so "build" also hits inside Rebuild. "Build
    // docs" is missing because it is a sub-command of Folder.
    QTest::newRow("surrounding blanks and case are ignored")
        << QStringLiteral(" build ") << QStringList{"Build", "Rebuild"};
    QTest::newRow("the command text is searched") << QStringLiteral("CLEAN") << QStringList{"Rebuild"};
    QTest::newRow("the directory is searched as stored") << QStringLiteral("~/SRV") << QStringList{"Deploy"};
    // The stored text is "~/srv" and is not expanded for the comparison, so the full home path
    // finds nothing.
    QTest::newRow("an expanded home does not find a tilde")
        << QDir::homePath() + QStringLiteral("/srv") << QStringList{};
    // A search of blanks counts as no search, so all five rows appear rather than the one whose
    // directory is blank.
    QTest::newRow("a blank directory is never matched") << QStringLiteral(" \n") << all;
    QTest::newRow("sub-commands are neither searched nor shown") << QStringLiteral("docs") << QStringList{};
    // All five names contain a d, in either case, so this row shows the order and not a selection
    // of rows.
    QTest::newRow("hits keep their stored order")
        << QStringLiteral("d") << QStringList{"Build", "Deploy", "Blank dir", "Folder", "Rebuild"};
    QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList{};
}

void TestPopoverState::visibleItems() {
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    PopoverFixture fixture;
    QVERIFY(fixture.open(searchTree()));
    fixture.state().setSearchText(search);
    QCOMPARE(names(fixture.state().visibleItems()), expected);
    // The level keeps its five rows whatever the search leaves visible.
    QCOMPARE(fixture.state().levelItems().size(), 5);
}

void TestPopoverState::unresolvedPathShowsNothing() {
    PopoverFixture fixture;
    QVERIFY(fixture.open(searchTree()));
    fixture.store().navigate({fixture.idOf(QStringLiteral("Folder"))});
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Build docs"});
    // A random id leads to no folder. The popover must then show nothing instead of falling back
    // to the top level, where the search for "Build" would have found rows, and the list takes no
    // height.
    fixture.store().setNavigationPath({QUuid::createUuid()});
    QVERIFY(fixture.state().visibleItems().isEmpty());
    fixture.state().setSearchText(QStringLiteral("Build"));
    QVERIFY(fixture.state().visibleItems().isEmpty());
    QCOMPARE(PopoverListMetrics::listHeight(fixture.state()), 0.0);
}

void TestPopoverState::metrics_data() {
    QTest::addColumn<UIScale>("scale");
    QTest::addColumn<QList<qreal>>("expected");
    // In the order: width, app icon, title, row, status mark, icon font, icon frame, shortcut, count, row
    // button, row glyph, small, bar button, body, power glyph.
    QTest::newRow("standard") << UIScale::standard << QList<qreal>{380, 30, 14.5, 68, 16.5, 13.5, 26, 11,
                                                                   10,  24, 11,   11, 26,   11.5, 12};
    QTest::newRow("comfortable") << UIScale::comfortable
                                 << QList<qreal>{420,  34, 15.5, 78,   17.5, 14.5, 30, 11.5,
                                                 10.5, 26, 12,   11.5, 28,   12.5, 13};
    QTest::newRow("large") << UIScale::large << QList<qreal>{460,  38, 17, 88,   19, 16,   34, 12.5,
                                                             11.5, 28, 13, 12.5, 30, 13.5, 14};
}

void TestPopoverState::metrics() {
    QFETCH(UIScale, scale);
    QFETCH(QList<qreal>, expected);
    // The functions are called in the order the data rows list their numbers. A new metric has to
    // go in at the same position in both places.
    const QList<qreal> actual{popoverWidth(scale),  appIconSize(scale),        titleFontSize(scale),
                              rowHeight(scale),     statusMarkFontSize(scale), iconFontSize(scale),
                              iconFrameSize(scale), shortcutFontSize(scale),   countFontSize(scale),
                              rowButtonSize(scale), rowButtonGlyphSize(scale), smallFontSize(scale),
                              barButtonSize(scale), bodyFontSize(scale),       powerGlyphSize(scale)};
    QCOMPARE(actual, expected);
}

void TestPopoverState::listHeight_data() {
    QTest::addColumn<UIScale>("scale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("search");
    // Row numbers (1-based) with the panel each opens: d deletion, c confirmation, v2 a prompt of two
    // variables, v0 a prompt without names, x chain choice.
    QTest::addColumn<QStringList>("panels");
    // Without panels the height is the rows, 4 between neighbours and 16 around them. Three
    // comfortable rows give 3 * 78 + 2 * 4 + 16 = 258, and one standard row gives 68 + 16 = 84. An
    // open panel adds its own height on top: 48 for a deletion or confirmation, 44 for the chain
    // choice.
    QTest::addColumn<qreal>("expected");
    QTest::newRow("no rows") << UIScale::comfortable << 0 << QString() << QStringList{} << 0.0;
    QTest::newRow("one row, standard") << UIScale::standard << 1 << QString() << QStringList{} << 84.0;
    QTest::newRow("three rows") << UIScale::comfortable << 3 << QString() << QStringList{} << 258.0;
    QTest::newRow("three rows, a prompt of two")
        << UIScale::comfortable << 3 << QString() << QStringList{"2v2"} << 398.0;
    // A prompt of two variables adds 398 - 258 = 140 and one without names adds 108, the room of a
    // single field. The second field therefore accounts for 32.
    QTest::newRow("a prompt without names counts one field")
        << UIScale::comfortable << 3 << QString() << QStringList{"1v0"} << 258.0 + 108;
    // Ten rows would need 10 * 78 + 9 * 4 + 16 = 832. The expected value matches six rows, 6 * 78
    // + 5 * 4 + 16 = 504, plus 48 for the deletion, so further rows add nothing while the open
    // panel still does.
    QTest::newRow("ten rows and a deletion")
        << UIScale::comfortable << 10 << QString() << QStringList{"9d"} << 552.0;
    QTest::newRow("a confirmation, large")
        << UIScale::large << 2 << QString() << QStringList{"1c"} << 88.0 * 2 + 4 + 16 + 48;
    QTest::newRow("two open panels both get room")
        << UIScale::comfortable << 3 << QString() << QStringList{"1d", "3x"} << 258.0 + 48 + 44;
    QTest::newRow("three open panels")
        << UIScale::comfortable << 4 << QString() << QStringList{"1d", "2c", "4v2"}
        << 78.0 * 4 + 12 + 16 + 48 + 48 + 140;
    // The search matches Command 1, 10, 11 and 12, four rows in all. Command 5 is filtered out,
    // and the height of its deletion panel goes with it: 312 + 12 + 16 = 340.
    QTest::newRow("a panel under a row the search hides adds nothing")
        << UIScale::comfortable << 12 << QStringLiteral("Command 1") << QStringList{"5d"}
        << 78.0 * 4 + 12 + 16;
    QTest::newRow("a search without hits")
        << UIScale::comfortable << 3 << QStringLiteral("zzz") << QStringList{"1d"} << 0.0;
}

void TestPopoverState::listHeight() {
    QFETCH(UIScale, scale);
    QFETCH(int, rows);
    QFETCH(QString, search);
    QFETCH(QStringList, panels);
    QFETCH(qreal, expected);
    PopoverFixture fixture;
    QVERIFY(fixture.open(numbered(rows)));
    fixture.store().setUiScale(scale);
    fixture.state().setSearchText(search);
    for (const QString &panel : panels) {
        const QUuid id = fixture.store().commands().at(panel.left(panel.size() - 1).toInt() - 1).id;
        if (panel.endsWith('d'))
            fixture.state().setPendingDeleteID(id);
        else if (panel.endsWith('c'))
            fixture.state().setPendingConfirmRun(PendingConfirmRun{id, {}, CommandRunKind::single});
        else if (panel.endsWith('x'))
            fixture.state().setPendingChainChoiceID(id);
    }
    for (const QString &panel : panels) {
        if (!panel.contains('v'))
            continue;
        // The number before the v is the 1-based row, the one after it the count of variables.
        // "4v2" opens a prompt under the fourth row with the names v0 and v1; "1v0" opens one with
        // an empty list.
        const int row = panel.section('v', 0, 0).toInt();
        QStringList variables;
        for (int i = 0; i < panel.section('v', 1).toInt(); ++i)
            variables.append(QStringLiteral("v%1").arg(i));
        fixture.state().setPendingVariablePrompt(PendingVariablePrompt{
            fixture.store().commands().at(row - 1).id, {}, CommandRunKind::single, variables});
    }
    QCOMPARE(PopoverListMetrics::listHeight(fixture.state()), expected);
}

void TestPopoverState::listFace_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<CommandItem>>("level");
    QTest::addColumn<ListFace>("face");

    QTest::newRow("a level without commands") << QString() << QList<CommandItem>{} << ListFace::emptyLevel;
    // The empty level takes precedence: "no results" appears when there are commands that the
    // search has filtered out.
    QTest::newRow("a search in an empty level is still the empty level")
        << QStringLiteral("zzz") << QList<CommandItem>{} << ListFace::emptyLevel;
    QTest::newRow("rows without a search") << QString() << searchTree() << ListFace::rows;
    QTest::newRow("rows that match") << QStringLiteral("make") << searchTree() << ListFace::rows;
    QTest::newRow("a search without hits")
        << QStringLiteral("zzz") << searchTree() << ListFace::noSearchResults;
}

void TestPopoverState::listFace() {
    QFETCH(QString, search);
    QFETCH(QList<CommandItem>, level);
    QFETCH(ListFace, face);

    PopoverFixture fixture;
    QVERIFY(fixture.open(level));
    PopoverState &state = fixture.state();
    state.setSearchText(search);
    // The face follows from two counts alone, the rows of the level and the rows left by the
    // search.
    QCOMPARE(PopoverState::listFace(state.levelItems().size(), state.visibleItems().size()), face);
}

void TestPopoverState::questionOpen_data() {
    QTest::addColumn<QStringList>("pending");
    QTest::addColumn<bool>("open");

    QTest::newRow("nothing pending") << QStringList{} << false;
    QTest::newRow("a deletion to answer") << QStringList{"delete"} << true;
    QTest::newRow("a run to confirm") << QStringList{"confirm"} << true;
    QTest::newRow("a variable prompt") << QStringList{"prompt"} << true;
    // The chain choice has a panel and a pending id like the others, but does not make
    // isQuestionOpen() true by itself.
    QTest::newRow("the chain choice alone is no question") << QStringList{"chain"} << false;
    QTest::newRow("the chain choice beside a prompt") << QStringList{"chain", "prompt"} << true;
    QTest::newRow("every kind at once") << QStringList{"delete", "confirm", "prompt", "chain"} << true;
}

void TestPopoverState::questionOpen() {
    QFETCH(QStringList, pending);
    QFETCH(bool, open);

    TwoRows rows;
    QVERIFY(rows.open());
    openQuestions(rows.state(), rows.first, pending);
    QCOMPARE(rows.state().isQuestionOpen(), open);
}

void TestPopoverState::closingQuestions_data() {
    using Question = PopoverState::Question;
    using Questions = PopoverState::Questions;
    QTest::addColumn<Close>("close");
    // What stays open of a deletion, a run to confirm, a variable prompt and a chain choice, all open before.
    QTest::addColumn<QStringList>("open");
    const auto closing = [](Question question) {
        return Close([question](PopoverState &state, const QUuid &) { state.closeQuestion(question); });
    };
    // The argument names what stays open, not what is closed. An empty set therefore closes all
    // four, and flags joined with | keep several.
    const auto closingAllBut = [](Questions except) {
        return Close([except](PopoverState &state, const QUuid &) { state.closeQuestions(except); });
    };
    QTest::newRow("the deletion alone")
        << closing(Question::deletion) << QStringList{"confirm", "prompt", "chain"};
    QTest::newRow("the confirmation alone")
        << closing(Question::confirmation) << QStringList{"delete", "prompt", "chain"};
    QTest::newRow("the prompt alone")
        << closing(Question::variables) << QStringList{"delete", "confirm", "chain"};
    QTest::newRow("the chain choice alone")
        << closing(Question::chainChoice) << QStringList{"delete", "confirm", "prompt"};
    QTest::newRow("all") << closingAllBut({}) << QStringList{};
    QTest::newRow("all but the chain choice") << closingAllBut(Question::chainChoice) << QStringList{"chain"};
    QTest::newRow("all but the run questions")
        << closingAllBut(Question::confirmation | Question::variables) << QStringList{"confirm", "prompt"};
    // ask() opens the new deletion and closes the other three kinds in one step, so a single
    // record remains, now for the second row.
    QTest::newRow("asking to delete another row")
        << Close([](PopoverState &state, const QUuid &other) { state.ask(PendingDeletion{other}); })
        << QStringList{"delete other"};
}

void TestPopoverState::closingQuestions() {
    QFETCH(Close, close);
    QFETCH(QStringList, open);

    TwoRows rows;
    QVERIFY(rows.open());
    PopoverState &state = rows.state();
    openQuestions(state, rows.first, {"delete", "confirm", "prompt", "chain"});
    // Created after the questions were opened, so it counts the signals of the closing step and
    // not those of the setup.
    QSignalSpy changes(&state, &PopoverState::questionsChanged);
    close(state, rows.second);
    // Listeners see the batch once, whole, never a question half replaced.
    QCOMPARE(changes.size(), 1);
    QStringList stillOpen;
    // A deletion that is still open is compared with the first row's id, which tells a record left
    // alone from one replaced by another row's.
    if (state.pendingDeleteID())
        stillOpen.append(state.pendingDeleteID() == rows.first ? "delete" : "delete other");
    if (state.pendingConfirmRun())
        stillOpen.append("confirm");
    if (state.pendingVariablePrompt())
        stillOpen.append("prompt");
    if (state.pendingChainChoiceID())
        stillOpen.append("chain");
    QCOMPARE(stillOpen, open);
}

// Opens the questions from the weakest to the strongest: chain choice, variables, confirmation,
// deletion. Each new one takes over the panel while the earlier records stay set, so opening them
// in the reverse order would show the deletion throughout. No scale is set, and the expected
// height uses the comfortable row of 78: 2 * 78 + 4 + 16 + 48 = 224.
void TestPopoverState::panelOrderUnderOneRow() {
    TwoRows rows;
    QVERIFY(rows.open());
    const QUuid id = rows.first;
    PopoverState &state = rows.state();
    state.setPendingChainChoiceID(id);
    QCOMPARE(state.panelFor(id), InlinePanel::chainChoice);
    state.setPendingVariablePrompt(PendingVariablePrompt{id, {}, CommandRunKind::single, {"a"}});
    QCOMPARE(state.panelFor(id), InlinePanel::variables);
    state.setPendingConfirmRun(PendingConfirmRun{id, {}, CommandRunKind::single});
    QCOMPARE(state.panelFor(id), InlinePanel::confirmation);
    state.setPendingDeleteID(id);
    QCOMPARE(state.panelFor(id), InlinePanel::deletion);
    // One row shows one panel, so it gets the room of that one only.
    QCOMPARE(PopoverListMetrics::listHeight(state), 78.0 * 2 + 4 + 16 + 48);
    QCOMPARE(state.panelFor(rows.second), InlinePanel::none);
}

void TestPopoverState::folderPanel() {
    PopoverFixture fixture;
    QVERIFY(fixture.open(searchTree()));
    PopoverState &state = fixture.state();
    const QUuid folder = fixture.idOf(QStringLiteral("Folder"));
    state.setPendingConfirmRun(PendingConfirmRun{folder, {}, CommandRunKind::all});
    // The record alone is not enough. At the top level Folder is an ordinary row, so its question
    // belongs under that row and the folder panel stays empty until the store navigates into it.
    QCOMPARE(state.folderPanel(), InlinePanel::none);
    fixture.store().navigate({folder});
    QCOMPARE(state.folderPanel(), InlinePanel::confirmation);
    // The folder is not a row of its own level: its question adds nothing to the list.
    QCOMPARE(PopoverListMetrics::listHeight(state), 78.0 + 16);
    state.setPendingConfirmRun(std::nullopt);
    state.setPendingVariablePrompt(PendingVariablePrompt{folder, {}, CommandRunKind::all, {"a"}});
    QCOMPARE(state.folderPanel(), InlinePanel::variables);
    // The prompt's record is still set, but the path no longer leads to a folder, so there is no
    // panel to show it in.
    fixture.store().setNavigationPath({QUuid::createUuid()});
    QCOMPARE(state.folderPanel(), InlinePanel::none);
}

void TestPopoverState::previewSeeding_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<InlinePanel>("panel");
    using Kind = PopoverPreviewState::Kind;
    QTest::newRow("hover") << int(Kind::hover) << true << true << InlinePanel::none;
    QTest::newRow("delete") << int(Kind::deletion) << false << true << InlinePanel::deletion;
    // The other kinds also select the previewed command; this one leaves the selection unset while
    // its panel still opens.
    QTest::newRow("confirm leaves the selection")
        << int(Kind::confirm) << false << false << InlinePanel::confirmation;
    QTest::newRow("variables") << int(Kind::variables) << false << true << InlinePanel::variables;
    QTest::newRow("chain choice") << int(Kind::chainChoice) << false << true << InlinePanel::chainChoice;
}

void TestPopoverState::previewSeeding() {
    QFETCH(int, kind);
    QFETCH(bool, hovered);
    QFETCH(bool, selected);
    QFETCH(InlinePanel, panel);
    // The fixture is opened without commands, so this id belongs to no row. The seeded state and
    // panelFor() must work from the records alone.
    const QUuid id = QUuid::createUuid();
    const QHash<QString, QString> values{{"port", "8080"}, {"host", "local"}};
    PopoverFixture fixture;
    QVERIFY(fixture.open({}, PopoverPreviewState{PopoverPreviewState::Kind(kind), id, values}));
    const PopoverState &state = fixture.state();
    QCOMPARE(state.hoveredCommandID() == id, hovered);
    QCOMPARE(state.selectedCommandID() == id, selected);
    QCOMPARE(state.panelFor(id), panel);
    if (panel == InlinePanel::variables) {
        // A hash has no fixed order, so the prompt needs its names sorted: port was given first,
        // but host comes first here. For the other kinds the given values are dropped, and the
        // inputs stay empty.
        QCOMPARE(state.pendingVariablePrompt()->variables, (QStringList{"host", "port"}));
        QCOMPARE(state.variableInputs(), values);
    } else {
        QVERIFY(state.variableInputs().isEmpty());
    }
    if (panel == InlinePanel::confirmation)
        QCOMPARE(*state.pendingConfirmRun(), (PendingConfirmRun{id, {}, CommandRunKind::single}));
}

// Setting the search text to the same value twice gives one signal. For external runs, three calls
// give two: the first and the last hand over something new, while the repeated object in between
// equals the stored one.
void TestPopoverState::settersAnnounceOnlyChanges() {
    PopoverFixture fixture;
    QVERIFY(fixture.open({}));
    QSignalSpy spy(&fixture.state(), &PopoverState::searchTextChanged);
    fixture.state().setSearchText(QStringLiteral("a"));
    fixture.state().setSearchText(QStringLiteral("a"));
    QCOMPARE(spy.size(), 1);
    QSignalSpy external(&fixture.state(), &PopoverState::pendingExternalRunChanged);
    PopoverKeyboardBridge::ExternalRun run;
    fixture.state().setPendingExternalRun(run);
    fixture.state().setPendingExternalRun(run);
    // The same run handed over again carries a fresh token, so it is a change.
    fixture.state().setPendingExternalRun(PopoverKeyboardBridge::ExternalRun{});
    QCOMPARE(external.size(), 2);
}

// A QCoreApplication is enough here, since the popover's state and metrics are tested without a
// window.
QTEST_GUILESS_MAIN(TestPopoverState)
#include "tst_popoverstate.moc"
