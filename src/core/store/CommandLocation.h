#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QStringList>
#include <QUuid>

// An item together with the ids of its ancestors from the top level down (its parent path).
struct LocatedCommand {
    CommandItem item;
    QList<QUuid> parentPath;

    bool operator==(const LocatedCommand &) const = default;
};

// One entry of the flattened tree: the item, the names from the top level down to and including its own,
// and its parent path.
struct FlattenedCommand {
    CommandItem item;
    QStringList namePath;
    QList<QUuid> parentPath;

    bool operator==(const FlattenedCommand &) const = default;
};
