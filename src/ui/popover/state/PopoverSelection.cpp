/*
 * Works out the next selection as a row's id rather than its position. Where the current place
 * matters it is looked up with `indexOf`, whose -1 covers both no selection and a hidden one.
 */
#include "ui/popover/state/PopoverSelection.h"

namespace PopoverSelection {

Selection firstVisible(const QList<CommandItem> &visible) {
    if (visible.isEmpty())
        return std::nullopt;
    return visible.first().id;
}

qsizetype indexOf(const Selection &id, const QList<CommandItem> &visible) {
    if (!id)
        return -1;
    for (qsizetype i = 0; i < visible.size(); ++i)
        if (visible.at(i).id == *id)
            return i;
    return -1;
}

Selection keepOrFirst(const Selection &selected, const QList<CommandItem> &visible) {
    return indexOf(selected, visible) >= 0 ? selected : firstVisible(visible);
}

Selection fillIfEmpty(const Selection &selected, const QList<CommandItem> &visible) {
    return selected ? selected : firstVisible(visible);
}

std::optional<CommandItem> currentRow(const Selection &selected, const QList<CommandItem> &visible) {
    if (visible.isEmpty())
        return std::nullopt;
    const qsizetype index = indexOf(selected, visible);
    return visible.at(index >= 0 ? index : 0);
}

Selection movedUp(const Selection &selected, const QList<CommandItem> &visible) {
    const qsizetype count = visible.size();
    if (count == 0)
        return std::nullopt;
    const qsizetype index = indexOf(selected, visible);
    // Adding `count` keeps the left side of `%` from going negative: from index 0 of 5 rows, (0 -
    // 1 + 5) % 5 = 4, the last row, where -1 % 5 would stay -1.
    return visible.at(index >= 0 ? (index - 1 + count) % count : count - 1).id;
}

Selection movedDown(const Selection &selected, const QList<CommandItem> &visible) {
    const qsizetype count = visible.size();
    if (count == 0)
        return std::nullopt;
    const qsizetype index = indexOf(selected, visible);
    return visible.at(index >= 0 ? (index + 1) % count : 0).id;
}

// `visible` must still contain the row being deleted, as its neighbours are counted from
// `position`. Of three rows, deleting 1 selects row 2 and deleting 2 selects row 1; deleting the
// only row selects nothing.
Selection afterDeleting(qsizetype position, const QList<CommandItem> &visible) {
    if (position < 0 || position >= visible.size())
        return std::nullopt;
    if (position + 1 < visible.size())
        return visible.at(position + 1).id;
    if (position == 0)
        return std::nullopt;
    return visible.at(position - 1).id;
}

} // namespace PopoverSelection
