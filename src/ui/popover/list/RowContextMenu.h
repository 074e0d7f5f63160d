#pragma once

#include "core/model/CommandItem.h"

class PopoverOperations;
class QMenu;
class QPoint;
class QWidget;

// A row's context menu: its entries as things stand, and showing it under the pointer. What an entry does is
// the row's own action (`RowActions`), as the row's buttons do it.
namespace RowContextMenu {

// The menu for the row as things stand; each entry is named by its text key. The caller shows it.
QMenu *build(const CommandItem &item, PopoverOperations &popover, QWidget *parent);

// Shows the menu for the row of `item` at the global position `at`, owned by `parent` until it closes.
void popUp(const CommandItem &item, const QPoint &at, PopoverOperations &popover, QWidget *parent);

} // namespace RowContextMenu
