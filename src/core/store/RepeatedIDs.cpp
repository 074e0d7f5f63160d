#include "core/store/RepeatedIDs.h"

#include <QHash>
#include <QSet>

#include <utility>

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

bool holdsRepeats(const QList<CommandItem> &items, QSet<QUuid> &seen) {
    for (const CommandItem &item : items) {
        if (seen.contains(item.id))
            return true;
        seen.insert(item.id);
        if (holdsRepeats(item.subcommands, seen))
            return true;
    }
    return false;
}

} // namespace

bool giveEachItsOwn(QList<CommandItem> &tree) {
    // Looked for without writing first: walking a shared tree for writing would copy all of it, and a file
    // almost never repeats an id.
    QSet<QUuid> ids;
    if (!holdsRepeats(std::as_const(tree), ids))
        return false;
    Seen seen;
    return walk(tree, seen);
}

} // namespace RepeatedIDs
