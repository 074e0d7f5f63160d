#include "core/model/CommandRunKind.h"

#include "core/model/RawValueTable.h"

#include <algorithm>

namespace {

constexpr RawValues::Table<CommandRunKind, 3> commandRunKindTable{{
    {CommandRunKind::single, "single"},
    {CommandRunKind::chain, "chain"},
    {CommandRunKind::all, "all"},
}};

} // namespace

const QList<CommandRunKind> &CommandRunKinds::allCases() {
    static const QList<CommandRunKind> cases = RawValues::cases(commandRunKindTable);
    return cases;
}

QString rawValue(CommandRunKind kind) {
    return RawValues::raw(commandRunKindTable, kind);
}

std::optional<CommandRunKind> commandRunKindFromRaw(const QString &raw) {
    return RawValues::fromRaw(commandRunKindTable, raw);
}

QList<CommandItem> CommandRuns::commandsOf(const CommandItem &item, const QList<CommandItem> &ancestors,
                                           CommandRunKind kind) {
    switch (kind) {
    case CommandRunKind::single:
        return {item};
    case CommandRunKind::chain:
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
