#include "core/l10n/L10n.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "core/store/RepeatedIDs.h"
#include "platform/Heap.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>

void CommandStore::loadCommands() {
    // Remembered before reading, so that a file that fails to load is not retried until it changes again.
    m_lastKnownStorageModificationDate = m_storageService->modificationDate();
    // Taken before reading too: a file replaced while it is read looks changed at the next save, where
    // its content then decides.
    m_storedFileStamp = m_storageService->stamp();

    std::expected<QList<CommandItem>, StorageError> loaded = QList<CommandItem>{};
    if (QFileInfo::exists(m_storageService->fileURL())) {
        loaded = StorageFormat::readFile(m_storageService->fileURL());
        Heap::releaseFreedMemoryLater();
    }

    if (!loaded) {
        m_storageFileUnreadable = true;
        setStorageErrorMessage(L10n::format("error.storage_load", loaded.error().description));
        return;
    }
    // Kept as the file holds it, so that the check before a save compares like with like.
    m_storedCommands = *loaded;
    RepeatedIDs::giveEachItsOwn(*loaded);
    setCommands(*loaded);
    m_storageFileUnreadable = false;
    setStorageErrorMessage(std::nullopt);
}

void CommandStore::saveCommands() {
    m_lastSaveFailed = true;
    std::optional<QString> note;
    // A file mended by hand since it failed to load is another program's version like any other.
    const bool mended = m_storageFileUnreadable && storageFileReadsNow();
    if (m_storageFileUnreadable && !mended) {
        // The unreadable content may be the user's only copy of the tree: it is kept before it is replaced.
        const auto backup = m_storageService->backupUnreadableFile(m_clock());
        if (!backup) {
            setStorageErrorMessage(L10n::format("error.storage_save", backup.error().description));
            return;
        }
        if (*backup)
            note = L10n::format("error.storage_backup", **backup);
        m_storedFileStamp = m_storageService->stamp();
    } else if (const auto kept = keepOutsideVersion(mended); !kept) {
        setStorageErrorMessage(saveFailureMessage(kept.error()));
        return;
    }
    m_storageFileUnreadable = false;

    // Looked at again right before the new file takes the old one's place: another program may have
    // written meanwhile, while the tree was encoded and synced.
    const auto written = StorageService::write(m_commands, m_storageService->fileURL(),
                                               [this] { return lookBeforeReplace(); });
    Heap::releaseFreedMemoryLater();
    if (!written) {
        setStorageErrorMessage(saveFailureMessage(written.error()));
        return;
    }
    m_lastSaveFailed = false;
    m_lastKnownStorageModificationDate = written->modificationDate();
    m_storedFileStamp = *written;
    m_storedCommands = m_commands;
    if (m_keptOutsideVersion)
        note =
            L10n::format("error.storage_outside_change", *std::exchange(m_keptOutsideVersion, std::nullopt));
    setStorageErrorMessage(note);
}

std::expected<void, StorageError> CommandStore::lookBeforeReplace() {
    if (m_beforeStorageReplace)
        m_beforeStorageReplace();
    if (const auto kept = keepOutsideVersion(false); !kept)
        return std::unexpected(kept.error());
    return {};
}

QString CommandStore::saveFailureMessage(const StorageError &error) const {
    // Another program's version kept before the failure is named now: the user hears of it either way.
    if (m_keptOutsideVersion)
        return L10n::format("error.storage_save_outside_kept", error.description, *m_keptOutsideVersion);
    return L10n::format("error.storage_save", error.description);
}

bool CommandStore::storageFileReadsNow() const {
    return StorageFormat::readFile(m_storageService->fileURL()).has_value();
}

std::expected<std::optional<QString>, StorageError> CommandStore::keepOutsideVersion(bool evenIfUnchanged) {
    // A save with no change from outside costs one look at the file's attributes. A file that vanished
    // leaves nothing to keep.
    const std::optional<FileStamp> stamp = m_storageService->stamp();
    if (!stamp || (stamp == m_storedFileStamp && !evenIfUnchanged))
        return std::optional<QString>{};
    const auto bytes = StorageFormat::readBytes(m_storageService->fileURL());
    if (!bytes)
        return std::unexpected(bytes.error());
    // Touched, or written again with the tree it held, or emptied: the other program's version holds
    // nothing that the save would lose.
    if (bytes->isEmpty())
        return std::optional<QString>{};
    const auto outside = StorageFormat::decode(*bytes);
    Heap::releaseFreedMemoryLater();
    if (outside && *outside == m_storedCommands)
        return std::optional<QString>{};
    const auto kept = m_storageService->keepOutsideVersion(*bytes, m_clock());
    if (!kept)
        return std::unexpected(kept.error());
    // The version in the file is safe now: a save that fails after this does not keep it twice.
    m_storedFileStamp = stamp;
    if (outside)
        m_storedCommands = *outside;
    m_keptOutsideVersion = *kept;
    return std::optional<QString>{*kept};
}

void CommandStore::rememberStoredFile(const QList<CommandItem> &tree) {
    m_storedFileStamp = m_storageService->stamp();
    m_storedCommands = tree;
}

bool CommandStore::hasCustomStoragePath() const {
    const std::optional<QString> path =
        m_userDefaults.string(QString::fromLatin1(StorageService::customStoragePathKey));
    return path && !path->trimmed().isEmpty();
}

std::expected<void, StorageError> CommandStore::setCustomStorageLocation(const QString &fileURL) {
    return moveStorage(fileURL, true);
}

std::expected<void, StorageError> CommandStore::resetStorageLocation() {
    return moveStorage(StorageService::defaultFileURL(), false);
}

std::expected<void, StorageError> CommandStore::moveStorage(const QString &fileURL, bool custom) {
    auto service = std::make_unique<StorageService>(fileURL);

    // The tree as the file holds it, for the look before the next save; the store's own has every id once.
    std::optional<QList<CommandItem>> stored;
    if (QFileInfo::exists(service->fileURL())) {
        const auto loaded = StorageFormat::readFile(service->fileURL());
        Heap::releaseFreedMemoryLater();
        if (!loaded)
            return std::unexpected(loaded.error());
        stored = *loaded;
        QList<CommandItem> tree = *loaded;
        RepeatedIDs::giveEachItsOwn(tree);
        setCommands(tree);
        goToTopLevel();
    } else {
        const auto written = StorageService::write(m_commands, service->fileURL());
        if (!written)
            return std::unexpected(written.error());
    }

    if (custom)
        m_userDefaults.setValue(QString::fromLatin1(StorageService::customStoragePathKey),
                                service->fileURL());
    else
        m_userDefaults.remove(QString::fromLatin1(StorageService::customStoragePathKey));

    m_storageService = std::move(service);
    setStorageFileURL(m_storageService->fileURL());
    m_storageFileUnreadable = false;
    m_lastKnownStorageModificationDate = m_storageService->modificationDate();
    rememberStoredFile(stored.value_or(m_commands));
    m_keptOutsideVersion.reset();
    setStorageErrorMessage(std::nullopt);
    return {};
}

void CommandStore::reloadIfStorageChanged() {
    if (m_storageService->modificationDate() == m_lastKnownStorageModificationDate)
        return;
    // A file that vanished or was emptied never wipes a tree in memory.
    if (!m_commands.isEmpty() && m_storageService->isEmptyOrMissing())
        return;
    loadCommands();
    if (!m_navigationPath.isEmpty() && !item(m_navigationPath)) {
        goToTopLevel();
    }
}
