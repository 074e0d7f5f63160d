#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/PopoverState.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class PopoverController;

// The questions asked inside the list, under the row they are about: delete it, confirm its run, run it alone
// or with its chain, fill in its values. Each reads the controller's state when made and acts through it.
namespace InlinePanels {

// The panel of `kind` for the row of `item`, framed and at its fixed height; null for none.
QWidget *make(PopoverController &controller, const CommandItem &item, InlinePanel kind, QWidget *parent);

// The run confirmation's content without its frame, for the folder panel, which frames it itself.
QWidget *confirmRunContent(PopoverController &controller, const CommandItem &item,
                           const PendingConfirmRun &pending, QWidget *parent);

} // namespace InlinePanels
