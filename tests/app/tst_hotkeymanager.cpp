/*
 * Drives the global hot key manager against a fake platform and checks its state, its signals and
 * its stored setting. FakeBackend records what it is asked into a BackendLog, and Fixture joins
 * that log with in-memory settings and builds managers over both. A test usually stores or selects
 * a preset and then compares the manager's view with the combination the log holds. The fixture
 * has to outlive its manager, because the backend inside keeps a reference to the log. The preset
 * table is tested without a manager, and the last test uses the backend from the platform factory.
 */
#include "app/GlobalHotKeyPreset.h"
#include "app/HotKeyManager.h"
#include "core/l10n/L10n.h"
#include "platform/HotKeyBackend.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/linux/HotKeyBackendFactory.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using MaybeCombination = std::optional<QKeyCombination>;
using MaybeText = std::optional<QString>;
Q_DECLARE_METATYPE(MaybeCombination)
Q_DECLARE_METATYPE(MaybeText)

namespace {

const QString settingsKey = QString::fromLatin1(HotKeyManager::settingsKey);

// What the manager asked of the platform; kept outside the backend, which the manager owns and destroys.
struct BackendLog {
    int installs = 0;
    int removals = 0;
    int registrations = 0;
    // Set when a registration arrives while another is still held, and not cleared again, so one
    // check at the end covers all earlier steps.
    bool overlapped = false;
    // An order from the test to the backend, not a record: while true, each registration fails as
    // taken.
    bool refuse = false;
    std::optional<QKeyCombination> held;
    // Kept so that a test can play a key press by calling it.
    HotKeyBackend::PressHandler handler;
};

// One combination at a time, like the real backends.
class FakeBackend final : public HotKeyBackend {
public:
    explicit FakeBackend(BackendLog &log) : m_log(log) {}
    std::expected<void, Error> installHandler(PressHandler handler) override {
        ++m_log.installs;
        m_log.handler = std::move(handler);
        return {};
    }
    void removeHandler() override { ++m_log.removals; }
    std::expected<void, Error> registerHotKey(QKeyCombination combination) override {
        // Counted before the refusal below, so this is the number of attempts, not of successes.
        ++m_log.registrations;
        // The overlap is noted but let through, leaving it to the test to fail on it.
        if (m_log.held)
            m_log.overlapped = true;
        if (m_log.refuse)
            return std::unexpected(Error::taken);
        m_log.held = combination;
        return {};
    }
    // Does nothing when no combination is held, so an extra release is harmless here.
    void unregisterHotKey() override { m_log.held.reset(); }

private:
    BackendLog &m_log;
};

struct Fixture {
    InMemoryUserDefaults defaults;
    BackendLog log;
    // Points into the same object; a copied or moved Fixture would still refer to the log of the
    // old one.
    BackendLog *backend = &log;

    // The refusal must be set before the manager is built, because the manager already registers
    // the stored choice in its constructor.
    std::unique_ptr<HotKeyManager> make(bool active = true, bool refuse = false) {
        log.refuse = refuse;
        return std::make_unique<HotKeyManager>(defaults, active, std::make_unique<FakeBackend>(log));
    }
};

} // namespace

class TestHotKeyManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void presetTable_data();
    void presetTable();
    void storedChoiceIsRegisteredAtStart_data();
    void storedChoiceIsRegisteredAtStart();
    void choosingOffUnregisters();
    void switchingKeepsOneHotKeyAndOneHandler();
    void takenCombinationReportsFailure();
    void inactiveManagerOnlyStoresTheChoice();
    void pressCallsTriggerLater();
    void releasingUnregisters();
    void platformWithoutHotKeysFails();
};

void TestHotKeyManager::presetTable_data() {
    QTest::addColumn<GlobalHotKeyPreset>("preset");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("display");
    QTest::addColumn<MaybeCombination>("combination");
    QTest::addColumn<int>("position");
    // The only display text that is translated; the others are plain key names. The last column is
    // the index in allCases, so the order of the presets is checked too.
    QTest::newRow("off") << GlobalHotKeyPreset::off << "off" << L10n::string("settings.hotkey.off")
                         << std::optional<QKeyCombination>() << 0;
    QTest::newRow("cmdShiftR") << GlobalHotKeyPreset::cmdShiftR << "cmdShiftR"
                               << "Ctrl+Shift+R"
                               << std::optional(
                                      QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R))
                               << 1;
    QTest::newRow("optionSpace") << GlobalHotKeyPreset::optionSpace << "optionSpace"
                                 << "Alt+Space"
                                 << std::optional(QKeyCombination(Qt::AltModifier, Qt::Key_Space)) << 2;
    // The names do not match the keys literally: "ctrl" stands for Meta here, while "cmd" in
    // cmdShiftR stands for Ctrl.
    QTest::newRow("ctrlOptionR") << GlobalHotKeyPreset::ctrlOptionR << "ctrlOptionR"
                                 << "Meta+Alt+R"
                                 << std::optional(
                                        QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_R))
                                 << 3;
}

void TestHotKeyManager::presetTable() {
    QFETCH(GlobalHotKeyPreset, preset);
    QFETCH(QString, raw);
    QFETCH(QString, display);
    QFETCH(MaybeCombination, combination);
    QFETCH(int, position);
    QCOMPARE(rawValue(preset), raw);
    QCOMPARE(globalHotKeyPresetFromRaw(raw), preset);
    // Each raw text has lower-case letters, so upper-casing it changes it, as "off" to "OFF", and
    // it must no longer be recognised.
    QCOMPARE(globalHotKeyPresetFromRaw(raw.toUpper()), std::nullopt);
    QCOMPARE(displayName(preset), display);
    QCOMPARE(keyCombination(preset), combination);
    QCOMPARE(GlobalHotKeyPresets::allCases().at(position), preset);
}

void TestHotKeyManager::storedChoiceIsRegisteredAtStart_data() {
    QTest::addColumn<MaybeText>("stored");
    QTest::addColumn<GlobalHotKeyPreset>("selected");
    QTest::addColumn<MaybeCombination>("registered");
    const auto ctrlShiftR =
        std::optional(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R));
    // A missing setting means the default combination, not off; turning the hot key off takes a
    // stored "off".
    QTest::newRow("nothing stored") << std::optional<QString>() << GlobalHotKeyPreset::cmdShiftR
                                    << ctrlShiftR;
    QTest::newRow("optionSpace") << std::optional<QString>("optionSpace") << GlobalHotKeyPreset::optionSpace
                                 << std::optional(QKeyCombination(Qt::AltModifier, Qt::Key_Space));
    QTest::newRow("wrong case reads as default")
        << std::optional<QString>("CmdShiftR") << GlobalHotKeyPreset::cmdShiftR << ctrlShiftR;
    QTest::newRow("unknown text reads as default")
        << std::optional<QString>("F13") << GlobalHotKeyPreset::cmdShiftR << ctrlShiftR;
    QTest::newRow("off registers nothing")
        << std::optional<QString>("off") << GlobalHotKeyPreset::off << std::optional<QKeyCombination>();
}

void TestHotKeyManager::storedChoiceIsRegisteredAtStart() {
    QFETCH(MaybeText, stored);
    QFETCH(GlobalHotKeyPreset, selected);
    QFETCH(MaybeCombination, registered);
    Fixture fixture;
    // Leaves the key absent in the first row, so that the manager meets a missing value and not an
    // empty text.
    if (stored)
        fixture.defaults.setValue(settingsKey, *stored);
    const auto manager = fixture.make();
    QCOMPARE(manager->selectedPreset(), selected);
    QCOMPARE(fixture.backend->held, registered);
    // Off counts as not registered, yet the next check shows that it is no failure either.
    QCOMPARE(manager->isRegistered(), registered.has_value());
    QVERIFY(!manager->registrationFailed());
    // Reading never writes: an invalid text stays until the user picks a combination.
    QCOMPARE(fixture.defaults.string(settingsKey), stored);
}

void TestHotKeyManager::choosingOffUnregisters() {
    Fixture fixture;
    const auto manager = fixture.make();
    // The spies start after the manager is built, so the registration made at the start is not
    // counted.
    QSignalSpy registeredChanges(manager.get(), &HotKeyManager::isRegisteredChanged);
    QSignalSpy presetChanges(manager.get(), &HotKeyManager::selectedPresetChanged);
    manager->setSelectedPreset(GlobalHotKeyPreset::off);
    QCOMPARE(fixture.backend->held, std::nullopt);
    QVERIFY(!manager->isRegistered());
    QVERIFY(!manager->registrationFailed());
    QCOMPARE(registeredChanges.count(), 1);
    QCOMPARE(presetChanges.count(), 1);
    QCOMPARE(fixture.defaults.string(settingsKey), QString("off"));
}

void TestHotKeyManager::switchingKeepsOneHotKeyAndOneHandler() {
    Fixture fixture;
    const auto manager = fixture.make();
    QSignalSpy presetChanges(manager.get(), &HotKeyManager::selectedPresetChanged);
    manager->setSelectedPreset(GlobalHotKeyPreset::ctrlOptionR);
    QCOMPARE(fixture.backend->held, QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_R));
    // The old combination has to be released before the new one is registered.
    QVERIFY(!fixture.backend->overlapped);
    // The handler is installed once and kept, although two combinations have been registered by
    // now.
    QCOMPARE(fixture.backend->installs, 1);
    QVERIFY(manager->isRegistered());
    QCOMPARE(fixture.defaults.string(settingsKey), QString("ctrlOptionR"));

    // Choosing the same preset again still saves and registers, but is no change of the selection.
    manager->setSelectedPreset(GlobalHotKeyPreset::ctrlOptionR);
    QCOMPARE(presetChanges.count(), 1);
    // One at the start for the default, one for ctrlOptionR and one for choosing it again.
    QCOMPARE(fixture.backend->registrations, 3);
    QVERIFY(!fixture.backend->overlapped);
}

void TestHotKeyManager::takenCombinationReportsFailure() {
    Fixture fixture;
    const auto manager = fixture.make(true, /*refuse=*/true);
    QVERIFY(!manager->isRegistered());
    QVERIFY(manager->registrationFailed());

    QSignalSpy failureChanges(manager.get(), &HotKeyManager::registrationFailedChanged);
    manager->setSelectedPreset(GlobalHotKeyPreset::optionSpace);
    QVERIFY(manager->registrationFailed());
    // The flag was already true from the start, so a second failure changes nothing and sends no
    // signal.
    QCOMPARE(failureChanges.count(), 0);
    // Off needs no registration, so it clears the failure even while the backend still refuses.
    manager->setSelectedPreset(GlobalHotKeyPreset::off);
    QVERIFY(!manager->registrationFailed());
    QCOMPARE(failureChanges.count(), 1);

    fixture.backend->refuse = false;
    manager->setSelectedPreset(GlobalHotKeyPreset::cmdShiftR);
    QVERIFY(manager->isRegistered());
    QVERIFY(!manager->registrationFailed());
    // Still one: the flag was cleared by off, and a successful registration leaves it as it was.
    QCOMPARE(failureChanges.count(), 1);
}

void TestHotKeyManager::inactiveManagerOnlyStoresTheChoice() {
    Fixture fixture;
    const auto manager = fixture.make(/*active=*/false);
    manager->setSelectedPreset(GlobalHotKeyPreset::optionSpace);
    // Even a direct call must not reach the platform while the manager is inactive; the choice is
    // stored all the same.
    manager->registerHotKey();
    QCOMPARE(fixture.defaults.string(settingsKey), QString("optionSpace"));
    QCOMPARE(fixture.backend->installs, 0);
    QCOMPARE(fixture.backend->registrations, 0);
    QVERIFY(!manager->isRegistered());
    QVERIFY(!manager->registrationFailed());
}

void TestHotKeyManager::pressCallsTriggerLater() {
    Fixture fixture;
    const auto manager = fixture.make();
    int triggers = 0;
    manager->setOnTrigger([&] { ++triggers; });
    QVERIFY(fixture.backend->handler);
    fixture.backend->handler();
    QCOMPARE(triggers, 0); // never inside the platform's event dispatch
    // The trigger is delivered through the event loop, which QTRY_COMPARE keeps running while it
    // waits.
    QTRY_COMPARE(triggers, 1);
}

void TestHotKeyManager::releasingUnregisters() {
    Fixture fixture;
    auto manager = fixture.make();
    int triggers = 0;
    manager->setOnTrigger([&] { ++triggers; });
    fixture.log.handler(); // a press still queued when the manager goes
    // Destroying the manager must both release the combination and remove the handler. The log
    // belongs to the fixture, so it can still be read.
    manager.reset();
    QCOMPARE(fixture.log.held, std::nullopt);
    QCOMPARE(fixture.log.removals, 1);
    // Gives the queued press time to arrive; without running the event loop the count would be
    // zero whatever the manager did.
    QTest::qWait(20);
    QCOMPARE(triggers, 0);
}

void TestHotKeyManager::platformWithoutHotKeysFails() {
    // The failure expected below belongs to the offscreen platform, so the test stops here when
    // run on another.
    QCOMPARE(QGuiApplication::platformName(), QString("offscreen"));
    InMemoryUserDefaults defaults;
    HotKeyManager manager(defaults, true, createHotKeyBackend());
    QVERIFY(!manager.isRegistered());
    QVERIFY(manager.registrationFailed());
    // Choosing off clears the failure here as well, since nothing is asked of the backend that
    // could fail.
    manager.setSelectedPreset(GlobalHotKeyPreset::off);
    QVERIFY(!manager.registrationFailed());
}

QTEST_MAIN(TestHotKeyManager)
#include "tst_hotkeymanager.moc"
