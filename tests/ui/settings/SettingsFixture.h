#pragma once

#include "app/FileChooser.h"
#include "app/FolderChooser.h"
#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/runner/RunnerPermissions.h"
#include "core/store/StoreFixture.h"
#include "platform/FileUserDefaults.h"
#include "platform/HotKeyBackend.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "support/FakeWorkspace.h"
#include "ui/settings/SettingsController.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The settings window's surroundings for one test: a store on a private file, settings in an INI file of
// their own, a hot-key backend and pickers whose answers the test sets, and a desktop with no terminals.
namespace SettingsFixture {

// What the pickers and the desktop were asked, and what they answer. Outside the fakes, which the
// controller owns.
struct Desk {
    // Each answer is used once; an empty queue answers as a cancelled dialog.
    QList<std::optional<QString>> saveAnswers;
    QList<std::optional<QString>> openAnswers;
    QList<std::optional<QString>> folderAnswers;
    QStringList proposedNames;
    // Where each file dialog opened, and for each save dialog what an existing file would mean.
    QStringList dialogFolders;
    QList<FileChooser::ExistingFile> existingFiles;
    QStringList revealed;
    QStringList openedFolders;
    int automationPanes = 0;
    int accessibilityPanes = 0;
    bool hotKeyTaken = false;
    // Whether the desktop has a file manager to show a file or folder.
    bool fileManager = true;
    bool trusted = true;
};

inline std::optional<QString> take(QList<std::optional<QString>> &answers) {
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}

class FakeFileChooser final : public FileChooser {
public:
    explicit FakeFileChooser(Desk &desk) : m_desk(desk) {}
    std::optional<QString> chooseFileToSave(const QString &folder, const QString &proposedName,
                                            ExistingFile existing) override {
        m_desk.dialogFolders.append(folder);
        m_desk.proposedNames.append(proposedName);
        m_desk.existingFiles.append(existing);
        return take(m_desk.saveAnswers);
    }
    std::optional<QString> chooseFileToOpen(const QString &folder) override {
        m_desk.dialogFolders.append(folder);
        return take(m_desk.openAnswers);
    }

private:
    Desk &m_desk;
};

class FakeFolderChooser final : public FolderChooser {
public:
    explicit FakeFolderChooser(Desk &desk) : m_desk(desk) {}
    std::optional<QString> chooseFolder() override { return take(m_desk.folderAnswers); }

private:
    Desk &m_desk;
};

// Holds every combination unless the test says another program has it.
class FakeHotKeyBackend final : public HotKeyBackend {
public:
    explicit FakeHotKeyBackend(Desk &desk) : m_desk(desk) {}
    std::expected<void, Error> installHandler(PressHandler) override { return {}; }
    void removeHandler() override {}
    std::expected<void, Error> registerHotKey(QKeyCombination) override {
        if (m_desk.hotKeyTaken)
            return std::unexpected(Error::taken);
        return {};
    }
    void unregisterHotKey() override {}

private:
    Desk &m_desk;
};

class FakePermissions final : public RunnerPermissions {
public:
    explicit FakePermissions(Desk &desk) : m_desk(desk) {}
    AutomationStatus automationPermission(TargetTerminal) const override {
        return AutomationStatus::permitted;
    }
    bool isAccessibilityTrusted() const override { return m_desk.trusted; }

private:
    Desk &m_desk;
};

// A folder that cannot take a new file. A folder without write permission stops everyone but the
// superuser; for the superuser (as in containers) a plain file stands where the folder should be.
inline QString unwritableFolder(const QTemporaryDir &dir) {
    const QString folder = dir.filePath(QStringLiteral("read-only"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return folder;
    probe.close();
    probe.remove();
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    TestSupport::writeFile(blocker, "a file, not a folder");
    return blocker;
}

// Members in reverse order of use, so that the controller goes first and the files last.
struct Environment {
    QTemporaryDir dir;
    Desk desk;
    std::unique_ptr<FileUserDefaults> defaults;
    std::unique_ptr<CommandStore> store;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<HotKeyManager> hotKeys;
    std::unique_ptr<LaunchAtLoginManager> launchAtLogin;
    FakeWorkspace workspace;
    FakePermissions permissions{desk};
    std::unique_ptr<SettingsController> controller;

    QString storageFile() const { return dir.filePath(QStringLiteral("store/commands.json")); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("zorvane.conf")); }
    QString autostartFolder() const { return dir.filePath(QStringLiteral("autostart")); }

    // The store opens on `tree`, the language is English unless the test chooses another.
    bool open(const QList<CommandItem> &tree = {StoreFixture::item(QStringLiteral("Build"))},
              const QStringList &preferredLanguages = {QStringLiteral("en")}) {
        if (!StoreFixture::writeTree(storageFile(), tree))
            return false;
        defaults = std::make_unique<FileUserDefaults>(settingsFile());
        localization =
            std::make_unique<LocalizationManager>(*defaults, L10n::defaultHostRoot(), preferredLanguages);
        store = StoreFixture::makeStore(storageFile(), *defaults);
        hotKeys = std::make_unique<HotKeyManager>(*defaults, true, std::make_unique<FakeHotKeyBackend>(desk));
        launchAtLogin = std::make_unique<LaunchAtLoginManager>(
            true, std::make_unique<XdgAutostartEntry>(autostartFolder(), QStringLiteral("/usr/bin/zorvane")));
        controller = std::make_unique<SettingsController>(services());
        return true;
    }

    SettingsController::Services services() {
        SettingsController::Services services;
        services.store = store.get();
        services.localization = localization.get();
        services.hotKeyManager = hotKeys.get();
        services.launchAtLogin = launchAtLogin.get();
        services.versionText = QStringLiteral("1.4.2 (57)");
        services.permissions = &permissions;
        services.workspace = &workspace;
        services.fileChooser = std::make_unique<FakeFileChooser>(desk);
        services.folderChooser = std::make_unique<FakeFolderChooser>(desk);
        services.revealFile = [this](const QString &path, const std::function<void(bool)> &done) {
            desk.revealed.append(path);
            done(desk.fileManager);
        };
        services.openFolder = [this](const QString &path, const std::function<void(bool)> &done) {
            desk.openedFolders.append(path);
            done(desk.fileManager);
        };
        services.openAutomationSettings = [this] { ++desk.automationPanes; };
        services.openAccessibilitySettings = [this] { ++desk.accessibilityPanes; };
        return services;
    }

    // What a fresh start would read from the settings file.
    QVariant storedSetting(const QString &key) const { return FileUserDefaults(settingsFile()).value(key); }
};

} // namespace SettingsFixture
