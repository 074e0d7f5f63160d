#pragma once

#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Small helpers shared by the store tests: a store on a file in a private folder, and quick trees.
namespace StoreFixture {

inline CommandItem item(const QString &name, const QString &command = {},
                        const QList<CommandItem> &children = {}) {
    CommandItem result;
    result.name = name;
    result.command = command.isEmpty() ? QStringLiteral("echo ") + name : command;
    result.subcommands = children;
    return result;
}

inline std::unique_ptr<CommandStore> makeStore(const QString &fileURL, UserDefaults &defaults) {
    return std::make_unique<CommandStore>(std::make_unique<StorageService>(fileURL), nullptr, defaults);
}

inline bool writeTree(const QString &fileURL, const QList<CommandItem> &items) {
    return TestSupport::writeFile(fileURL, StorageFormat::encode(items));
}

inline QList<CommandItem> readTree(const QString &fileURL) {
    return StorageFormat::readFile(fileURL).value_or(QList<CommandItem>{});
}

// Sets a file's modification time, so that a change from outside is seen even within one clock tick.
inline bool touch(const QString &fileURL, const QDateTime &when) {
    QFile file(fileURL);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace StoreFixture
