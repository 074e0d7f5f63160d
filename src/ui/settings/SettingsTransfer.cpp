// The storage actions of the settings window and the one transfer line they report to.
#include "ui/settings/SettingsController.h"

#include "app/FileChooser.h"
#include "app/FolderChooser.h"
#include "core/l10n/L10n.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// Two paths name the same file also through a link or a relative part.
bool isSameFile(const QString &a, const QString &b) {
    // The canonical path resolves links and relative parts but is empty for a file that does not
    // exist, as with a new export. The absolute path is then tidied as text only, so
    // "/a/../b/x.json" becomes "/b/x.json".
    const auto normal = [](const QString &path) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    };
    return normal(a) == normal(b);
}

} // namespace

QString SettingsController::fileName(const QString &path) {
    return QFileInfo(path).fileName();
}

QString SettingsController::storageFilePath() const {
    return m_services.store->storageFileURL();
}

bool SettingsController::hasCustomStoragePath() const {
    return m_services.store->hasCustomStoragePath();
}

// Each action calls this before it reports. reportSuccess() and reportError() set only their own
// message, so clearing both here is what keeps the two from being present together. The signal is
// sent only if there was something to clear.
void SettingsController::beginTransfer() {
    const bool hadMessage = m_transferStatusMessage || m_transferErrorMessage;
    m_transferStatusMessage.reset();
    m_transferErrorMessage.reset();
    if (hadMessage)
        Q_EMIT transferChanged();
}

void SettingsController::reportSuccess(const QString &message) {
    m_transferStatusMessage = message;
    Q_EMIT transferChanged();
}

void SettingsController::reportError(const QString &message) {
    m_transferErrorMessage = message;
    Q_EMIT transferChanged();
}

// Reports the error itself, so on false the caller must return without calling reportSuccess(), or
// both messages would be set.
bool SettingsController::checkSaved() {
    if (!m_services.store->lastSaveFailed())
        return true;
    reportError(m_services.store->storageErrorMessage().value_or(QString()));
    return false;
}

void SettingsController::revealStorageFile() {
    const QString path = storageFilePath();
    // The answer may come after the window has gone.
    auto done = [controller = QPointer<SettingsController>(this)](bool shown) {
        if (shown || !controller)
            return;
        // The old message is cleared only on failure, so a reveal that works leaves the outcome of
        // the last storage action on show.
        controller->beginTransfer();
        controller->reportError(L10n::string("settings.storage.reveal_failed"));
    };
    // Before the file exists there is nothing to point at, so its folder is opened instead: for
    // "/home/me/data/commands.json" that is "/home/me/data".
    if (QFileInfo::exists(path))
        m_services.revealFile(path, done);
    else
        m_services.openFolder(QFileInfo(path).absolutePath(), done);
}

void SettingsController::changeStorageLocation() {
    // Clearing comes before the dialog, so an old outcome is not shown behind it. It stays cleared
    // if the user cancels.
    beginTransfer();
    // Where the file is now; an existing file chosen there becomes the tree, so nothing asks to replace it.
    const std::optional<QString> chosen = m_services.fileChooser->chooseFileToSave(
        QFileInfo(storageFilePath()).absolutePath(), QString::fromLatin1(storageFileName),
        FileChooser::ExistingFile::use);
    // No choice means the dialog was cancelled, which is neither a success nor an error and is not
    // reported.
    if (!chosen)
        return;
    if (const auto moved = m_services.store->setCustomStorageLocation(*chosen); !moved)
        reportError(L10n::format("settings.storage.location_failed", fileName(*chosen),
                                 L10n::excerpt(moved.error().description)));
    else
        reportSuccess(L10n::format("settings.storage.location_updated", fileName(*chosen)));
    // The reset button follows the setting, which may change while the path stays the same.
    Q_EMIT storageChanged();
}

void SettingsController::resetStorageLocation() {
    beginTransfer();
    // Both messages read storageFilePath() after the attempt, so they name the file in use by then
    // and not the one that was left.
    if (const auto moved = m_services.store->resetStorageLocation(); !moved)
        reportError(L10n::format("settings.storage.location_failed", fileName(storageFilePath()),
                                 L10n::excerpt(moved.error().description)));
    else
        reportSuccess(L10n::format("settings.storage.location_updated", fileName(storageFilePath())));
    // Sent after a failure too, so that the page reads the path and the custom setting again
    // whatever the outcome.
    Q_EMIT storageChanged();
}

void SettingsController::exportCommands() {
    beginTransfer();
    const std::optional<QString> chosen = m_services.fileChooser->chooseFileToSave(
        QDir::homePath(), QString::fromLatin1(exportFileName), FileChooser::ExistingFile::replace);
    if (!chosen)
        return;
    CommandStore &store = *m_services.store;
    // The storage file is recognised through a link as well. Otherwise the other branch would
    // write over it directly, past the store and its handling of a file that failed to load.
    if (isSameFile(*chosen, store.storageFileURL())) {
        // Written like any save of the tree: a file that failed to load is set aside first, not overwritten.
        store.saveCommands();
        if (!checkSaved())
            return;
    } else if (const auto written = StorageService::write(store.commands(), *chosen); !written) {
        reportError(L10n::format("settings.storage.export_failed", fileName(*chosen),
                                 L10n::excerpt(written.error().description)));
        return;
    }
    // Both branches arrive here only after their write has succeeded.
    reportSuccess(L10n::format("settings.storage.export_success", fileName(*chosen)));
}

void SettingsController::importCommands() {
    beginTransfer();
    const std::optional<QString> chosen = m_services.fileChooser->chooseFileToOpen(QDir::homePath());
    if (!chosen)
        return;
    const auto imported = m_services.store->importCommands(*chosen);
    if (!imported) {
        reportError(L10n::format("settings.storage.import_failed", fileName(*chosen),
                                 L10n::excerpt(imported.error().description)));
        return;
    }
    // Only an import that added something has a save to check. With a count of 0, lastSaveFailed()
    // could still speak of an earlier save and turn a harmless import into an error, so 0 is
    // reported as a success with that number.
    if (*imported > 0 && !checkSaved())
        return;
    reportSuccess(L10n::format("settings.storage.import_success", *imported));
}

void SettingsController::importProject() {
    beginTransfer();
    const std::optional<QString> chosen = m_services.folderChooser->chooseFolder();
    if (!chosen)
        return;
    // The result arrives later. Passing `this` as the context runs the handler in the controller's
    // thread and drops it if the controller has been destroyed. The folder name is captured by
    // value because `chosen` is gone by then.
    m_services.store->importProject(*chosen).then(
        this, [this, folderName = fileName(*chosen)](const CommandStore::ProjectImport &imported) {
            if (!imported) {
                reportError(L10n::format("settings.storage.import_project_failed", folderName,
                                         L10n::excerpt(imported.error().description)));
                return;
            }
            // The result has two layers: the outer one holds an error or an answer, and the answer
            // may be empty when the folder offered nothing to import. Only past both tests may it
            // be dereferenced twice, as below.
            if (!*imported) {
                reportError(string("settings.storage.import_project_empty"));
                return;
            }
            if (!checkSaved())
                return;
            const CommandItem &folder = **imported;
            // The number counts the direct entries of the new folder; entries nested deeper are
            // not added to it.
            reportSuccess(L10n::format("settings.storage.import_project_success", folder.name,
                                       QString::number(folder.subcommands.size())));
        });
}
