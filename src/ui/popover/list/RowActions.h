#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/list/RowContextMenuEntries.h"

#include <QList>
#include <QUuid>

#include <optional>

class CommandStore;
class PopoverOperations;
class PopoverState;

// What a command row's pointer, buttons and menu do, without widgets: hovering and clicking select, run or
// offer the chain choice; the hover buttons browse, move, edit or ask about deleting, and the menu's entries
// do the same and run. One serves every row of a list, which forwards its input here.
class RowActions {
public:
    // The popover's operations must outlive this; runs go through them.
    explicit RowActions(PopoverOperations &popover);

    // Hover counts only for real pointer movement; the row widget decides that before calling.
    void rowHovered(const CommandItem &item, bool isHovering, qsizetype visibleCount);
    void rowTapped(const CommandItem &item);
    // The pointer is over the row of `id` (none: over no row) without having moved onto it, as when content
    // moved beneath it: it hovers the row, which shows its buttons, but selects nothing.
    void pointerOver(const std::optional<QUuid> &id);

    void browse(const CommandItem &item);
    void moveUp(const CommandItem &item);
    void moveDown(const CommandItem &item);
    void edit(const CommandItem &item);
    void toggleDeletion(const CommandItem &item);
    // Carries out the menu entry `action` for the row of `item` on the level `parentPath` the menu was opened
    // on. Unlike the row's own button, the menu's Delete only ever asks.
    void perform(RowContextMenuEntries::Action action, const CommandItem &item,
                 const QList<QUuid> &parentPath);

private:
    CommandStore &store() const;
    const QList<QUuid> &parentPath() const;
    void moveUp(const CommandItem &item, const QList<QUuid> &parentPath);
    void moveDown(const CommandItem &item, const QList<QUuid> &parentPath);

    PopoverOperations &m_popover;
    PopoverState &m_state;
};
