#pragma once

#include "app/PopoverKeyboardBridge.h"
#include "core/model/CommandItem.h"

#include <QList>
#include <QUuid>

class PopoverController;
class PopoverRunFlow;
class PopoverState;

// What each keyboard action of the popover does to its state, and whether it consumes the key: false lets
// Left and Right move the caret in a field, and lets Escape close the popover. Widget-free; the popover
// installs it on the keyboard bridge when it comes on screen. Main thread only.
class PopoverKeyHandler {
public:
    using Action = PopoverKeyboardBridge::Action;

    // The popover's controller must outlive the handler, which answers the chain choice through it.
    explicit PopoverKeyHandler(PopoverController &popover);

    bool handleKeyboardAction(const Action &action);

    // Whether a pending question about `commandID` is in front of the user: its row is visible, or it is the
    // browsed folder, whose question the folder panel shows. Return answers only such a question, so a
    // search that hides a row cannot confirm that row's run by a press meant for another.
    bool isOnScreen(const QUuid &commandID, const QList<CommandItem> &visible) const;

private:
    bool runAtIndex(int index, const QList<CommandItem> &visible);
    bool move(bool up, const QList<CommandItem> &visible);
    bool confirm(bool chain, const QList<CommandItem> &visible);
    // Steps shared by Return and Ctrl+Return: an open prompt or confirmation on screen is answered first.
    bool answerPendingQuestion(const QList<CommandItem> &visible);
    bool drillIn(const QList<CommandItem> &visible);
    bool navigateBack();
    bool escape();
    bool questionBlocksNavigation() const;

    PopoverState &state() const;
    PopoverRunFlow &runFlow() const;

    PopoverController &m_popover;
};
