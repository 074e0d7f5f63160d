#pragma once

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
