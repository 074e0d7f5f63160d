#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QString>

#include <optional>

// How a selected command runs: alone, after its ancestors as one chained line, or as each of its direct
// sub-commands in turn.
enum class CommandRunKind { single, chain, all };

namespace CommandRunKinds {
const QList<CommandRunKind> &allCases();
}

QString rawValue(CommandRunKind kind);
// Exactly "single", "chain" or "all"; the match is case-sensitive.
std::optional<CommandRunKind> commandRunKindFromRaw(const QString &raw);

namespace CommandRuns {

// The commands whose texts a run of `item` executes: the command alone, its `ancestors` (outermost first)
// and then itself, or its direct sub-commands.
QList<CommandItem> commandsOf(const CommandItem &item, const QList<CommandItem> &ancestors,
                              CommandRunKind kind);
// Whether the run asks before it starts: when the selected command or any of the `commands` it runs wants
// confirmation. For "all" the folder's own flag counts although its text is not run.
bool needsConfirmation(const CommandItem &item, const QList<CommandItem> &commands);
// Whether running each of `item`'s direct sub-commands in turn is offered: from two sub-commands on.
bool offersRunAll(const CommandItem &item);

} // namespace CommandRuns
