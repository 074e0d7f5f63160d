#pragma once

#include "core/model/CommandItem.h"
#include "core/storage/StorageError.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// One candidate command found in a project folder.
struct ProjectEntry {
    QString name;
    QString command;

    bool operator==(const ProjectEntry &) const = default;
};

// Turning a project folder's scripts, targets and recipes into one folder command, without the store.
namespace CommandItems {

inline constexpr qsizetype maximumProjectCommands = 20;

// The folder command for `folder`: "package.json" scripts, then Makefile targets, then justfile recipes,
// equal commands merged, at most 20. Absent when nothing is found; fails only on an unreadable or invalid
// "package.json".
std::expected<std::optional<CommandItem>, StorageError> importedProjectFolder(const QString &folder,
                                                                              TargetTerminal targetTerminal);

// The scripts of "package.json", ordered by their trimmed names; keys that start with "//" are comments. A
// name that the shell would read as more than a word is quoted in the command: the file comes with whatever
// project the user cloned.
std::expected<QList<ProjectEntry>, StorageError> packageScripts(const QString &folder);
// "pnpm run", "yarn", "bun run" or "npm run", chosen by the lock file found first.
QString packageRunner(const QString &folder);
// The first names of the file make would run (GNUmakefile, makefile, Makefile), at most 20: no more are
// ever taken, and a large file is not read to its end.
QList<ProjectEntry> makefileTargets(const QString &folder);
// The first recipes that `just --list` shows (quiet "@name" ones too; not "_name" or "[private]" ones),
// at most 20. Each parameter a run must be given becomes a placeholder ("just deploy {{branch}}"), so that
// the value prompt asks for it; the entry's name stays "just deploy".
QList<ProjectEntry> justfileRecipes(const QString &folder);

} // namespace CommandItems
