#pragma once

#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"
#include "ui/popover/state/PopoverState.h"

#include <QList>
#include <QUuid>

class CommandStore;

// What the rows and the questions under them ask of the popover beyond its state: runs and their answers,
// the editor, and filling an empty level. They sit below the controller that carries these out, so they are
// handed this instead, and a call from them can never reach further up. Main thread only.
class PopoverOperations {
public:
    virtual PopoverState &state() const = 0;
    CommandStore &store() const { return state().store(); }

    // Starts a run as the user asked for it: the run asks for confirmation or values first where it needs
    // them.
    virtual void requestRun(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind) = 0;
    virtual void confirmPendingRun(const CommandItem &item, const PendingConfirmRun &pending) = 0;
    virtual void cancelPendingRun() = 0;
    virtual void submitVariablePrompt(const CommandItem &item, const PendingVariablePrompt &prompt) = 0;
    virtual void cancelVariablePrompt() = 0;
    // Answers the chain choice of `item`, a row of the folder shown: alone, or after its ancestors.
    virtual void answerChainChoice(const CommandItem &item, CommandRunKind kind) = 0;

    // Opens the editor on `item`, a row of the level shown.
    virtual void editCommand(const CommandItem &item) = 0;
    // Starts adding a command under `parentPath` in the editor; nothing happens where the tree may not grow
    // deeper.
    virtual void addCommand(const QList<QUuid> &parentPath) = 0;
    // Starts adding a command to the level shown.
    virtual void addCommandHere() = 0;
    // Asks for a project folder and imports its scripts as a new folder of commands.
    virtual void importProject() = 0;
    // Fills an empty tree with the example commands.
    virtual void loadExamples() = 0;

protected:
    ~PopoverOperations() = default;
};
