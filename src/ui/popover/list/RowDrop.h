#pragma once

#include "core/model/CommandItem.h"

#include <QStringList>
#include <QUuid>

#include <optional>

// Reordering by dragging one row onto another. The payload is the dragged command's id as text; only a row
// of the same level can take its place, and nothing moves while the list is filtered by a search.
namespace RowDrop {

QString payload(const CommandItem &item);

struct Decision {
    enum class Kind {
        // The drop is not taken: a search is active, or the text is not a command id.
        refuse,
        // Taken, and nothing changes: a row dropped onto itself.
        acceptUnchanged,
        // Taken: `dragged` takes the target row's place (a command of another level leaves the tree as it
        // is).
        move,
    };
    Kind kind = Kind::refuse;
    QUuid dragged;

    friend bool operator==(const Decision &, const Decision &) = default;
};

// Only the first dropped text counts.
Decision decide(const QStringList &droppedTexts, const QUuid &targetID, bool searchEmpty);

// The row that shows the drop outline after a drag enters or leaves `rowID`.
std::optional<QUuid> dropTargetAfter(bool isTargeted, const QUuid &rowID, const std::optional<QUuid> &current,
                                     bool searchEmpty);

} // namespace RowDrop
