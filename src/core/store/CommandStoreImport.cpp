/*
 * Adds commands to the top level of the tree from another storage file, the example tree or a
 * project folder. The three routes meet in appendTopLevel, which goes through editChildren so that
 * the tree is changed and then saved. Only the reading of a project folder leaves the main thread.
 */
#include "core/model/TerminalCatalogue.h"
#include "core/storage/StorageFormat.h"
#include "core/store/CommandStore.h"
#include "core/store/ProjectImport.h"

#include <QFileInfo>
#include <QThreadPool>

void CommandStore::appendTopLevel(const QList<CommandItem> &items) {
    editChildren({}, [&](QList<CommandItem> &topLevel) { topLevel.append(items); });
}

std::expected<int, StorageError> CommandStore::importCommands(const QString &fileURL) {
    if (!QFileInfo::exists(fileURL))
        return 0;
    const auto imported = StorageFormat::readFile(fileURL);
    if (!imported)
        return std::unexpected(imported.error());
    if (imported->isEmpty())
        return 0;

    // Fresh ids everywhere, so that importing the same file twice gives two independent copies.
    QList<CommandItem> copies;
    copies.reserve(imported->size());
    for (const CommandItem &item : *imported)
        copies.append(item.duplicated());
    appendTopLevel(copies);
    // Counts top-level commands only: a file with one folder of ten commands gives 1.
    return static_cast<int>(copies.size());
}

void CommandStore::loadExamples() {
    if (!m_commands.isEmpty())
        return;
    appendTopLevel(CommandItem::sampleCommands(TargetTerminals::preferredDefault()));
}

QFuture<CommandStore::ProjectImport> CommandStore::importProject(const QString &folderURL) {
    return QtFuture::makeReadyFuture()
        .then(QThreadPool::globalInstance(),
              [folderURL] {
                  return CommandItems::importedProjectFolder(folderURL, TargetTerminals::preferredDefault());
              })
        .then(this, [this](const ProjectImport &folder) {
            // A successful read can still hold no command, so both layers are checked before the
            // tree is touched.
            if (folder && *folder)
                appendTopLevel({**folder});
            return folder;
        });
}
