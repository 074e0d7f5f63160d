#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/RowContextMenuEntries.h"

#include <QList>
#include <QUuid>

class CommandListSection;
class CommandRowController;
class PopoverController;
class QMenu;
class QWidget;

// A row's context menu, its drop outline and its drops, and the questions under rows: what the popover adds
// to the command list beyond its rows.
namespace RowContextMenu {

// Carries out one entry of the menu for the row of `item`, whose level is `parentPath`.
void perform(RowContextMenuEntries::Action action, const CommandItem &item, const QList<QUuid> &parentPath,
             PopoverController &controller, CommandRowController &rows);

// The menu for the row as things stand; each entry is named by its text key. The caller shows it.
QMenu *build(const CommandItem &item, PopoverController &controller, CommandRowController &rows,
             QWidget *parent);

// A drop of `texts` onto the row of `item`: true when it is taken.
bool drop(const QStringList &texts, const CommandItem &item, PopoverController &controller);

// Gives the list its context menu, drop outline, drop handling and the panels under rows.
void install(CommandListSection &section, PopoverController &controller);

} // namespace RowContextMenu
