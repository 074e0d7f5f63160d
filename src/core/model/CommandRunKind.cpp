/*
 * Turns run kinds into text and back and lists them, all from one table, so a row added there
 * reaches the list and both conversions, and the row order is the order of the list.
 */
#include "core/model/CommandRunKind.h"

#include "core/model/RawValueTable.h"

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
