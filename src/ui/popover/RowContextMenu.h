#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/RowContextMenuEntries.h"

#include <QList>
#include <QUuid>

class PopoverController;
class QMenu;
class QPoint;
class QWidget;

// A row's context menu: its entries as things stand, what each does, and showing it under the pointer.
namespace RowContextMenu {

// Carries out one entry of the menu for the row of `item`, whose level is `parentPath`.
void perform(RowContextMenuEntries::Action action, const CommandItem &item, const QList<QUuid> &parentPath,
             PopoverController &controller);

// The menu for the row as things stand; each entry is named by its text key. The caller shows it.
QMenu *build(const CommandItem &item, PopoverController &controller, QWidget *parent);

// Shows the menu for the row of `item` at the global position `at`, owned by `parent` until it closes.
void popUp(const CommandItem &item, const QPoint &at, PopoverController &controller, QWidget *parent);

} // namespace RowContextMenu
