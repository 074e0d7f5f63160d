#pragma once

#include "core/model/CommandItem.h"
#include "core/storage/FileStamp.h"
#include "core/storage/StorageError.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class UserDefaults;

// Knows where the storage file is and does the file-system work on it. Reading and deciding when to back
// up or write belong to the store. Main thread only.
class StorageService {
public:
    static constexpr auto customStoragePathKey = "zorvane.settings.customStoragePath";

    // The service of a normal start: the earlier version's file is brought over first, then the custom
    // path from the settings is honoured.
    explicit StorageService(const UserDefaults &userDefaults);
    // Exactly this file, with no migration and no settings lookup.
    explicit StorageService(QString fileURL);

    // An absolute file path.
    const QString &fileURL() const { return m_fileURL; }

    // "<data folder>/Zorvane/commands.json"; creates nothing.
    static QString defaultFileURL();
    // "<data folder>/Tarvolen/commands.json", the file of the earlier version.
    static QString earlierVersionFileURL();
    // The stored custom path exactly as stored when it holds more than blanks, else the default file.
    static QString resolvedFileURL(const UserDefaults &userDefaults);
    // Copies the earlier version's file to the default place once, when the default file is missing.
    // Failures are ignored: a missing copy only means the user starts with an empty tree.
    static void migrateEarlierVersionFile();

    std::optional<QDateTime> modificationDate() const;
    bool isEmptyOrMissing() const;
    // What tells this content of the file from another; absent when there is no file.
    std::optional<FileStamp> stamp() const { return FileStamp::of(m_fileURL); }

    // Copies the file beside itself as "<name>.unreadable-yyyyMMdd-HHmmss.json", replacing a backup of the
    // same second. Absent when there is no file to keep.
    std::expected<std::optional<QString>, StorageError> backupUnreadableFile(const QDateTime &date) const;
    static QString backupFileURL(const QString &fileURL, const QDateTime &date);

    // Writes `bytes`, a version of the file that another program wrote, beside the file as
    // "<name>.outside-yyyyMMdd-HHmmss.json" and answers its path. Never replaces an earlier such copy: a
    // second one of the same second gets "-2" after the time, and so on.
    std::expected<QString, StorageError> keepOutsideVersion(const QByteArray &bytes,
                                                            const QDateTime &date) const;
    static QString outsideVersionFileURL(const QString &fileURL, const QDateTime &date, int copy = 1);

    // Runs when the new file is written and synced, right before it takes the old one's place; an error
    // stops the save and leaves the old file as it was.
    using BeforeReplace = std::function<std::expected<void, StorageError>()>;
    // Answers the stamp of the file as written.
    static std::expected<FileStamp, StorageError>
    write(const QList<CommandItem> &items, const QString &fileURL, const BeforeReplace &beforeReplace = {});

    // A save's file before it takes its place is "<name>.zorvane-save-" and six letters or digits.
    static constexpr auto temporaryMark = ".zorvane-save-";
    // Removes what saves that were cut short (the process killed, the machine off) left beside the file.
    static void removeStaleTemporaryFiles(const QString &fileURL);

private:
    QString m_fileURL;
};
