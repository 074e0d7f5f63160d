#include "core/store/RepeatedIDs.h"

#include <QHash>

namespace RepeatedIDs {

namespace {

// How many times each id was met so far.
using Seen = QHash<QUuid, int>;

QUuid freshID(const QUuid &id, const Seen &seen) {
    for (int round = seen.value(id);; ++round) {
        const QUuid candidate = QUuid::createUuidV5(id, QString::number(round));
        if (!seen.contains(candidate))
            return candidate;
    }
}

bool walk(QList<CommandItem> &items, Seen &seen) {
    bool changed = false;
    for (CommandItem &item : items) {
        if (const auto found = seen.find(item.id); found != seen.end()) {
            ++*found;
            item.id = freshID(item.id, seen);
            changed = true;
        }
        seen.insert(item.id, 1);
        changed |= walk(item.subcommands, seen);
    }
    return changed;
}

} // namespace

bool giveEachItsOwn(QList<CommandItem> &tree) {
    Seen seen;
    return walk(tree, seen);
}

} // namespace RepeatedIDs
