#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QUuid>

#include <optional>

// Where the popover's selection goes when the list changes or a key moves it. Pure functions of the
// visible rows and the current selection, so every rule is tested without widgets.
namespace PopoverSelection {

using Selection = std::optional<QUuid>;

// The id of the first visible row, absent when nothing is visible.
Selection firstVisible(const QList<CommandItem> &visible);
// The position of `id` among the visible rows, -1 when it is not one of them.
qsizetype indexOf(const Selection &id, const QList<CommandItem> &visible);

// On opening and while typing: a selection that is still visible stays, otherwise the first row.
Selection keepOrFirst(const Selection &selected, const QList<CommandItem> &visible);
// On appearing: only an empty selection is filled; a set one stays, visible or not.
Selection fillIfEmpty(const Selection &selected, const QList<CommandItem> &visible);

// The row the keyboard acts on: the selected row when it is visible, else the first row; absent without
// visible rows.
std::optional<CommandItem> currentRow(const Selection &selected, const QList<CommandItem> &visible);

// Up and Down, wrapping at both ends; from no or a hidden selection Up goes to the last row and Down to the
// first. Absent only without visible rows.
Selection movedUp(const Selection &selected, const QList<CommandItem> &visible);
Selection movedDown(const Selection &selected, const QList<CommandItem> &visible);

// What to select instead of the row deleted at `position`: the row after it, else the row before it,
// else nothing. A position outside the rows gives nothing.
Selection afterDeleting(qsizetype position, const QList<CommandItem> &visible);

} // namespace PopoverSelection
