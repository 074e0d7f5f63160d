/*
 * Lets a test run the real delegate against fakes and then look at what it did. The test prepares
 * the public members and the storage file, calls launch(), drives the fakes through the raw
 * pointers kept here and reads the order of events from the log. The factories in options()
 * capture the fixture, and the fakes that log hold a reference to its log, so the fixture has to
 * outlive the delegate.
 */
#pragma once

// An application delegate with every outside dependency replaced: settings in memory, a private storage
// file, a scheduler whose steps the test runs by hand, a clock the test sets, and platform services that
// note what is asked of them in one shared log.

#include "app/AppBusService.h"
#include "app/AppDelegate.h"
#include "core/model/CommandItem.h"
#include "core/storage/StorageService.h"
#include "platform/HotKeyBackend.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/LoginItemService.h"
#include "platform/OutsideClickMonitor.h"
#include "support/ManualScheduler.h"
#include "ui/popover/MenuBarPopoverView.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

namespace DelegateFixture {

using namespace std::chrono_literals;

// Notes each reading of the status, but not registering or unregistering. Both of those succeed
// without effect: the status stays notRegistered afterwards.
class FakeLoginItem final : public LoginItemService {
public:
    explicit FakeLoginItem(QStringList &log) : m_log(log) {}
    Status status() const override {
        m_log.append(QStringLiteral("login item read"));
        return Status::notRegistered;
    }
    std::expected<void, Failure> registerItem() override { return {}; }
    std::expected<void, Failure> unregisterItem() override { return {}; }

private:
    QStringList &m_log;
};

// Registers whatever it is given; the test presses the hot key through press().
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(QStringList &log) : m_log(log) {}
    std::expected<void, Error> installHandler(PressHandler handler) override {
        m_handler = std::move(handler);
        return {};
    }
    void removeHandler() override { m_handler = nullptr; }
    // Accepts any combination without keeping it. Registering is logged and unregistering is not,
    // so the log shows how often a key was registered, not whether one still is.
    std::expected<void, Error> registerHotKey(QKeyCombination) override {
        m_log.append(QStringLiteral("hot key registered"));
        return {};
    }
    void unregisterHotKey() override {}
    // Does nothing before a handler is installed or after it is removed, so a test can press at
    // any time.
    void press() {
        if (m_handler)
            m_handler();
    }

private:
    QStringList &m_log;
    PressHandler m_handler;
};

// The test reports presses outside through click().
class FakeClickMonitor final : public OutsideClickMonitor {
public:
    // The handler doubles as the started flag: isStarted() is true from here until stop() clears
    // it, provided the handler given is not empty.
    bool start(Handler handler) override {
        m_handler = std::move(handler);
        return true;
    }
    void stop() override { m_handler = nullptr; }
    bool isStarted() const override { return bool(m_handler); }
    // The point is passed on as it is, so a test can also report a press without a position by
    // giving an empty optional.
    void click(std::optional<QPoint> point) {
        if (m_handler)
            m_handler(point);
    }

private:
    Handler m_handler;
};

class Fixture {
public:
    Fixture() { QVERIFY(m_directory.isValid()); }

    QString storagePath() const { return m_directory.filePath(QStringLiteral("commands.json")); }

    // Call this before launch() when the delegate should find commands at its start. The name
    // "build" gives an item with the command "echo build". The whole list is written in one go,
    // through the application's own storage code.
    void writeCommands(const QStringList &names) {
        QList<CommandItem> items;
        for (const QString &name : names) {
            CommandItem item;
            item.name = name;
            item.command = QStringLiteral("echo ") + name;
            items.append(item);
        }
        QVERIFY(StorageService::write(items, storagePath()).has_value());
    }

    // The program name, the storage argument on the private file, then `extra`.
    AppDelegate::Options options(const QStringList &extra = {}) {
        AppDelegate::Options options;
        options.arguments = QStringList{QStringLiteral("zorvane"),
                                        QLatin1String(AppDelegate::storagePathArgument), storagePath()} +
                            extra;
        // Assigned when options() runs, so the test has to fill the environment before launch().
        options.environment = environment;
        // Passed by address: delegates launched from the same fixture share these settings as well
        // as the storage file, so a second launch can stand for a restart.
        options.userDefaults = &defaults;
        // Reads the member at each call, so a test that moves `now` after launching moves the
        // delegate's time too.
        options.clock = [this] { return now; };
        options.scheduler = scheduler.function();
        options.makeLoginItemService = [this] { return std::make_unique<FakeLoginItem>(log); };
        options.makeHotKeyBackend = [this] {
            log.append(QStringLiteral("hot key backend made"));
            auto backend = std::make_unique<FakeHotKeyBackend>(log);
            // Kept before ownership goes to the caller. The pointer is valid only while that owner
            // keeps the backend, and another call of the factory replaces it.
            hotKeyBackend = backend.get();
            return backend;
        };
        options.makeClickMonitor = [this] {
            auto monitor = std::make_unique<FakeClickMonitor>();
            clickMonitor = monitor.get();
            return monitor;
        };
        options.makeBusService = [this] {
            log.append(QStringLiteral("bus service made"));
            // The null pointer means that no bus service is made; only the request for one is
            // logged.
            return std::unique_ptr<AppBusService>();
        };
        options.startUpdates = [this] { log.append(QStringLiteral("updates started")); };
        options.makePopoverView = [this](const WindowEnvironment &environment) -> QWidget * {
            log.append(QStringLiteral("popover view made"));
            // Keeps what the delegate handed to the view, so a test can use the same environment.
            popoverEnvironment = environment;
            return new MenuBarPopoverView(environment);
        };
        return options;
    }

    // A delegate through both launching steps, as main() runs them.
    std::unique_ptr<AppDelegate> launch(const QStringList &extra = {}) {
        auto delegate = std::make_unique<AppDelegate>(options(extra));
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
        return delegate;
    }

    InMemoryUserDefaults defaults;
    QProcessEnvironment environment;
    ManualScheduler scheduler;
    // Stands still until the test changes it; a fixed time in UTC keeps results independent of the
    // day and the time zone of the machine.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    QStringList log;
    // Both pointers are null until the delegate has called the matching factory.
    FakeHotKeyBackend *hotKeyBackend = nullptr;
    FakeClickMonitor *clickMonitor = nullptr;
    WindowEnvironment popoverEnvironment;

private:
    // Holds the storage file and is removed together with the fixture, so tests do not see each
    // other's commands.
    QTemporaryDir m_directory;
};

} // namespace DelegateFixture
