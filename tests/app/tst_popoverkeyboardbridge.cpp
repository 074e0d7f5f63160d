/*
 * Checks the object through which the rest of the program reaches the popover: a counter of shows,
 * two optional fields for a run and a search handed over from outside, and one handler for key
 * actions. A sender fills a field, the change signal tells the reader, and taking returns the
 * value and empties the field. Actions go straight to the handler, whose bool comes back to the
 * sender. Slots here run inside the call that emits, so no event loop is needed.
 */
#include "app/PopoverKeyboardBridge.h"

#include <QSignalSpy>
#include <QtTest>

using Action = PopoverKeyboardBridge::Action;
using ExternalRun = PopoverKeyboardBridge::ExternalRun;

class TestPopoverKeyboardBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsEmpty();
    void openCountCountsEveryShow();
    void sameHandOverTwiceIsSeenTwice();
    void signalsOnlyRealChanges();
    void takingLeavesNothingBehind();
    void actionEquality_data();
    void actionEquality();
    void actionsReachTheInstalledHandler();
};

void TestPopoverKeyboardBridge::startsEmpty() {
    PopoverKeyboardBridge bridge;
    QCOMPARE(bridge.openCount(), 0);
    QCOMPARE(bridge.externalRun(), std::nullopt);
    QCOMPARE(bridge.externalSearch(), std::nullopt);
    QVERIFY(!bridge.onAction());
}

void TestPopoverKeyboardBridge::openCountCountsEveryShow() {
    PopoverKeyboardBridge bridge;
    QSignalSpy changes(&bridge, &PopoverKeyboardBridge::openCountChanged);
    // Five shows from closed and two show requests while already shown.
    for (int i = 0; i < 7; ++i)
        bridge.incrementOpenCount();
    QCOMPARE(bridge.openCount(), 7);
    // Showing an already shown popover changes no other state, so the count has to move and signal
    // for those requests as well.
    QCOMPARE(changes.count(), 7);
}

void TestPopoverKeyboardBridge::sameHandOverTwiceIsSeenTwice() {
    const QUuid item = QUuid::createUuid();
    const QList<QUuid> parents{QUuid::createUuid()};
    // The token is not set here, so each call gets a fresh one by default while the rest of the
    // content is identical.
    const auto handOver = [&] {
        return ExternalRun{.itemID = item,
                           .parentPath = parents,
                           .kind = CommandRunKind::chain,
                           .variables = {{"env", "prod"}},
                           .requireConfirmation = true};
    };
    const ExternalRun first = handOver();
    const ExternalRun second = handOver();
    QVERIFY(first.token != second.token);
    QVERIFY(first != second);
    // A copy keeps its token and stays equal until its content differs: equality needs both token
    // and content to match.
    ExternalRun sameToken = second;
    QVERIFY(sameToken == second);
    sameToken.variables.insert("env", "stage");
    QVERIFY(sameToken != second);

    PopoverKeyboardBridge bridge;
    QSignalSpy changes(&bridge, &PopoverKeyboardBridge::externalRunChanged);
    bridge.setExternalRun(first);
    bridge.setExternalRun(std::nullopt); // the popover took it
    bridge.setExternalRun(second);
    // Empty to first, first to empty, empty to second.
    QCOMPARE(changes.count(), 3);
    QCOMPARE(bridge.externalRun(), second);
}

void TestPopoverKeyboardBridge::signalsOnlyRealChanges() {
    PopoverKeyboardBridge bridge;
    QSignalSpy searchChanges(&bridge, &PopoverKeyboardBridge::externalSearchChanged);
    QSignalSpy runChanges(&bridge, &PopoverKeyboardBridge::externalRunChanged);

    bridge.setExternalSearch(std::nullopt);
    QCOMPARE(searchChanges.count(), 0);
    bridge.setExternalSearch(QString("git"));
    bridge.setExternalSearch(QString("git"));
    // Setting the same text again is no change, so the two calls give one signal.
    QCOMPARE(searchChanges.count(), 1);
    bridge.setExternalSearch(QString());
    QCOMPARE(searchChanges.count(), 2); // an empty text is a value, not absence
    bridge.setExternalSearch(std::nullopt);
    QCOMPARE(searchChanges.count(), 3);

    bridge.setExternalRun(std::nullopt);
    const ExternalRun run{.itemID = QUuid::createUuid()};
    bridge.setExternalRun(run);
    bridge.setExternalRun(run);
    // Clearing an empty field and setting the identical run again, token included, are both
    // silent; one of the three calls is a change.
    QCOMPARE(runChanges.count(), 1);
}

void TestPopoverKeyboardBridge::takingLeavesNothingBehind() {
    PopoverKeyboardBridge bridge;
    const ExternalRun run{.itemID = QUuid::createUuid()};
    bridge.setExternalRun(run);
    bridge.setExternalSearch(QString("git"));

    // A reader that reacts to the reset, as the popover does, sees nothing left to take.
    QList<std::optional<ExternalRun>> seenOnReset;
    // This slot runs within the outer take, while the signal is being emitted. The field must
    // already be empty by then, or the nested take would get the same run a second time.
    connect(&bridge, &PopoverKeyboardBridge::externalRunChanged, &bridge,
            [&] { seenOnReset.append(bridge.takeExternalRun()); });
    // The outer call still returns the run, so the value has to be moved aside before the field is
    // cleared and the signal sent.
    QCOMPARE(bridge.takeExternalRun(), run);
    QCOMPARE(seenOnReset, QList<std::optional<ExternalRun>>{std::nullopt});
    QCOMPARE(bridge.takeExternalRun(), std::nullopt);
    QCOMPARE(seenOnReset.size(), 1); // taking from an empty field is no change

    QSignalSpy searchChanges(&bridge, &PopoverKeyboardBridge::externalSearchChanged);
    QCOMPARE(bridge.takeExternalSearch(), QString("git"));
    QCOMPARE(bridge.takeExternalSearch(), std::nullopt);
    // Two takes, one signal: the second found the field empty.
    QCOMPARE(searchChanges.count(), 1);
}

void TestPopoverKeyboardBridge::actionEquality_data() {
    QTest::addColumn<Action>("a");
    QTest::addColumn<Action>("b");
    QTest::addColumn<bool>("equal");
    // The kind must count as well as the index, so a run of row 0 is not mistaken for an action
    // made without an index.
    QTest::newRow("runAtIndex 0 vs moveUp") << Action::runAtIndex(0) << Action::moveUp() << false;
    QTest::newRow("confirm vs confirmChain") << Action::confirm() << Action::confirmChain() << false;
    QTest::newRow("different indexes") << Action::runAtIndex(3) << Action::runAtIndex(4) << false;
    QTest::newRow("same index") << Action::runAtIndex(3) << Action::runAtIndex(3) << true;
    QTest::newRow("drillIn vs navigateBack") << Action::drillIn() << Action::navigateBack() << false;
    QTest::newRow("escape vs escape") << Action::escape() << Action::escape() << true;
}

void TestPopoverKeyboardBridge::actionEquality() {
    QFETCH(Action, a);
    QFETCH(Action, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // Compared in both directions, so equality is also checked for symmetry.
    QCOMPARE(b == a, equal);
}

void TestPopoverKeyboardBridge::actionsReachTheInstalledHandler() {
    PopoverKeyboardBridge bridge;
    QVERIFY(!bridge.sendAction(Action::escape())); // no popover yet: not handled

    QList<Action> received;
    // Answers true for runAtIndex alone, which shows below that sendAction returns the handler's
    // own answer.
    bridge.setOnAction([&](const Action &action) {
        received.append(action);
        return action.kind() == Action::Kind::runAtIndex;
    });
    QVERIFY(bridge.sendAction(Action::runAtIndex(8)));
    QVERIFY(!bridge.sendAction(Action::moveDown()));
    // The refused action is in the list too: false means the handler did not use it, not that it
    // never arrived.
    QCOMPARE(received, (QList<Action>{Action::runAtIndex(8), Action::moveDown()}));
    QCOMPARE(received.first().index(), 8);

    bridge.setOnAction([](const Action &) { return true; });
    QVERIFY(bridge.sendAction(Action::moveDown()));
    // Installing a handler replaces the former one, so the old list stays at two.
    QCOMPARE(received.size(), 2);
}

QTEST_GUILESS_MAIN(TestPopoverKeyboardBridge)
#include "tst_popoverkeyboardbridge.moc"
