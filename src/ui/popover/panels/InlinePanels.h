#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/state/PopoverState.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class PopoverOperations;

// The questions asked inside the list, under the row they are about: delete it, confirm its run, run it alone
// or with its chain, fill in its values. Each reads the popover's state when made and acts through it.
namespace InlinePanels {

// The panel of `kind` for the row of `item`, framed and at its fixed height; null for none.
QWidget *make(PopoverOperations &popover, const CommandItem &item, InlinePanel kind, QWidget *parent);

// The run confirmation's content without its frame, for the folder panel, which frames it itself.
QWidget *confirmRunContent(PopoverOperations &popover, const CommandItem &item,
                           const PendingConfirmRun &pending, QWidget *parent);

} // namespace InlinePanels
