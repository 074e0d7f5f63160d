#pragma once

#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"

#include <QList>

// What a run of a command executes and whether it asks first, whoever starts it: a row, a key, a link or
// the bus.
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
