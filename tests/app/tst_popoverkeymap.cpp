// The popover's key map as a table, and the key monitor around it: which presses become actions, which are
// swallowed, and which reach the focused control untouched.
#include "DelegateFixture.h"

#include "app/PopoverKeyMap.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace DelegateFixture;
using Action = PopoverKeyboardBridge::Action;
using Outcome = PopoverKeyMap::Outcome;

// Lets an Outcome travel through a QVariant, as test data columns require.
Q_DECLARE_METATYPE(Outcome)

namespace {

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
// The names follow a Mac keyboard. Qt reports the Command key as ControlModifier there, and on
// other platforms the same flag stands for Ctrl.
constexpr Qt::KeyboardModifier command = Qt::ControlModifier;
constexpr Qt::KeyboardModifier option = Qt::AltModifier;
// The counterpart of the swap above: on a Mac Qt reports the Control key as MetaModifier.
constexpr Qt::KeyboardModifier control = Qt::MetaModifier;
constexpr Qt::KeyboardModifier shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifier keypad = Qt::KeypadModifier;

// Notes every key press and release that reaches the widget itself, past the application's filters.
class KeyRecorder : public QObject {
public:
    // A filter on the widget runs after those on the application, so a key swallowed there leaves
    // no trace here.
    explicit KeyRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QList<int> keys;
    QList<int> releases;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::KeyRelease)
            releases.append(static_cast<QKeyEvent *>(event)->key());
        // Never consumes the event, so the field still acts on what was recorded.
        return false;
    }
};

// A popover whose content is one text field, as the search field will be.
QWidget *makeFieldView(const WindowEnvironment &) {
    // Made without a parent; whoever calls the factory has to take it over.
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    auto *field = new QLineEdit(view);
    // init finds the field in the finished popover by this name.
    field->setObjectName(QStringLiteral("field"));
    layout->addWidget(field);
    return view;
}

} // namespace

class TestPopoverKeyMap : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyMap_data();
    void keyMap();
    void digitTable();

    void init();
    void cleanup();
    void heldReturnConfirmsOnceAndNeverReachesTheField();
    void aPressOfAHeldKeyIsARepeatWhateverItsMarking_data();
    void aPressOfAHeldKeyIsARepeatWhateverItsMarking();
    void aKeyLetGoInAnotherApplicationIsNoLongerHeld();
    void unmappedAndUnhandledKeysReachTheField_data();
    void unmappedAndUnhandledKeysReachTheField();
    void escapeClosesWhenTheViewDoesNotUseIt_data();
    void escapeClosesWhenTheViewDoesNotUseIt();
    void composingKeysAreLeftToTheInputMethod();
    void aReleaseGoesWhereItsPressWent_data();
    void aReleaseGoesWhereItsPressWent();
    void keysOfOtherWindowsAreNeverMapped();
    void nothingIsMappedWhileThePopoverIsClosed();

private:
    // Sends a press to the field as the window system would, through the application's filters.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);
    void release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Supplies the options the delegate is built from, so it is made before the delegate and
    // released after it.
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<AppDelegate> m_delegate;
    // Not owned: the field belongs to the popover's view. After cleanup the pointer is stale until
    // the next init sets it again.
    QLineEdit *m_field = nullptr;
    std::unique_ptr<KeyRecorder> m_recorder;
    // What the bridge's handler received, in order, whether or not it claimed to use it.
    QList<Action> m_actions;
    // The handler's answer, read at the moment of a key, so a test may change it between two
    // presses.
    bool m_viewHandles = true;
};

void TestPopoverKeyMap::keyMap_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<Outcome>("expected");

    // An outcome is one of three: leave the key to the focused control, drop it, or send an
    // action.
    const Outcome passOn = Outcome::passOn();
    const Outcome swallow = Outcome::swallow();
    // The typed parameters turn key enumerators and single flags into the exact column types.
    // Streaming them directly would need a cast in each row.
    auto row = [](const char *name, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                  const Outcome &outcome) {
        QTest::newRow(name) << key << modifiers << autoRepeat << outcome;
    };

    // Return and keypad Enter.
    row("Return confirms", Qt::Key_Return, none, false, Outcome::of(Action::confirm()));
    // The keypad flag is ignored for Enter, as it is for the arrows further down, but it matters
    // for digits.
    row("keypad Enter confirms", Qt::Key_Enter, keypad, false, Outcome::of(Action::confirm()));
    row("Command-Return confirms the chain", Qt::Key_Return, command, false,
        Outcome::of(Action::confirmChain()));
    row("Command-Enter confirms the chain", Qt::Key_Enter, command | keypad, false,
        Outcome::of(Action::confirmChain()));
    row("Shift-Return passes on", Qt::Key_Return, shift, false, passOn);
    row("Option-Return passes on", Qt::Key_Return, option, false, passOn);
    row("Control-Return passes on", Qt::Key_Return, control, false, passOn);
    row("Command-Shift-Return passes on", Qt::Key_Return, command | shift, false, passOn);
    row("held Return is swallowed", Qt::Key_Return, none, true, swallow);
    row("held keypad Enter is swallowed", Qt::Key_Enter, keypad, true, swallow);
    row("held Command-Return is swallowed", Qt::Key_Return, command, true, swallow);
    // The first Shift-Return passes on, yet its repeats are swallowed: for Return the repeat is
    // judged before the modifiers.
    row("held Shift-Return is swallowed", Qt::Key_Return, shift, true, swallow);
    row("group switch is no modifier", Qt::Key_Return, Qt::GroupSwitchModifier, false,
        Outcome::of(Action::confirm()));

    // Digits of the number row.
    row("Command-1 runs the first row", Qt::Key_1, command, false, Outcome::of(Action::runAtIndex(0)));
    row("Command-9 runs the ninth row", Qt::Key_9, command, false, Outcome::of(Action::runAtIndex(8)));
    row("held Command-3 is swallowed", Qt::Key_3, command, true, swallow);
    row("Command-0 passes on", Qt::Key_0, command, false, passOn);
    // A digit of the keypad has the same key code as one of the number row; the keypad flag is
    // what tells them apart.
    row("keypad Command-1 passes on", Qt::Key_1, command | keypad, false, passOn);
    row("digit alone passes on", Qt::Key_3, none, false, passOn);
    // A repeated digit is swallowed just where its first press would run a row. Without Command it
    // is ordinary typing, and holding it must keep entering digits.
    row("held digit alone passes on", Qt::Key_3, none, true, passOn);
    row("Command-Shift-3 passes on", Qt::Key_3, command | shift, false, passOn);
    row("held Command-Option-3 passes on", Qt::Key_3, command | option, true, passOn);

    // Left and right.
    row("Right drills in", Qt::Key_Right, none, false, Outcome::of(Action::drillIn()));
    // Sideways keys accept Command but not Shift or Option, which a text field uses for selecting
    // and for moving by words. Up and Down are nearly the reverse.
    row("Command-Right drills in", Qt::Key_Right, command, false, Outcome::of(Action::drillIn()));
    // Movement may repeat while the key is held, unlike Return and the Command digits, which start
    // something.
    row("held Right acts again", Qt::Key_Right, none, true, Outcome::of(Action::drillIn()));
    row("Shift-Right passes on", Qt::Key_Right, shift, false, passOn);
    row("Option-Right passes on", Qt::Key_Right, option, false, passOn);
    row("Left goes back", Qt::Key_Left, none, false, Outcome::of(Action::navigateBack()));
    row("Command-Left goes back", Qt::Key_Left, command, false, Outcome::of(Action::navigateBack()));
    row("Shift-Left passes on", Qt::Key_Left, shift, false, passOn);
    row("keypad flag is ignored on arrows", Qt::Key_Left, keypad, false, Outcome::of(Action::navigateBack()));

    // Up and down.
    row("Down moves down", Qt::Key_Down, none, false, Outcome::of(Action::moveDown()));
    row("Up moves up", Qt::Key_Up, none, false, Outcome::of(Action::moveUp()));
    row("held Down acts again", Qt::Key_Down, none, true, Outcome::of(Action::moveDown()));
    row("Shift-Down moves down", Qt::Key_Down, shift, false, Outcome::of(Action::moveDown()));
    row("Option-Up moves up", Qt::Key_Up, option, false, Outcome::of(Action::moveUp()));
    row("Control-Up moves up", Qt::Key_Up, control, false, Outcome::of(Action::moveUp()));
    // Command on its own makes Down pass on, but Command with Shift still moves, so the exclusion
    // is not for any press that includes Command.
    row("Command-Shift-Down moves down", Qt::Key_Down, command | shift, false,
        Outcome::of(Action::moveDown()));
    row("Command-Up passes on", Qt::Key_Up, command, false, passOn);
    row("Command-Down passes on", Qt::Key_Down, command, false, passOn);

    // Escape.
    row("Escape", Qt::Key_Escape, none, false, Outcome::of(Action::escape()));
    // Shift does not matter for Escape, while Command, two rows on, leaves the key to others.
    row("Shift-Escape", Qt::Key_Escape, shift, false, Outcome::of(Action::escape()));
    row("held Escape acts again", Qt::Key_Escape, none, true, Outcome::of(Action::escape()));
    row("Command-Escape passes on", Qt::Key_Escape, command, false, passOn);

    // Everything else.
    row("a letter passes on", Qt::Key_A, none, false, passOn);
    row("Command-letter passes on", Qt::Key_A, command, false, passOn);
    row("held letter passes on", Qt::Key_A, none, true, passOn);
    row("Tab passes on", Qt::Key_Tab, none, false, passOn);
    row("Command-comma passes on", Qt::Key_Comma, command, false, passOn);
}

void TestPopoverKeyMap::keyMap() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(Outcome, expected);
    const Outcome outcome = PopoverKeyMap::map({key, modifiers, autoRepeat});
    QCOMPARE(outcome.kind, expected.kind);
    // Guards the dereferences below: when an action is expected and none came, the test stops
    // here.
    QCOMPARE(outcome.action.has_value(), expected.action.has_value());
    if (expected.action) {
        QCOMPARE(outcome.action->kind(), expected.action->kind());
        // The index is compared for kinds without a row as well, so both sides must carry the same
        // value there.
        QCOMPARE(outcome.action->index(), expected.action->index());
    }
}

void TestPopoverKeyMap::digitTable() {
    for (int digit = 1; digit <= 9; ++digit) {
        // The key codes of the digits follow one another, so Key_0 + 3 is Key_3, and its row index
        // is 2.
        const int key = Qt::Key_0 + digit;
        // digitIndex looks at the key and the keypad flag; asking for Command is left to map, as
        // this call without it shows.
        QCOMPARE(PopoverKeyMap::digitIndex(key, Qt::NoModifier), std::optional<int>(digit - 1));
        QCOMPARE(PopoverKeyMap::map({key, Qt::ControlModifier, false}),
                 Outcome::of(Action::runAtIndex(digit - 1)));
        QCOMPARE(PopoverKeyMap::digitIndex(key, Qt::KeypadModifier), std::nullopt);
    }
    // Rows count from 1 on the keyboard, so 0 has no row rather than meaning a tenth.
    QCOMPARE(PopoverKeyMap::digitIndex(Qt::Key_0, Qt::NoModifier), std::nullopt);
}

void TestPopoverKeyMap::init() {
    m_fixture = std::make_unique<Fixture>();
    auto options = m_fixture->options();
    // Has to be set before the options go to the delegate, so that the popover is built around the
    // test's field.
    options.makePopoverView = &makeFieldView;
    m_delegate = std::make_unique<AppDelegate>(options);
    m_delegate->applicationWillFinishLaunching();
    m_delegate->applicationDidFinishLaunching();
    // The monitor exists just while the popover is shown, so without this step the keys would go
    // straight to the field.
    m_delegate->showPopover();
    m_field = m_delegate->popover()->findChild<QLineEdit *>(QStringLiteral("field"));
    QVERIFY(m_field);
    m_field->setFocus();
    m_recorder = std::make_unique<KeyRecorder>(m_field);
    // One test object serves the whole run, so actions of the previous test or row would otherwise
    // still be in the list.
    m_actions.clear();
    m_viewHandles = true;
    // Stands in for the view: it notes the action and says whether it was used. Unused actions let
    // the key go on to the field, except Escape, which closes the popover.
    m_delegate->keyboardBridge().setOnAction([this](const Action &action) {
        m_actions.append(action);
        return m_viewHandles;
    });
}

// Takes things down in the reverse order of init: the recorder that watches the field, then the
// delegate with its popover, then the fixture behind them.
void TestPopoverKeyMap::cleanup() {
    m_recorder.reset();
    m_delegate.reset();
    m_fixture.reset();
}

// sendEvent delivers at once, through the application's filters, then the recorder, then the
// field, so the effects can be checked as soon as it returns. The event carries no text, so even a
// letter types nothing.
bool TestPopoverKeyMap::press(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(m_field, &event);
    return event.isAccepted();
}

void TestPopoverKeyMap::release(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(m_field, &event);
}

void TestPopoverKeyMap::heldReturnConfirmsOnceAndNeverReachesTheField() {
    int returnsInField = 0;
    // Counts what the field makes of a Return, next to the recorder, which sees the raw key.
    connect(m_field, &QLineEdit::returnPressed, this, [&] { ++returnsInField; });
    press(Qt::Key_Return);
    press(Qt::Key_Return, Qt::NoModifier, true);
    press(Qt::Key_Return, Qt::NoModifier, true);
    release(Qt::Key_Return);
    // Three presses, two of them marked as repeats, give one confirm.
    QCOMPARE(m_actions, (QList<Action>{Action::confirm()}));
    QCOMPARE(returnsInField, 0);
    QVERIFY(m_recorder->keys.isEmpty());

    // Shift-Return reaches the field once; its repeats are swallowed.
    press(Qt::Key_Return, Qt::ShiftModifier);
    press(Qt::Key_Return, Qt::ShiftModifier, true);
    release(Qt::Key_Return, Qt::ShiftModifier);
    // The list was empty before, so its one entry is the first Shift-Return.
    QCOMPARE(m_recorder->keys, (QList<int>{Qt::Key_Return}));

    // Command-3 held: one run of the third row.
    press(Qt::Key_3, Qt::ControlModifier);
    press(Qt::Key_3, Qt::ControlModifier, true);
    release(Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(m_actions, (QList<Action>{Action::confirm(), Action::runAtIndex(2)}));

    // Down held keeps moving.
    press(Qt::Key_Down);
    press(Qt::Key_Down, Qt::NoModifier, true);
    // Skips the confirm and the run from above; the press and its repeat each moved once.
    QCOMPARE(m_actions.mid(2), (QList<Action>{Action::moveDown(), Action::moveDown()}));
    // Still just the earlier Shift-Return: neither the digit nor the arrows got through to the
    // field.
    QCOMPARE(m_recorder->keys, (QList<int>{Qt::Key_Return}));
}

namespace {

// One key event as the window system delivers it: `time` is the server's time stamp.
struct KeyStep {
    bool isPress = true;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    quint64 time = 0;
    // Handed to the event as its auto-repeat flag. The helpers below leave it false, so the
    // monitor has to find repeats on its own.
    bool markedRepeat = false;
};

KeyStep down(int key, quint64 time, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {true, key, modifiers, time, false};
}
KeyStep up(int key, quint64 time, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {false, key, modifiers, time, false};
}
// A key held from `time` on: the press, then `repeats` repeats sent as X sends them, each a release and a
// press at one server time that the toolkit did not mark, then the real release.
QList<KeyStep> held(int key, quint64 time, int repeats, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // For time 1000 and 3 repeats: down at 1000, release and press pairs at 1700, 1740 and 1780,
    // and the real release at 3000.
    QList<KeyStep> steps{down(key, time, modifiers)};
    for (int i = 1; i <= repeats; ++i)
        steps << up(key, time + 660 + 40 * i, modifiers) << down(key, time + 660 + 40 * i, modifiers);
    // The release lies 2000 after the start, so the steps stay in order for up to 33 repeats, the
    // last of them at 1980.
    return steps << up(key, time + 2000, modifiers);
}

} // namespace

// Has to stand outside the unnamed namespace and after KeyStep is complete.
Q_DECLARE_METATYPE(QList<KeyStep>)

void TestPopoverKeyMap::aPressOfAHeldKeyIsARepeatWhateverItsMarking_data() {
    QTest::addColumn<QList<KeyStep>>("steps");
    QTest::addColumn<QList<Action>>("actions");
    QTest::addColumn<int>("pressesInField");

    const Qt::KeyboardModifiers ctrl = command;
    QTest::newRow("Return held, repeats unmarked")
        << held(Qt::Key_Return, 1000, 12) << QList<Action>{Action::confirm()} << 0;
    QTest::newRow("keypad Enter held")
        << held(Qt::Key_Enter, 1000, 5, keypad) << QList<Action>{Action::confirm()} << 0;
    // The modifier key is part of the sequence too. Its own press still carries no modifier and
    // its release does, which is how X reports them, and neither may disturb the held digit.
    QTest::newRow("Command-2 held") << (QList<KeyStep>{down(Qt::Key_Control, 900)} +
                                        held(Qt::Key_2, 1000, 7, ctrl) +
                                        QList<KeyStep>{up(Qt::Key_Control, 3100, ctrl)})
                                    << QList<Action>{Action::runAtIndex(1)} << 0;
    QTest::newRow("Command-Return held")
        << (QList<KeyStep>{down(Qt::Key_Control, 900)} + held(Qt::Key_Return, 1000, 4, ctrl))
        << QList<Action>{Action::confirmChain()} << 0;
    // No action is sent, but the repeats are still recognised: one of seven presses arrives.
    QTest::newRow("Shift-Return held reaches the field once")
        << held(Qt::Key_Return, 1000, 6, shift) << QList<Action>{} << 1;
    // Some systems send repeats as bare presses. A key that is already down cannot go down again,
    // so the second and third count as repeats.
    QTest::newRow("Return pressed again with no release between")
        << QList<KeyStep>{down(Qt::Key_Return, 1000), down(Qt::Key_Return, 1700), down(Qt::Key_Return, 1740)}
        << QList<Action>{Action::confirm()} << 0;
    // With no repeats in either call, the real release at 3000 ends the first hold, and the press
    // at 5000 is a new one.
    QTest::newRow("Return pressed twice") << (held(Qt::Key_Return, 1000, 0) + held(Qt::Key_Return, 5000, 0))
                                          << QList<Action>{Action::confirm(), Action::confirm()} << 0;
    // One millisecond separates release and press here. A repeat has both at the same time stamp,
    // so even this quick second press must count as real.
    QTest::newRow("Return again at once after letting go")
        << QList<KeyStep>{down(Qt::Key_Return, 1000), up(Qt::Key_Return, 1080), down(Qt::Key_Return, 1081)}
        << QList<Action>{Action::confirm(), Action::confirm()} << 0;
    // The first press and three repeats make four moves.
    QTest::newRow("Down held keeps moving")
        << held(Qt::Key_Down, 1000, 3) << QList<Action>(4, Action::moveDown()) << 0;
}

void TestPopoverKeyMap::aPressOfAHeldKeyIsARepeatWhateverItsMarking() {
    QFETCH(QList<KeyStep>, steps);
    QFETCH(QList<Action>, actions);
    QFETCH(int, pressesInField);
    for (const KeyStep &step : steps) {
        QKeyEvent event(step.isPress ? QEvent::KeyPress : QEvent::KeyRelease, step.key, step.modifiers,
                        QString(), step.markedRepeat);
        // The constructor leaves the time stamp at 0, and the stamp is what tells a repeat's
        // release from a real one.
        event.setTimestamp(step.time);
        QApplication::sendEvent(m_field, &event);
    }
    QCOMPARE(m_actions, actions);
    // Counts Return alone, so the press of the Control key in the Command rows does not enter into
    // it.
    QCOMPARE(m_recorder->keys.count(Qt::Key_Return), pressesInField);
}

void TestPopoverKeyMap::aKeyLetGoInAnotherApplicationIsNoLongerHeld() {
    // Return goes down here, the keyboard goes to another application, Return comes up there.
    press(Qt::Key_Return);
    // Stands for the loss of the keyboard: the release goes to the other application, so the
    // monitor has to forget its held keys at this event.
    QEvent deactivated(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivated);
    press(Qt::Key_Return);
    // Without that reset the second press would pass for a repeat and be swallowed, as in the row
    // with no release between.
    QCOMPARE(m_actions, (QList<Action>{Action::confirm(), Action::confirm()}));
}

void TestPopoverKeyMap::unmappedAndUnhandledKeysReachTheField_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("viewHandles");
    QTest::addColumn<int>("actionsSent");

    // The casts matter: the streamed types must be exactly int and KeyboardModifiers, the types of
    // the columns.
    QTest::newRow("Command-Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(command) << true << 0;
    QTest::newRow("Command-Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(command) << true << 0;
    QTest::newRow("Shift-Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(shift) << true << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers(none) << true << 0;
    // An action the view does not use goes on to the field, the way the view's own keys do.
    QTest::newRow("Down the view does not use")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(none) << false << 1;
}

void TestPopoverKeyMap::unmappedAndUnhandledKeysReachTheField() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, viewHandles);
    QFETCH(int, actionsSent);
    m_viewHandles = viewHandles;
    press(key, modifiers);
    QCOMPARE(m_actions.size(), actionsSent);
    // Exactly one press arrives, also in the row where the handler was asked first and declined.
    QCOMPARE(m_recorder->keys, (QList<int>{key}));
    QVERIFY(m_delegate->isPopoverShown());
}

void TestPopoverKeyMap::escapeClosesWhenTheViewDoesNotUseIt_data() {
    // 1 means a handler that uses Escape, 0 one that declines it, and -1 no handler at all.
    QTest::addColumn<int>("handler");
    QTest::addColumn<bool>("staysShown");

    QTest::newRow("the view cancels something") << 1 << true;
    QTest::newRow("the view has nothing to cancel") << 0 << false;
    QTest::newRow("no view callback yet") << -1 << false;
}

void TestPopoverKeyMap::escapeClosesWhenTheViewDoesNotUseIt() {
    QFETCH(int, handler);
    QFETCH(bool, staysShown);
    m_viewHandles = handler == 1;
    // An empty handler replaces the one from init, so sendAction finds nobody to ask and reports
    // the key as unused.
    if (handler < 0)
        m_delegate->keyboardBridge().setOnAction({});
    press(Qt::Key_Escape);
    QCOMPARE(m_delegate->isPopoverShown(), staysShown);
    // Both monitors come and go with the popover; neither may stay behind after a close by key.
    QCOMPARE(m_delegate->hasLocalKeyMonitor(), staysShown);
    QCOMPARE(m_delegate->hasGlobalClickMonitor(), staysShown);
    // Swallowed either way.
    QVERIFY(m_recorder->keys.isEmpty());
}

void TestPopoverKeyMap::composingKeysAreLeftToTheInputMethod() {
    // Preedit text without a commit puts the field into the composing state, in which Return,
    // arrows and Escape belong to the input method.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(m_field, &composing);
    for (const int key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Escape}) {
        press(key);
        release(key);
    }
    QVERIFY(m_actions.isEmpty());
    QCOMPARE(m_recorder->keys, (QList<int>{Qt::Key_Return, Qt::Key_Down, Qt::Key_Escape}));
    // Escape was among the keys, and while composing it must not close the popover.
    QVERIFY(m_delegate->isPopoverShown());

    // Once the text is committed, the keys are the popover's again.
    QInputMethodEvent committed;
    // The event carries a commit string and no preedit text, which ends the composition.
    committed.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(m_field, &committed);
    press(Qt::Key_Return);
    // One confirm, from the press after the commit; the Return pressed while composing is not made
    // up for later.
    QCOMPARE(m_actions, (QList<Action>{Action::confirm()}));
}

void TestPopoverKeyMap::aReleaseGoesWhereItsPressWent_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("viewHandles");
    QTest::addColumn<bool>("fieldSeesIt");

    // A field that got a release for a press it never saw would wake its caret and draw itself again.
    QTest::newRow("Down the view moves with") << int(Qt::Key_Down) << true << false;
    QTest::newRow("Escape the view clears with") << int(Qt::Key_Escape) << true << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << true << true;
    // The handler is asked and declines, so both press and release belong to the field.
    QTest::newRow("Down the view does not use") << int(Qt::Key_Down) << false << true;
}

void TestPopoverKeyMap::aReleaseGoesWhereItsPressWent() {
    QFETCH(int, key);
    QFETCH(bool, viewHandles);
    QFETCH(bool, fieldSeesIt);
    m_viewHandles = viewHandles;
    press(key);
    release(key);
    // Press and release are checked against the same flag: the field sees both or neither.
    QCOMPARE(m_recorder->keys.contains(key), fieldSeesIt);
    QCOMPARE(m_recorder->releases, fieldSeesIt ? QList<int>{key} : QList<int>{});
    // The next release of that key, whose press the field did see, reaches it again.
    m_viewHandles = false;
    press(key);
    release(key);
    // The second release is seen in each row. It adds to the first where that was seen, giving 2,
    // and stands alone otherwise, giving 1.
    QCOMPARE(m_recorder->releases.count(key), fieldSeesIt ? 2 : 1);
}

void TestPopoverKeyMap::keysOfOtherWindowsAreNeverMapped() {
    // A separate top-level window with its own field and recorder, while the popover stays open
    // beside it.
    QWidget editor;
    auto *editorField = new QLineEdit(&editor);
    KeyRecorder recorder(editorField);
    editor.show();
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editorField, &event);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editorField, &escape);
    QVERIFY(m_actions.isEmpty());
    QCOMPARE(recorder.keys, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));
    // Escape pressed in another window must not close the popover, although its monitor is
    // running.
    QVERIFY(m_delegate->isPopoverShown());
}

void TestPopoverKeyMap::nothingIsMappedWhileThePopoverIsClosed() {
    // init left the popover open, so this toggle closes it.
    m_delegate->togglePopover();
    QVERIFY(!m_delegate->isPopoverShown());
    QVERIFY(!m_delegate->hasLocalKeyMonitor());
    // The field outlives the closing and gets the event directly, so the press shows whether a
    // filter was left behind.
    press(Qt::Key_Return);
    QVERIFY(m_actions.isEmpty());
    QCOMPARE(m_recorder->keys, (QList<int>{Qt::Key_Return}));
}

int main(int argc, char **argv) {
    // Widgets need a QApplication, made before the first of them; being declared first, it also
    // outlives the test object.
    QApplication app(argc, argv);
    TestPopoverKeyMap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_popoverkeymap.moc"
