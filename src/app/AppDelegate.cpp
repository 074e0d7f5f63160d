#include "app/AppDelegate.h"

#include "app/AppBusService.h"
#include "app/AppCommandLine.h"
#include "app/ExternalRequestHandler.h"
#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "app/LocalKeyMonitor.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "app/SettingsCommand.h"
#include "app/StatusItem.h"
#include "app/UpdateManager.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/model/ServiceDefault.h"
#include "core/runner/TerminalRunner.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "platform/FileUserDefaults.h"
#include "platform/Heap.h"
#include "platform/HotKeyBackend.h"
#include "platform/LoginItemService.h"
#include "platform/OutsideClickMonitor.h"
#include "platform/linux/HotKeyBackendFactory.h"
#include "platform/linux/OutsideClickMonitorFactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(shellLog, "zorvane.shell", QtInfoMsg)

namespace {

QPointer<AppDelegate> sharedDelegate;

// The storage file named by the interface-test argument, when another argument follows it.
std::optional<QString> testStoragePath(const QStringList &arguments) {
    const qsizetype index = arguments.indexOf(QLatin1String(AppDelegate::storagePathArgument));
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return QFileInfo(arguments.at(index + 1)).absoluteFilePath();
}

QWidget *makeEmptyPopoverView(const WindowEnvironment &) {
    return new QWidget;
}

} // namespace

QString AppDelegate::startupStorageFileURL(const QStringList &arguments) {
    if (const auto path = testStoragePath(arguments))
        return *path;
    return StorageService::resolvedFileURL(FileUserDefaults());
}

AppDelegate::AppDelegate(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)),
      m_arguments(m_options.arguments.value_or(QCoreApplication::arguments())),
      m_environment(m_options.environment.value_or(QProcessEnvironment::systemEnvironment())) {
    fillDefault(m_options.clock, Timing::systemClock());
    fillDefault(m_options.scheduler, Timing::timerScheduler());
    fillDefault(m_options.makeHotKeyBackend, &createHotKeyBackend);
    fillDefault(m_options.makeClickMonitor, &createOutsideClickMonitor);
    fillDefault(m_options.makeBusService,
                [] { return std::make_unique<AppBusService>(QDBusConnection::sessionBus()); });
    fillDefault(m_options.startUpdates, [] { UpdateManager::shared(); });
    fillDefault(m_options.makePopoverView, &makeEmptyPopoverView);
    if (m_options.localizationRoot.isEmpty())
        m_options.localizationRoot = L10n::defaultHostRoot();
    m_userDefaults = m_options.userDefaults;
    if (!m_userDefaults) {
        m_ownedUserDefaults = std::make_unique<FileUserDefaults>();
        m_userDefaults = m_ownedUserDefaults.get();
    }

    // The order matters: the language is active before the store reports a storage failure in it, and
    // the store has loaded before anything can ask it for commands.
    m_localization = std::make_unique<LocalizationManager>(*m_userDefaults, m_options.localizationRoot);
    m_windowRouter = std::make_unique<WindowRouter>(m_options.makeWindowView);
    m_launchAtLogin = std::make_unique<LaunchAtLoginManager>(
        true, m_options.makeLoginItemService ? m_options.makeLoginItemService() : nullptr);
    m_keyboardBridge = std::make_unique<PopoverKeyboardBridge>();

    auto storageService = [&]() -> std::unique_ptr<StorageService> {
        if (const auto path = testStoragePath(m_arguments))
            return std::make_unique<StorageService>(*path);
        return std::make_unique<StorageService>(*m_userDefaults);
    }();
    // The runner works on the shared "com.zorvane.terminal-runner" pool.
    auto runner = std::make_shared<TerminalRunner>();
    m_commandStore =
        std::make_unique<CommandStore>(std::move(storageService), std::move(runner), *m_userDefaults);
    reportSettingsFileProblem();

    const bool hotKeyActive = !m_arguments.contains(QLatin1String(openPopoverArgument));
    m_hotKeyManager = std::make_unique<HotKeyManager>(*m_userDefaults, hotKeyActive,
                                                      hotKeyActive ? m_options.makeHotKeyBackend() : nullptr);
    // From this line on a press of the hot key reaches the application: the grab is in place, and a press
    // that arrives before launching has finished is handled once it has.
    const auto logRegistration = [this] {
        if (m_hotKeyManager->isRegistered())
            qCDebug(shellLog) << "hot key registered";
    };
    logRegistration();
    connect(m_hotKeyManager.get(), &HotKeyManager::isRegisteredChanged, this, logRegistration);

    // The automatic text substitutions (dashes, quotes, replacements, spelling, periods, capitals) are
    // preferences of another platform's text system; Qt's text fields make none of them, so there is
    // nothing to switch off here.

    m_requests =
        std::make_unique<ExternalRequestHandler>(*m_commandStore, *m_keyboardBridge, *this, m_options.clock);
    m_localKeyMonitor = std::make_unique<LocalKeyMonitor>();
    m_settingsCommand = std::make_unique<SettingsCommand>(*m_localization, [this] {
        m_windowRouter->openWindow(QString::fromLatin1(WindowRouter::settingsWindowID));
    });

    sharedDelegate = this;
    CommandStore::setShared(m_commandStore.get());
}

void AppDelegate::reportSettingsFileProblem() {
    const auto *file = dynamic_cast<const FileUserDefaults *>(m_userDefaults);
    if (!file || !file->problem())
        return;
    // Told where storage notices go: the settings file may have named where the commands are, and a list
    // that is empty for that reason must say so.
    const FileUserDefaults::Problem &problem = *file->problem();
    const QString text = problem.kind == FileUserDefaults::Problem::setAside
                             ? L10n::format("error.settings_set_aside", problem.keptAs)
                             : L10n::format("error.settings_unused", file->path());
    const std::optional<QString> &earlier = m_commandStore->storageErrorMessage();
    m_commandStore->setStorageErrorMessage(earlier ? *earlier + QLatin1Char('\n') + text : text);
}

AppDelegate::~AppDelegate() {
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
    if (CommandStore::shared() == m_commandStore.get())
        CommandStore::setShared(nullptr);
    // Whatever shows or reaches the store goes first: the channel, the monitors, the popover and its
    // view, the router's windows.
    m_busService.reset();
    removeEventMonitors();
    m_globalClickMonitor.reset();
    m_localKeyMonitor.reset();
    m_popover.reset();
    m_statusItem.reset();
    m_settingsCommand.reset();
    m_requests.reset();
    m_windowRouter.reset();
    m_hotKeyManager.reset();
    m_commandStore.reset();
}

AppDelegate *AppDelegate::shared() {
    return sharedDelegate;
}

void AppDelegate::schedule(std::chrono::milliseconds delay, std::function<void()> callback) {
    m_options.scheduler(delay, this, std::move(callback));
}

bool AppDelegate::applicationWillFinishLaunching() {
    m_busService = m_options.makeBusService();
    if (m_busService) {
        QPointer<AppDelegate> self(this);
        m_busService->setOnOpenLinks([self](const QStringList &links) {
            for (const QString &link : links) {
                if (self)
                    self->handleLink(link);
            }
        });
        m_busService->setOnReopen([self] {
            if (self)
                self->applicationShouldHandleReopen();
        });
        if (!m_busService->registerService()) {
            if (m_busService->isNameHeldElsewhere()) {
                m_busService.reset();
                return false;
            }
            // Without the bus this instance still runs; only later launches cannot reach it.
            qCWarning(shellLog) << "the session bus service could not be registered";
        }
    }
    for (const QString &link : AppCommandLine::links(m_arguments))
        handleLink(link);
    return true;
}

void AppDelegate::applicationDidFinishLaunching() {
    m_options.startUpdates();

    QPointer<AppDelegate> self(this);
    m_hotKeyManager->setOnTrigger([self] {
        if (!self)
            return;
        self->togglePopover();
        // A press that showed nothing keeps no keys for the popover.
        if (!self->isPopoverShown())
            self->m_hotKeyManager->endKeyboardHold();
    });
    wireWindowRouter();
    makeStatusItem();
    makePopover();
    holdKeysForThePopover();

    const QList<ExternalRunRequest> queued = m_requests->takeQueuedRequests();
    for (const ExternalRunRequest &request : queued)
        handleExternalRequest(request);

    if (m_arguments.contains(QLatin1String(openPopoverArgument))) {
        schedule(openPopoverForUITestDelay, [this] {
            if (m_statusItem)
                showPopover();
        });
    }
    applyWelcomeRule(queued.size());
    // At the first idle moment, so that nothing before the first paint waits for it.
    QTimer::singleShot(0, this, &AppDelegate::preparePopover);
    qCDebug(shellLog) << "launching finished";
}

void AppDelegate::wireWindowRouter() {
    m_windowRouter->setCommandStore(m_commandStore.get());
    m_windowRouter->setLocalization(m_localization.get());
    m_windowRouter->setHotKeyManager(m_hotKeyManager.get());
    m_windowRouter->setLaunchAtLogin(m_launchAtLogin.get());
    m_windowRouter->subscribeToLanguageChanges();
    QPointer<AppDelegate> self(this);
    m_windowRouter->setOnClosePopover([self] {
        if (self)
            self->closePopoverFromRouter();
    });
    m_windowRouter->setOnOpenPopover([self] {
        if (self)
            self->openPopoverFromRouter();
    });
    // The settings and the editor are mostly opened from the popover, which stands where the user works.
    m_windowRouter->setWorkPlace([self]() -> std::optional<QPoint> {
        if (self && self->isPopoverShown())
            return self->m_popover->frameGeometry().center();
        return std::nullopt;
    });
}

void AppDelegate::makeStatusItem() {
    m_statusItem =
        std::make_unique<StatusItem>(m_options.makeStatusItemIcon ? m_options.makeStatusItemIcon() : QIcon());
    connect(m_statusItem.get(), &StatusItem::activated, this, &AppDelegate::statusItemActivated);
}

void AppDelegate::makePopover() {
    WindowEnvironment environment;
    environment.store = m_commandStore.get();
    environment.localization = m_localization.get();
    environment.router = m_windowRouter.get();
    environment.hotKeyManager = m_hotKeyManager.get();
    environment.launchAtLogin = m_launchAtLogin.get();
    environment.keyboardBridge = m_keyboardBridge.get();
    // The language at this moment; the view follows later changes itself.
    environment.locale = QLocale(m_localization->effectiveLanguageCode());
    QWidget *view = m_options.makePopoverView(environment);
    if (!view)
        view = makeEmptyPopoverView(environment);
    m_popover = std::make_unique<PopoverWindow>(view);
    m_popover->setLocale(environment.locale);
    connect(m_popover.get(), &PopoverWindow::didClose, this, &AppDelegate::popoverDidClose);
    connect(m_popover.get(), &PopoverWindow::painted, this, [] { qCDebug(shellLog) << "popover painted"; });
}

void AppDelegate::preparePopover() {
    if (!m_popover || m_popover->isShown())
        return;
    m_popover->prepareFirstShow();
    // Start-up is over: what loading, parsing and building grew the heap by and freed again goes back to
    // the system instead of staying with the process for as long as it runs.
    Heap::releaseFreedMemory();
}

void AppDelegate::applyWelcomeRule(qsizetype replayedRequests) {
    if (m_arguments.contains(QLatin1String(openPopoverArgument)) ||
        m_environment.contains(QLatin1String(testConfigurationVariable)))
        return;
    const QString key = QString::fromLatin1(didShowWelcomeKey);
    if (m_userDefaults->boolValue(key))
        return;
    if (!m_commandStore->commands().isEmpty()) {
        m_userDefaults->setValue(key, true);
        return;
    }
    // A launch that brought requests is about them; the welcome waits for a quiet launch.
    if (replayedRequests > 0)
        return;
    m_userDefaults->setValue(key, true);
    schedule(welcomeDelay, [this] { showWelcomeIfIdle(); });
}

void AppDelegate::showWelcomeIfIdle() {
    if (!m_statusItem)
        return;
    if (m_requests->lastExternalRequestAt()) {
        // A request came first and has the popover; the welcome is tried again at the next launch.
        m_userDefaults->remove(QString::fromLatin1(didShowWelcomeKey));
        return;
    }
    m_commandStore->setShowWelcomeNotice(true);
    if (!isPopoverShown())
        showPopover();
}

bool AppDelegate::applicationShouldHandleReopen() {
    const QDateTime reopenedAt = m_options.clock();
    schedule(reopenDelay, [this, reopenedAt] { handleDeferredReopen(reopenedAt); });
    return false;
}

void AppDelegate::handleDeferredReopen(const QDateTime &reopenedAt) {
    // Opening a link starts the application again too; that launch is the link's, already handled.
    if (const auto stamp = m_requests->lastExternalRequestAt();
        stamp && reopenedAt.msecsTo(*stamp) >= -reopenQuietPeriod.count())
        return;
    if (!m_windowRouter->focusVisibleWindow())
        ensurePopoverShown();
}

void AppDelegate::handleExternalRequest(const ExternalRunRequest &request) {
    m_requests->handleExternalRequest(request);
}

void AppDelegate::handleExternalRequest(const ExternalRunRequest &request, RunStartReport onStart) {
    m_requests->handleExternalRequest(request, onStart);
}

void AppDelegate::handleLink(const QString &text) {
    m_requests->handleLink(text);
}

std::optional<QDateTime> AppDelegate::lastExternalRequestAt() const {
    return m_requests->lastExternalRequestAt();
}
