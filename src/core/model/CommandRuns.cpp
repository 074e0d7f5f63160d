/*
 * Works out which commands a run executes and whether to ask first; needsConfirmation judges the
 * list it is handed, so give it what commandsOf returned for the same item.
 */
#include "core/model/CommandRuns.h"

#include <algorithm>

QList<CommandItem> CommandRuns::commandsOf(const CommandItem &item, const QList<CommandItem> &ancestors,
                                           CommandRunKind kind) {
    switch (kind) {
    case CommandRunKind::single:
        return {item};
    case CommandRunKind::chain:
        // With ancestors A, B and item C this gives A, B, C.
        return ancestors + QList<CommandItem>{item};
    case CommandRunKind::all:
        return item.subcommands;
    }
    return {item};
}

bool CommandRuns::needsConfirmation(const CommandItem &item, const QList<CommandItem> &commands) {
    return item.requiresConfirmation || std::ranges::any_of(commands, [](const CommandItem &command) {
               return command.requiresConfirmation;
           });
}

bool CommandRuns::offersRunAll(const CommandItem &item) {
    return item.subcommands.size() > 1;
}
