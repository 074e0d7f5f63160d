#pragma once

#include "app/ExternalRequestSink.h"
#include "app/PopoverHost.h"
#include "app/WindowRouter.h"
#include "core/model/Timing.h"

#include <QDateTime>
#include <QIcon>
#include <QLoggingCategory>
#include <QObject>
#include <QPoint>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppBusService;
class CommandStore;
class ExternalRequestHandler;
class HotKeyBackend;
class HotKeyManager;
class LaunchAtLoginManager;
class LocalKeyMonitor;
class LocalizationManager;
class LoginItemService;
class OutsideClickMonitor;
class PopoverKeyboardBridge;
class PopoverWindow;
class QKeyEvent;
class QWidget;
class SettingsCommand;
class StatusItem;
class UserDefaults;

// "launching finished", "hot key registered", "popover shown", "popover closed" and "status item clicked"
// at debug level, for the interface tests and the benchmarks.
Q_DECLARE_LOGGING_CATEGORY(shellLog)

// What the delegate takes from its surroundings. Everything left empty takes the running process's own:
// its arguments and environment, the user's settings file, the system clock, Qt timers, the platform's
// hot key, login item, outside-click monitor and session bus, and the software updater.
struct AppDelegateOptions {
    // With the program first, as QCoreApplication::arguments().
    std::optional<QStringList> arguments;
    std::optional<QProcessEnvironment> environment;
    // The standard user defaults; must outlive the delegate.
    UserDefaults *userDefaults = nullptr;
    // The folder of the "<code>.lproj" language tables.
    QString localizationRoot;
    Timing::Clock clock;
    Timing::Scheduler scheduler;
    std::function<std::unique_ptr<LoginItemService>()> makeLoginItemService;
    std::function<std::unique_ptr<HotKeyBackend>()> makeHotKeyBackend;
    std::function<std::unique_ptr<OutsideClickMonitor>()> makeClickMonitor;
    // May answer null: the application then gets no links from later launches.
    std::function<std::unique_ptr<AppBusService>()> makeBusService;
    std::function<void()> startUpdates;
    // Makes the popover's content view; it is given the services as the auxiliary windows are.
    std::function<QWidget *(const WindowEnvironment &environment)> makePopoverView;
    WindowRouter::ViewFactory makeWindowView;
    // The tray's icon; without it the status item draws its own.
    std::function<QIcon()> makeStatusItemIcon;
};

// Builds every long-lived service in a fixed order, hosts the status item and the popover, and is the one
// place where links and desktop actions end. Lives on the main thread for the life of the process.
class AppDelegate : public QObject, public PopoverHost, public ExternalRequestSink {
    Q_OBJECT

public:
    // Interface tests: show the popover soon after launch, and keep the hot key and the welcome out of it.
    static constexpr auto openPopoverArgument = "--uitest-open-popover";
    // Interface tests: the next argument is the storage file to use instead of the user's.
    static constexpr auto storagePathArgument = "--uitest-storage-path";
    // The storage file a normal start with these arguments will load (without the earlier version's file
    // being brought over, which only ever fills a missing default file).
    static QString startupStorageFileURL(const QStringList &arguments);
    // Set by the interface-test runner; keeps the welcome out of the tests.
    static constexpr auto testConfigurationVariable = "XCTestConfigurationFilePath";
    static constexpr auto didShowWelcomeKey = "zorvane.state.didShowWelcome";

    static constexpr std::chrono::milliseconds openPopoverForUITestDelay{150};
    static constexpr std::chrono::milliseconds reopenDelay{300};
    static constexpr std::chrono::milliseconds welcomeDelay{400};
    // A reopen that follows an external request this closely is the request's own launch.
    static constexpr std::chrono::milliseconds reopenQuietPeriod{1000};
    // A click on the status item reported this soon after a press at the same place closed the popover is
    // that press's own click.
    static constexpr std::chrono::milliseconds statusClickAfterPress{1000};

    using PopoverViewFactory = decltype(AppDelegateOptions::makePopoverView);

    using Options = AppDelegateOptions;

    // Builds the services in their fixed order and loads the storage file; then becomes shared().
    explicit AppDelegate(Options options = {}, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The live delegate; absent until its constructor has finished. Never keeps it alive.
    static AppDelegate *shared();

    // --- Application lifecycle, in the order the process calls them ---
    // Opens the channel for links and reopening, and takes the links this process was started with; they
    // wait for the popover. False when another instance holds the channel already (two launches at the same
    // moment, the other one quicker): this process is then not the application, takes no links and should
    // hand them to that instance instead.
    bool applicationWillFinishLaunching();
    // Wires the hot key and the router, makes the status item and the popover, handles the requests that
    // waited, and schedules the interface-test popover or the first-launch welcome.
    void applicationDidFinishLaunching();
    // The running application was started again without links. Acts 0.3 s later; answers false.
    bool applicationShouldHandleReopen();

    // --- Services, all owned here ---
    CommandStore &commandStore() const { return *m_commandStore; }
    LocalizationManager &localization() const { return *m_localization; }
    WindowRouter &windowRouter() const { return *m_windowRouter; }
    HotKeyManager &hotKeyManager() const { return *m_hotKeyManager; }
    LaunchAtLoginManager &launchAtLogin() const { return *m_launchAtLogin; }
    PopoverKeyboardBridge &keyboardBridge() const { return *m_keyboardBridge; }
    UserDefaults &userDefaults() const { return *m_userDefaults; }
    // Absent until launching has finished.
    StatusItem *statusItem() const { return m_statusItem.get(); }
    PopoverWindow *popover() const { return m_popover.get(); }
    // The application's settings command, Ctrl+, in every window.
    SettingsCommand *settingsCommand() const { return m_settingsCommand.get(); }
    AppBusService *busService() const { return m_busService.get(); }

    // --- The popover ---
    bool isPopoverShown() const;
    // Shows the popover under the status item, activated, and watches clicks and keys while it is shown.
    void showPopover();
    // The status item's click and the hot key.
    void togglePopover();
    // A click on the status item: toggles the popover, unless the press of this very click closed it.
    void statusItemActivated();
    void closePopoverFromRouter();
    // Shows the popover also when it is shown already: anchored again and counted as opened again.
    void openPopoverFromRouter();
    void removeEventMonitors();
    bool hasGlobalClickMonitor() const;
    bool hasLocalKeyMonitor() const;
    // A press outside the application's windows; without a point, the application lost the focus.
    void closePopoverIfClickedOutside(std::optional<QPoint> screenPoint);
    // Maps one key press meant for `receiver`; true when it is consumed. `isRepeat`: the key was down
    // already.
    bool handlePopoverKeyDown(QKeyEvent *event, QWidget *receiver, bool isRepeat);

    // --- External requests, handled by the request handler ---
    void handleExternalRequest(const ExternalRunRequest &request) override;
    void handleExternalRequest(const ExternalRunRequest &request, RunStartReport onStart) override;
    void handleLink(const QString &text);
    std::optional<QDateTime> lastExternalRequestAt() const;
    bool hasPopover() const override;
    void ensurePopoverShown() override;

private:
    void reportSettingsFileProblem();
    void schedule(std::chrono::milliseconds delay, std::function<void()> callback);
    void wireWindowRouter();
    void makeStatusItem();
    void makePopover();
    void preparePopover();
    void applyWelcomeRule(qsizetype replayedRequests);
    void showWelcomeIfIdle();
    void handleDeferredReopen(const QDateTime &reopenedAt);
    void popoverDidClose();
    void installEventMonitors();
    // Keys typed between the hot key and the popover's focus go to the popover, and to nothing else.
    void holdKeysForThePopover();

    Options m_options;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    std::unique_ptr<UserDefaults> m_ownedUserDefaults;
    UserDefaults *m_userDefaults = nullptr;

    std::unique_ptr<LocalizationManager> m_localization;
    std::unique_ptr<WindowRouter> m_windowRouter;
    std::unique_ptr<LaunchAtLoginManager> m_launchAtLogin;
    std::unique_ptr<PopoverKeyboardBridge> m_keyboardBridge;
    std::unique_ptr<CommandStore> m_commandStore;
    std::unique_ptr<HotKeyManager> m_hotKeyManager;
    std::unique_ptr<ExternalRequestHandler> m_requests;
    std::unique_ptr<AppBusService> m_busService;
    std::unique_ptr<SettingsCommand> m_settingsCommand;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<PopoverWindow> m_popover;
    std::unique_ptr<OutsideClickMonitor> m_globalClickMonitor;
    std::unique_ptr<LocalKeyMonitor> m_localKeyMonitor;
    // The press outside that closed the popover last, while no show came after it.
    struct ClosingPress {
        QDateTime at;
        QPoint point;
    };
    std::optional<ClosingPress> m_closingPress;
};
