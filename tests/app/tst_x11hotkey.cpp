// The global hot key against a real X server (run under xvfb-run): the grab, presses made with XTest, and
// a second client that holds combinations first; the keyboard hold that keeps the keys typed right after
// the hot key for the window it opens, and ends whatever happens to that window.
#include "app/HotKeyManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/linux/HotKeyBackendFactory.h"
#include "platform/linux/X11KeyboardHold.h"
#include "support/ManualScheduler.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <initializer_list>

namespace {

constexpr xcb_keysym_t keyControl = 0xffe3;
constexpr xcb_keysym_t keyShift = 0xffe1;
constexpr xcb_keysym_t keyAlt = 0xffe9;
constexpr xcb_keysym_t keyCapsLock = 0xffe5;
constexpr xcb_keysym_t keyNumLock = 0xff7f;
constexpr xcb_keysym_t keyR = 'r';
constexpr xcb_keysym_t keySpace = ' ';
constexpr xcb_keysym_t keyA = 'a';
constexpr xcb_keysym_t keyB = 'b';

// Another X client: it types through XTest and holds grabs of its own.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_symbols = xcb_key_symbols_alloc(m_connection);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    void key(xcb_keysym_t keysym, bool press) {
        xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // Presses the keys in order and releases them in reverse order.
    void chord(std::initializer_list<xcb_keysym_t> keys) {
        for (const xcb_keysym_t k : keys)
            key(k, true);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            key(*it, false);
        sync();
    }

    void toggleLock(xcb_keysym_t lockKey) { chord({lockKey}); }

    void enableAutoRepeat() {
        const std::uint32_t mode = XCB_AUTO_REPEAT_MODE_ON;
        xcb_change_keyboard_control(m_connection, XCB_KB_AUTO_REPEAT_MODE, &mode);
        sync();
    }

    bool grab(xcb_keysym_t keysym, std::uint16_t modifiers) {
        return grabKeycode(keycode(keysym), modifiers);
    }
    bool grabKeycode(xcb_keycode_t code, std::uint16_t modifiers) {
        const auto cookie = xcb_grab_key_checked(m_connection, 0, m_root, modifiers, code,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    // No other client holds the whole keyboard: this one can take it (and gives it back at once).
    bool keyboardIsFree() {
        auto *reply = xcb_grab_keyboard_reply(m_connection,
                                              xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                              nullptr);
        const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        sync();
        return free;
    }

    void ungrab(xcb_keysym_t keysym, std::uint16_t modifiers) { ungrabKeycode(keycode(keysym), modifiers); }
    void ungrabKeycode(xcb_keycode_t code, std::uint16_t modifiers) {
        xcb_ungrab_key(m_connection, code, m_root, modifiers);
        sync();
    }

    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_window_t m_root = 0;
};

// A window of the application that notes the text of the keys it receives.
class TypedWindow : public QWindow {
public:
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

// Hands every event of the application's connection to a hold, as the hot key backend does.
class HoldFilter : public QAbstractNativeEventFilter {
public:
    explicit HoldFilter(X11KeyboardHold &hold) : m_hold(hold) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~HoldFilter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    HoldFilter(const HoldFilter &) = delete;
    HoldFilter &operator=(const HoldFilter &) = delete;

private:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        return type == "xcb_generic_event_t" && m_hold.filter(message);
    }
    X11KeyboardHold &m_hold;
};

xcb_connection_t *appConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The server has handled the application's requests: another client's next one comes after them.
void syncApp() {
    std::free(xcb_get_input_focus_reply(appConnection(), xcb_get_input_focus(appConnection()), nullptr));
}

} // namespace

class TestX11HotKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pressTriggersOnce();
    void heldKeyTriggersOnce();
    void lockKeysDoNotMatter();
    void otherModifiersDoNotTrigger();
    void takenCombinationFailsAndLeavesNoGrab();
    void switchingAndReleasingFreeTheOldGrab();
    void grabFollowsTheKeyboardLayout_data();
    void grabFollowsTheKeyboardLayout();
    void keyboardHoldEnds_data();
    void keyboardHoldEnds();
    void hotKeyHoldsTheKeyboardOnlyWhenItOpens_data();
    void hotKeyHoldsTheKeyboardOnlyWhenItOpens();

private:
    std::unique_ptr<HotKeyManager> makeManager(GlobalHotKeyPreset preset);
    // Nothing more arrives for a moment after `expected` triggers.
    void expectTriggers(int expected);

    InMemoryUserDefaults m_defaults;
    std::unique_ptr<OtherClient> m_other;
    int m_triggers = 0;
};

std::unique_ptr<HotKeyManager> TestX11HotKey::makeManager(GlobalHotKeyPreset preset) {
    m_defaults.setValue(QString::fromLatin1(HotKeyManager::settingsKey), rawValue(preset));
    auto manager = std::make_unique<HotKeyManager>(m_defaults, true, createHotKeyBackend());
    manager->setOnTrigger([this] { ++m_triggers; });
    m_triggers = 0;
    return manager;
}

void TestX11HotKey::expectTriggers(int expected) {
    QTRY_COMPARE(m_triggers, expected);
    QTest::qWait(150);
    QCOMPARE(m_triggers, expected);
}

void TestX11HotKey::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    m_other = std::make_unique<OtherClient>();
    QVERIFY(m_other->isConnected());
    QVERIFY(m_other->keycode(keyR) != 0);
}

void TestX11HotKey::pressTriggersOnce() {
    const auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    QVERIFY(manager->isRegistered());
    QVERIFY(!manager->registrationFailed());
    m_other->chord({keyControl, keyShift, keyR});
    expectTriggers(1);
    m_other->chord({keyShift, keyControl, keyR}); // modifiers in another order
    expectTriggers(2);
}

void TestX11HotKey::heldKeyTriggersOnce() {
    m_other->enableAutoRepeat();
    const auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    m_other->key(keyControl, true);
    m_other->key(keyShift, true);
    m_other->key(keyR, true);
    m_other->sync();
    // Held past the server's auto-repeat delay (660 ms by default), so that repeats arrive.
    QTest::qWait(900);
    expectTriggers(1);
    m_other->key(keyR, false);
    m_other->key(keyShift, false);
    m_other->key(keyControl, false);
    m_other->sync();
    expectTriggers(1);
    m_other->chord({keyControl, keyShift, keyR});
    expectTriggers(2);
}

void TestX11HotKey::lockKeysDoNotMatter() {
    const auto manager = makeManager(GlobalHotKeyPreset::optionSpace);
    QVERIFY(manager->isRegistered());
    m_other->toggleLock(keyCapsLock);
    m_other->chord({keyAlt, keySpace});
    expectTriggers(1);
    m_other->toggleLock(keyNumLock);
    m_other->chord({keyAlt, keySpace});
    expectTriggers(2);
    m_other->toggleLock(keyCapsLock);
    m_other->chord({keyAlt, keySpace});
    expectTriggers(3);
    m_other->toggleLock(keyNumLock);
    m_other->chord({keyAlt, keySpace});
    expectTriggers(4);
}

void TestX11HotKey::otherModifiersDoNotTrigger() {
    const auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    m_other->chord({keyControl, keyR});
    m_other->chord({keyShift, keyR});
    m_other->chord({keyR});
    expectTriggers(0);
}

void TestX11HotKey::takenCombinationFailsAndLeavesNoGrab() {
    QVERIFY(m_other->grab(keySpace, XCB_MOD_MASK_1));
    const auto manager = makeManager(GlobalHotKeyPreset::optionSpace);
    QVERIFY(!manager->isRegistered());
    QVERIFY(manager->registrationFailed());

    // The lock variants that were free before the failure are free again.
    QVERIFY(m_other->grab(keySpace, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));
    m_other->ungrab(keySpace, XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK);
    m_other->ungrab(keySpace, XCB_MOD_MASK_1);

    // Nothing is retried on its own; choosing again once the key is free succeeds.
    manager->setSelectedPreset(GlobalHotKeyPreset::optionSpace);
    QVERIFY(manager->isRegistered());
    QVERIFY(!manager->registrationFailed());
    m_other->chord({keyAlt, keySpace});
    expectTriggers(1);
}

void TestX11HotKey::switchingAndReleasingFreeTheOldGrab() {
    auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    const std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    QVERIFY(!m_other->grab(keyR, ctrlShift));
    manager->setSelectedPreset(GlobalHotKeyPreset::ctrlOptionR);
    QVERIFY(manager->isRegistered());
    QVERIFY(m_other->grab(keyR, ctrlShift));
    m_other->ungrab(keyR, ctrlShift);

    const std::uint16_t superAlt = XCB_MOD_MASK_4 | XCB_MOD_MASK_1;
    QVERIFY(!m_other->grab(keyR, superAlt | XCB_MOD_MASK_2));
    manager.reset();
    QVERIFY(m_other->grab(keyR, superAlt | XCB_MOD_MASK_2));
    m_other->ungrab(keyR, superAlt | XCB_MOD_MASK_2);
}

namespace {

// Sets the server's keyboard layout as a user does; false when the tool or the layout is missing.
bool setLayout(const QString &variant) {
    QStringList arguments{"-layout", "us"};
    if (!variant.isEmpty())
        arguments << "-variant" << variant;
    QProcess tool;
    tool.start("setxkbmap", arguments);
    return tool.waitForFinished(30'000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

void TestX11HotKey::grabFollowsTheKeyboardLayout_data() {
    QTest::addColumn<QString>("startLayout");
    QTest::addColumn<QString>("laterLayout");
    QTest::addRow("us, then dvorak") << QString() << "dvorak";
    QTest::addRow("started under dvorak, then us") << "dvorak" << QString();
}

void TestX11HotKey::grabFollowsTheKeyboardLayout() {
    QFETCH(QString, startLayout);
    QFETCH(QString, laterLayout);
    if (QStandardPaths::findExecutable("setxkbmap").isEmpty())
        QSKIP("setxkbmap is not installed; it changes the keyboard layout");
    const auto restore = qScopeGuard([] { setLayout({}); });
    QVERIFY(setLayout(startLayout));
    const auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    QVERIFY(manager->isRegistered());
    const xcb_keycode_t before = OtherClient().keycode(keyR);

    QVERIFY(setLayout(laterLayout));
    auto typist = std::make_unique<OtherClient>();
    const xcb_keycode_t after = typist->keycode(keyR);
    QVERIFY(after != before);
    // The application learns of the new layout a moment later; R is pressed until it has.
    for (int attempt = 0; attempt < 40 && m_triggers == 0; ++attempt) {
        typist->chord({keyControl, keyShift, keyR});
        QTest::qWait(100);
    }
    QVERIFY2(m_triggers > 0, "the hot key is still grabbed on the key where R was");
    // The key where R was is another application's again.
    const std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    QTRY_VERIFY(typist->grabKeycode(before, ctrlShift));
    typist->ungrabKeycode(before, ctrlShift);
}

void TestX11HotKey::keyboardHoldEnds_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    // The window takes the focus: it gets the keys typed before, then the ones typed after.
    QTest::addRow("window takes the focus") << "focus"
                                            << "abba";
    // The window shows, but nothing gives it the focus: the keys are still its own once the time is up.
    QTest::addRow("limit, window shown") << "limit"
                                         << "abba";
    // The window never came: the keys typed for it go nowhere, and the keyboard is free again.
    QTest::addRow("limit, no window") << "limit without window"
                                      << "ba";
    QTest::addRow("window closed") << "cancel"
                                   << "ba";
}

void TestX11HotKey::keyboardHoldEnds() {
    QFETCH(QString, end);
    QFETCH(QString, expected);
    TypedWindow window;
    window.setGeometry(20, 20, 120, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::uintptr_t id = end == "limit without window" ? 0 : std::uintptr_t(window.winId());
    ManualScheduler scheduler;
    X11KeyboardHold hold(appConnection(), xcb_setup_roots_iterator(xcb_get_setup(appConnection())).data->root,
                         scheduler.function());
    HoldFilter filter(hold);

    QVERIFY(hold.begin(XCB_CURRENT_TIME, [id] { return id; }));
    syncApp();
    QVERIFY(!m_other->keyboardIsFree());
    m_other->chord({keyA});
    m_other->chord({keyB});
    // The keys stay with the hold while it waits: two presses and two releases.
    QTRY_COMPARE(hold.keptEvents(), qsizetype(4));
    QCOMPARE(window.typed, QString());
    QVERIFY(hold.isHolding());

    if (end == "focus") {
        xcb_set_input_focus(appConnection(), XCB_INPUT_FOCUS_POINTER_ROOT, std::uint32_t(window.winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(appConnection());
    } else if (end == "cancel") {
        hold.cancel();
    } else {
        QVERIFY(scheduler.run(X11KeyboardHold::limit));
    }
    QTRY_VERIFY(!hold.isActive());
    syncApp();
    QVERIFY(m_other->keyboardIsFree());
    // What is typed now goes where the focus is, after everything handed over.
    xcb_set_input_focus(appConnection(), XCB_INPUT_FOCUS_POINTER_ROOT, std::uint32_t(window.winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(appConnection());
    QTRY_VERIFY(window.isActive());
    m_other->chord({keyB});
    m_other->chord({keyA});
    QTRY_COMPARE(window.typed, expected);
}

void TestX11HotKey::hotKeyHoldsTheKeyboardOnlyWhenItOpens_data() {
    QTest::addColumn<bool>("opens");
    QTest::addRow("a press that opens the window") << true;
    QTest::addRow("a press that closes it") << false;
}

void TestX11HotKey::hotKeyHoldsTheKeyboardOnlyWhenItOpens() {
    QFETCH(bool, opens);
    const auto manager = makeManager(GlobalHotKeyPreset::cmdShiftR);
    manager->setKeyboardHold([opens] { return opens; }, [] { return std::uintptr_t(0); });
    m_other->chord({keyControl, keyShift, keyR});
    expectTriggers(1);
    QCOMPARE(m_other->keyboardIsFree(), !opens);
    manager->endKeyboardHold();
    syncApp();
    QVERIFY(m_other->keyboardIsFree());
    // The keyboard the press stopped runs on either way: the next press arrives.
    m_other->chord({keyControl, keyShift, keyR});
    expectTriggers(2);
    manager->endKeyboardHold();
}

int main(int argc, char **argv) {
    // The harness runs every test offscreen; this one needs the X server that xvfb-run started.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestX11HotKey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11hotkey.moc"
