/*
 * Maps each run kind to a fixed text and back; the reverse lookup compares against the texts of
 * the forward one, so the spellings live in one place.
 */
#include "app/CommandRunKind.h"

const QList<CommandRunKind> &CommandRunKinds::allCases() {
    static const QList<CommandRunKind> cases{CommandRunKind::single, CommandRunKind::chain,
                                             CommandRunKind::all};
    return cases;
}

QString rawValue(CommandRunKind kind) {
    switch (kind) {
    case CommandRunKind::single:
        return QStringLiteral("single");
    case CommandRunKind::chain:
        return QStringLiteral("chain");
    case CommandRunKind::all:
        return QStringLiteral("all");
    }
    return {};
}

// The match is exact and case-sensitive: "chain" gives chain, "Chain" or an empty text gives
// nullopt.
std::optional<CommandRunKind> commandRunKindFromRaw(const QString &raw) {
    for (const CommandRunKind kind : CommandRunKinds::allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}
