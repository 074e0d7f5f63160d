#pragma once

#include "app/FileChooser.h"
#include "app/FolderChooser.h"
#include "app/GlobalHotKeyPreset.h"
#include "core/l10n/AppLanguage.h"
#include "core/model/ModelEnums.h"
#include "core/store/BackgroundRunRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CommandStore;
class HotKeyManager;
class LaunchAtLoginManager;
class LocalizationManager;
class RunnerPermissions;
class UpdaterController;
class WorkspaceLookup;

// Everything the settings window shows and does, without widgets. No setting is copied: each value is read
// from the object that owns it and each change goes to that object at once. The only state of its own is
// the transfer line, the outcome of the last storage action. Main thread only.
class SettingsController : public QObject {
    Q_OBJECT

public:
    // What the window works with. The four objects must outlive the controller; the rest is owned by it or
    // falls back to the system's own when left empty.
    struct Services {
        CommandStore *store = nullptr;
        LocalizationManager *localization = nullptr;
        HotKeyManager *hotKeyManager = nullptr;
        LaunchAtLoginManager *launchAtLogin = nullptr;
        // Absent: the update check is unavailable.
        UpdaterController *updater = nullptr;
        QString versionText;
        const RunnerPermissions *permissions = nullptr;
        const WorkspaceLookup *workspace = nullptr;
        std::unique_ptr<FileChooser> fileChooser;
        std::unique_ptr<FolderChooser> folderChooser;
        // Each false when no file manager could be opened.
        std::function<void(const QString &path, std::function<void(bool shown)> done)> revealFile;
        std::function<void(const QString &path, std::function<void(bool shown)> done)> openFolder;
        std::function<void()> openAutomationSettings;
        std::function<void()> openAccessibilitySettings;
    };

    struct TerminalRow {
        TargetTerminal terminal;
        QString name;
        bool installed;
    };

    // Proposed names of the storage panels.
    static constexpr auto storageFileName = "commands.json";
    static constexpr auto exportFileName = "zorvane-commands.json";

    explicit SettingsController(Services services, QObject *parent = nullptr);
    ~SettingsController() override;

    CommandStore &store() const { return *m_services.store; }
    LocalizationManager &localization() const { return *m_services.localization; }
    // A text of the active language.
    QString string(const char *key) const;

    // --- General ---
    bool launchAtLoginIsOn() const;
    void setLaunchAtLogin(bool enabled);
    std::optional<QString> launchAtLoginError() const;
    GlobalHotKeyPreset hotKeyPreset() const;
    void setHotKeyPreset(GlobalHotKeyPreset preset);
    bool hotKeyUnavailable() const;

    // --- Language ---
    AppLanguage selectedLanguage() const;
    void setSelectedLanguage(AppLanguage language);
    // The own name of the language that the system choice resolves to.
    QString detectedSystemLanguageName() const;
    UIScale uiScale() const;
    void setUiScale(UIScale scale);

    // --- Execution ---
    EmptyDirectoryBehavior emptyDirectoryBehavior() const;
    void setEmptyDirectoryBehavior(EmptyDirectoryBehavior behavior);
    bool loadShellProfile() const;
    void setLoadShellProfile(bool enabled);
    bool allowDirectLinkRuns() const;
    void setAllowDirectLinkRuns(bool enabled);
    // The detected terminals in picker order, each tested now; the desktop's own terminal is always present
    // and not listed.
    QList<TerminalRow> terminalRows() const;

    // --- Permissions ---
    bool accessibilityTrusted() const;
    void openAutomationSettings();
    void requestAccessibility();

    // --- Updates ---
    const QString &versionText() const { return m_services.versionText; }
    bool canCheckForUpdates() const { return m_services.updater != nullptr; }
    void checkForUpdates();

    // --- Storage and transfer ---
    QString storageFilePath() const;
    bool hasCustomStoragePath() const;
    void revealStorageFile();
    void changeStorageLocation();
    void resetStorageLocation();
    void exportCommands();
    void importCommands();
    void importProject();
    // At most one of the two is present: the outcome of the last storage action; the reveal only reports
    // that no file manager could be opened.
    const std::optional<QString> &transferStatusMessage() const { return m_transferStatusMessage; }
    const std::optional<QString> &transferErrorMessage() const { return m_transferErrorMessage; }

    // --- Background history ---
    const QList<BackgroundRunRecord> &recentBackgroundRuns() const;
    // "0" for success, else "exit" and the code.
    static QString exitText(std::int32_t exitCode);

Q_SIGNALS:
    // The language in force or the choice changed: every text is to be looked up again.
    void languageChanged();
    void generalChanged();
    void settingsChanged();
    void storageChanged();
    void transferChanged();
    void historyChanged();

private:
    void connectOwners();
    void beginTransfer();
    void reportSuccess(const QString &message);
    void reportError(const QString &message);
    // After a change of the tree that reports success of its own: false, with the save's error shown, when
    // the change reached only the memory.
    bool checkSaved();
    static QString fileName(const QString &path);

    Services m_services;
    std::optional<QString> m_transferStatusMessage;
    std::optional<QString> m_transferErrorMessage;
};
