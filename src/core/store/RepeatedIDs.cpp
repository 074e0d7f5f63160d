#include "core/store/RepeatedIDs.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace RepeatedIDs {

namespace {

// How many times each id of the file was met so far.
using Seen = QHash<QUuid, int>;

// A later holder's id must be no id of the file at all: one that only avoided the ids met so far could be
// the id of a command further on, which would then lose it, and a link to that command run this one.
QUuid freshID(const QUuid &id, int round, const QSet<QUuid> &taken) {
    for (;; ++round) {
        const QUuid candidate = QUuid::createUuidV5(id, QString::number(round));
        if (!taken.contains(candidate))
            return candidate;
    }
}

bool walk(QList<CommandItem> &items, Seen &seen, QSet<QUuid> &taken) {
    bool changed = false;
    for (CommandItem &item : items) {
        if (const auto found = seen.find(item.id); found != seen.end()) {
            item.id = freshID(item.id, ++*found, taken);
            taken.insert(item.id);
            changed = true;
        } else {
            seen.insert(item.id, 1);
        }
        changed |= walk(item.subcommands, seen, taken);
    }
    return changed;
}

// True when an id is held twice; `seen` ends with every id of the tree when none is.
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

void collect(const QList<CommandItem> &items, QSet<QUuid> &ids) {
    for (const CommandItem &item : items) {
        ids.insert(item.id);
        collect(item.subcommands, ids);
    }
}

} // namespace

bool giveEachItsOwn(QList<CommandItem> &tree) {
    // Looked for without writing first: walking a shared tree for writing would copy all of it, and a file
    // almost never repeats an id.
    QSet<QUuid> ids;
    if (!holdsRepeats(std::as_const(tree), ids))
        return false;
    collect(std::as_const(tree), ids);
    Seen seen;
    return walk(tree, seen, ids);
}

} // namespace RepeatedIDs
