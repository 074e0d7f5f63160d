/*
 * Turns one keyboard action into a change of selection, folder, question or search text, or into a
 * run. Each handler returns true when it has used the key, even if all it did was hold the key
 * back, and false when there was nothing for it to do. Open questions come first: Return answers
 * or respects them before it looks at the rows, moving between folders is refused while one is
 * open, and Escape closes them before it clears the search. State and run flow are reached through
 * the controller.
 */
#include "ui/popover/PopoverKeyHandler.h"

#include "core/store/CommandStore.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/panels/InlinePanelRules.h"
#include "ui/popover/state/PopoverSelection.h"
#include "ui/popover/state/PopoverState.h"

PopoverKeyHandler::PopoverKeyHandler(PopoverController &popover) : m_popover(popover) {}

PopoverState &PopoverKeyHandler::state() const {
    return m_popover.state();
}

PopoverRunFlow &PopoverKeyHandler::runFlow() const {
    return m_popover.runFlow();
}

bool PopoverKeyHandler::handleKeyboardAction(const Action &action) {
    // Taken once, before anything changes, so every step of one key press sees the same rows.
    const QList<CommandItem> visible = state().visibleItems();
    switch (action.kind()) {
    case Action::Kind::runAtIndex:
        return runAtIndex(action.index(), visible);
    case Action::Kind::moveUp:
        return move(true, visible);
    case Action::Kind::moveDown:
        return move(false, visible);
    case Action::Kind::confirm:
        return confirm(false, visible);
    case Action::Kind::confirmChain:
        return confirm(true, visible);
    case Action::Kind::drillIn:
        return drillIn(visible);
    case Action::Kind::navigateBack:
        return navigateBack();
    case Action::Kind::escape:
        return escape();
    }
    return false;
}

// The last argument is true only inside a folder that the store still has; at the top level, where
// the path is empty, it is false.
bool PopoverKeyHandler::isOnScreen(const QUuid &commandID, const QList<CommandItem> &visible) const {
    const QList<QUuid> &path = state().store().navigationPath();
    return PopoverRunFlow::isShown(commandID, visible, path,
                                   !path.isEmpty() && state().store().item(path).has_value());
}

// The index counts visible rows from 0: with three rows, 0 to 2 run and 3 is refused with nothing
// changed. The row is selected first, and an open deletion question is closed before the run is
// requested.
bool PopoverKeyHandler::runAtIndex(int index, const QList<CommandItem> &visible) {
    if (index < 0 || index >= visible.size())
        return false;
    const CommandItem &row = visible.at(index);
    state().setSelectedCommandID(row.id);
    state().closeQuestion(PopoverState::Question::deletion);
    runFlow().requestRun(row, state().store().navigationPath(), CommandRunKind::single, false);
    return true;
}

// Uses the key whenever there are rows, even if the selection ends up where it was.
bool PopoverKeyHandler::move(bool up, const QList<CommandItem> &visible) {
    if (visible.isEmpty())
        return false;
    const std::optional<QUuid> selected = state().selectedCommandID();
    state().setSelectedCommandID(up ? PopoverSelection::movedUp(selected, visible)
                                    : PopoverSelection::movedDown(selected, visible));
    return true;
}

// Tries the variable prompt first, then the confirmation. A question whose command is off screen
// or no longer in the store is passed over, so Return cannot answer something the user does not
// see.
bool PopoverKeyHandler::answerPendingQuestion(const QList<CommandItem> &visible) {
    CommandStore &store = state().store();
    if (const std::optional<PendingVariablePrompt> prompt = state().pendingVariablePrompt();
        prompt && isOnScreen(prompt->commandID, visible)) {
        // The command is looked up again by its full path: parents [A] and command B give [A, B].
        if (const std::optional<CommandItem> item =
                store.item(prompt->parentPath + QList{prompt->commandID})) {
            // With a value still missing nothing is submitted, but the key is used all the same.
            // Otherwise Return would go on and run the selected row while the prompt is open.
            if (InlinePanelRules::allFilled(*prompt, state().variableInputs()))
                runFlow().submitVariablePrompt(*item, *prompt);
            return true;
        }
    }
    if (const std::optional<PendingConfirmRun> pending = state().pendingConfirmRun();
        pending && isOnScreen(pending->commandID, visible)) {
        if (const std::optional<CommandItem> item =
                store.item(pending->parentPath + QList{pending->commandID})) {
            runFlow().confirmPendingRun(*item, *pending);
            return true;
        }
    }
    return false;
}

// The order of the checks decides what Return means: an open run question, then a deletion
// question, then the current row. At the top level `chain` has no effect and the row runs alone.
bool PopoverKeyHandler::confirm(bool chain, const QList<CommandItem> &visible) {
    if (answerPendingQuestion(visible))
        return true;
    // Return never deletes and never runs while a deletion question is open.
    if (state().pendingDeleteID())
        return true;
    const std::optional<CommandItem> row = PopoverSelection::currentRow(state().selectedCommandID(), visible);
    if (!row)
        return false;
    // Stores the row that Return acts on, so the selection agrees with it even if it was unset or
    // out of date.
    state().setSelectedCommandID(row->id);

    CommandStore &store = state().store();
    const QList<QUuid> path = store.navigationPath();
    const bool insideFolder = !path.isEmpty();
    // A chain asked for by key needs no choice, so it starts at once, whichever way the folder was
    // entered.
    if (chain && insideFolder) {
        m_popover.answerChainChoice(*row, CommandRunKind::chain);
        return true;
    }
    // The open choice counts only if it belongs to this row. If it was offered for A and the
    // current row is now B, Return offers it again for B instead of running B.
    if (insideFolder && store.enteredViaBrowse()) {
        // The first Return offers the choice; the second runs the command alone.
        if (state().pendingChainChoiceID() == row->id)
            m_popover.answerChainChoice(*row, CommandRunKind::single);
        else
            state().ask(PendingChainChoice{row->id},
                        ~PopoverState::Questions(PopoverState::Question::chainChoice));
        return true;
    }
    // Reached at the top level, or in a folder that was not entered by browsing. A leftover choice
    // is closed before the run.
    state().closeQuestion(PopoverState::Question::chainChoice);
    runFlow().requestRun(*row, path, CommandRunKind::single, false);
    return true;
}

bool PopoverKeyHandler::questionBlocksNavigation() const {
    return state().isQuestionOpen();
}

// Works only with an empty search and no open question, and only on a row that has sub-commands;
// otherwise nothing changes and the key is not used.
bool PopoverKeyHandler::drillIn(const QList<CommandItem> &visible) {
    if (!state().isSearchEmpty() || questionBlocksNavigation())
        return false;
    const std::optional<CommandItem> row = PopoverSelection::currentRow(state().selectedCommandID(), visible);
    if (!row || row->subcommands.isEmpty())
        return false;
    // The change of folder selects its first row and clears every question.
    state().store().enter(row->id, true);
    return true;
}

// Refused under the same conditions as going in, and also at the top level, where there is no
// folder to leave.
bool PopoverKeyHandler::navigateBack() {
    if (!state().isSearchEmpty() || questionBlocksNavigation() || state().store().navigationPath().isEmpty())
        return false;
    state().store().goBack();
    return true;
}

// Undoes one thing per press. With a confirmation open and text in the search field, the first
// press cancels the run, the second clears the text and the third returns false. Run questions are
// cancelled through the run flow, while the deletion and chain questions are just closed in the
// state.
bool PopoverKeyHandler::escape() {
    if (state().pendingDeleteID()) {
        state().closeQuestion(PopoverState::Question::deletion);
        return true;
    }
    if (state().pendingConfirmRun()) {
        runFlow().cancelPendingRun();
        return true;
    }
    if (state().pendingVariablePrompt()) {
        runFlow().cancelVariablePrompt();
        return true;
    }
    if (state().pendingChainChoiceID()) {
        state().closeQuestion(PopoverState::Question::chainChoice);
        return true;
    }
    if (!state().searchText().isEmpty()) {
        state().setSearchText(QString());
        return true;
    }
    return false;
}
