#pragma once

#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "platform/InMemoryUserDefaults.h"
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

// `item`, asking before it runs.
inline CommandItem guarded(CommandItem item) {
    item.requiresConfirmation = true;
    return item;
}

// `count` commands named by `pattern` with their number from 1 on: "Command 1", "Command 2" and so on.
inline QList<CommandItem> numbered(int count, const QString &pattern = QStringLiteral("Command %1")) {
    QList<CommandItem> items;
    for (int i = 1; i <= count; ++i)
        items.append(item(pattern.arg(i)));
    return items;
}

// The names of `items`, in order, to compare a level of the tree at a glance.
inline QStringList names(const QList<CommandItem> &items) {
    QStringList result;
    for (const CommandItem &entry : items)
        result.append(entry.name);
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

// A store on "commands.json" in a private folder with settings of its own, made afresh for each test
// function. Members go in reverse order, so the store is gone before the settings and the folder it uses.
struct StoreOnFile {
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    std::unique_ptr<CommandStore> store;

    QString file() const { return dir.filePath(QStringLiteral("commands.json")); }

    // Writes `tree` to the file, then opens the store on it, with the test's runner and job registry when
    // it gives them; false (and no store) when the write failed.
    bool open(const QList<CommandItem> &tree, std::shared_ptr<TerminalRunner> runner = nullptr,
              BackgroundJobRegistry *registry = nullptr) {
        if (!writeTree(file(), tree))
            return false;
        auto storage = std::make_unique<StorageService>(file());
        store = registry ? std::make_unique<CommandStore>(std::move(storage), std::move(runner), defaults,
                                                          *registry)
                         : std::make_unique<CommandStore>(std::move(storage), std::move(runner), defaults);
        return true;
    }
};

// Sets a file's modification time, so that a change from outside is seen even within one clock tick.
inline bool touch(const QString &fileURL, const QDateTime &when) {
    QFile file(fileURL);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace StoreFixture
