/*
 * Passes each read and change of a setting to the object that owns it, and merges the change
 * signals of those objects into a few that name the group to read again. The constructor fills in
 * optional services before it connects anything, so the methods call them without a test; only the
 * updater may stay null. Setters return no result: a listener learns the outcome from the owner's
 * signal, relayed by connectOwners(), and then reads the value again.
 */
#include "ui/settings/SettingsController.h"

#include "app/DialogFileChooser.h"
#include "app/DialogFolderChooser.h"
#include "app/FileManager.h"
#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "app/UpdaterController.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/model/ServiceDefault.h"
#include "core/model/TerminalCatalogue.h"
#include "core/runner/RunnerPermissions.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"
#include "platform/WorkspaceLookup.h"

SettingsController::SettingsController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {
    // These four have no fallback, and connectOwners() and the accessors use them without a test.
    // The check runs only in builds with assertions enabled.
    Q_ASSERT(m_services.store && m_services.localization && m_services.hotKeyManager &&
             m_services.launchAtLogin);
    // Works on m_services, since the parameter was moved from above. A service the caller supplied
    // is kept; these calls fill the ones left empty.
    fillDefault(m_services.permissions, &RunnerPermissions::system());
    fillDefault(m_services.workspace, &WorkspaceLookup::system());
    fillDefault(m_services.fileChooser, std::make_unique<DialogFileChooser>());
    fillDefault(m_services.folderChooser, std::make_unique<DialogFolderChooser>());
    fillDefault(m_services.revealFile, &FileManager::revealFile);
    fillDefault(m_services.openFolder, &FileManager::openFolder);
    fillDefault(m_services.openAutomationSettings, &TerminalRunner::openAutomationSettings);
    fillDefault(m_services.openAccessibilitySettings, &TerminalRunner::openAccessibilitySettings);
    connectOwners();
}

SettingsController::~SettingsController() = default;

void SettingsController::connectOwners() {
    LocalizationManager *localization = m_services.localization;
    // This connection and the next raise the same signal, so one choice can raise languageChanged
    // twice. Receivers must bear a repeat, which only makes them look the texts up again.
    connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, this,
            &SettingsController::languageChanged);
    // Choosing the system language may leave the language in force as it was, yet the caption that names
    // the detected language appears.
    connect(localization, &LocalizationManager::selectedLanguageChanged, this,
            &SettingsController::languageChanged);

    // The shortcut and the login item share generalChanged, so a receiver cannot tell which value
    // moved and has to read the whole group again.
    HotKeyManager *hotKeys = m_services.hotKeyManager;
    connect(hotKeys, &HotKeyManager::selectedPresetChanged, this, &SettingsController::generalChanged);
    connect(hotKeys, &HotKeyManager::registrationFailedChanged, this, &SettingsController::generalChanged);
    LaunchAtLoginManager *login = m_services.launchAtLogin;
    connect(login, &LaunchAtLoginManager::isEnabledChanged, this, &SettingsController::generalChanged);
    connect(login, &LaunchAtLoginManager::errorMessageChanged, this, &SettingsController::generalChanged);

    CommandStore *store = m_services.store;
    // The braced list needs one common type, so only signals with the same signature can join this
    // loop; one with other parameters needs a connect of its own.
    for (auto changed : {&CommandStore::emptyDirectoryBehaviorChanged, &CommandStore::loadShellProfileChanged,
                         &CommandStore::allowDirectLinkRunsChanged, &CommandStore::uiScaleChanged})
        connect(store, changed, this, &SettingsController::settingsChanged);
    connect(store, &CommandStore::storageFileURLChanged, this, &SettingsController::storageChanged);
    connect(store, &CommandStore::recentBackgroundRunsChanged, this, &SettingsController::historyChanged);
}

QString SettingsController::string(const char *key) const {
    return m_services.localization->string(QString::fromLatin1(key));
}

bool SettingsController::launchAtLoginIsOn() const {
    return m_services.launchAtLogin->isEnabled();
}

// When the state does change, isEnabledChanged may already have raised generalChanged, so
// receivers can get it twice for one click.
void SettingsController::setLaunchAtLogin(bool enabled) {
    m_services.launchAtLogin->setEnabled(enabled);
    // The manager reads the real state back; when it is what it was, nothing else tells the switch to
    // return to it.
    Q_EMIT generalChanged();
}

std::optional<QString> SettingsController::launchAtLoginError() const {
    return m_services.launchAtLogin->errorMessage();
}

GlobalHotKeyPreset SettingsController::hotKeyPreset() const {
    return m_services.hotKeyManager->selectedPreset();
}

// Returns nothing about success: whether the shortcut could be registered is read from
// hotKeyUnavailable().
void SettingsController::setHotKeyPreset(GlobalHotKeyPreset preset) {
    m_services.hotKeyManager->setSelectedPreset(preset);
}

bool SettingsController::hotKeyUnavailable() const {
    return m_services.hotKeyManager->registrationFailed();
}

AppLanguage SettingsController::selectedLanguage() const {
    return m_services.localization->selectedLanguage();
}

void SettingsController::setSelectedLanguage(AppLanguage language) {
    m_services.localization->setSelectedLanguage(language);
}

// Does not depend on selectedLanguage(), so it also gives an answer while another language is
// chosen. The preferred languages are reduced to one supported code, and a code without a matching
// AppLanguage is shown as it is instead of a name.
QString SettingsController::detectedSystemLanguageName() const {
    const QString code = L10n::preferredSupportedLanguage(m_services.localization->preferredLanguages());
    const std::optional<AppLanguage> language = appLanguageFromRaw(code);
    return language ? nativeName(*language) : code;
}

UIScale SettingsController::uiScale() const {
    return m_services.store->uiScale();
}

void SettingsController::setUiScale(UIScale scale) {
    m_services.store->setUiScale(scale);
}

EmptyDirectoryBehavior SettingsController::emptyDirectoryBehavior() const {
    return m_services.store->emptyDirectoryBehavior();
}

void SettingsController::setEmptyDirectoryBehavior(EmptyDirectoryBehavior behavior) {
    m_services.store->setEmptyDirectoryBehavior(behavior);
}

bool SettingsController::loadShellProfile() const {
    return m_services.store->loadShellProfile();
}

void SettingsController::setLoadShellProfile(bool enabled) {
    m_services.store->setLoadShellProfile(enabled);
}

bool SettingsController::allowDirectLinkRuns() const {
    return m_services.store->allowDirectLinkRuns();
}

void SettingsController::setAllowDirectLinkRuns(bool enabled) {
    m_services.store->setAllowDirectLinkRuns(enabled);
}

QList<SettingsController::TerminalRow> SettingsController::terminalRows() const {
    QList<TerminalRow> rows;
    for (const TargetTerminal terminal : TargetTerminals::allCases()) {
        // Background runs are dropped along with the desktop's own terminal, so neither gets an
        // installed flag. The remaining rows keep the order of allCases().
        if (terminal == TargetTerminal::terminalApp || terminal == TargetTerminal::background)
            continue;
        rows.append({terminal, displayName(terminal), isInstalled(terminal, *m_services.workspace)});
    }
    return rows;
}

// None of the signals of this class reports a change of this state, so a caller that displays it
// has to ask again at a suitable moment.
bool SettingsController::accessibilityTrusted() const {
    return m_services.permissions->isAccessibilityTrusted();
}

void SettingsController::openAutomationSettings() {
    m_services.openAutomationSettings();
}

void SettingsController::requestAccessibility() {
    // The desktop asks nothing here (there is no prompt to raise), so the request only opens the pane.
    m_services.openAccessibilitySettings();
}

void SettingsController::checkForUpdates() {
    // Without an updater the call does nothing; canCheckForUpdates() tells the window so
    // beforehand.
    if (m_services.updater)
        m_services.updater->checkForUpdates();
}

// The result is a reference and not a copy, so it should not be held across a change of the
// history; read it again on historyChanged.
const QList<BackgroundRunRecord> &SettingsController::recentBackgroundRuns() const {
    return m_services.store->recentBackgroundRuns();
}

QString SettingsController::exitText(std::int32_t exitCode) {
    // The text is the same in every language: 0 gives "0", 127 gives "exit 127" and -1 gives "exit
    // -1".
    return exitCode == 0 ? QStringLiteral("0") : QStringLiteral("exit %1").arg(exitCode);
}
