#include "ui/popover/PopoverKeyHandler.h"

#include "core/store/CommandStore.h"
#include "ui/popover/InlinePanelRules.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/PopoverSelection.h"
#include "ui/popover/PopoverState.h"

PopoverKeyHandler::PopoverKeyHandler(PopoverState &state, PopoverRunFlow &runFlow)
    : m_state(state), m_runFlow(runFlow) {}

bool PopoverKeyHandler::handleKeyboardAction(const Action &action) {
    // Taken once, before anything changes, so every step of one key press sees the same rows.
    const QList<CommandItem> visible = m_state.visibleItems();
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

bool PopoverKeyHandler::isOnScreen(const QUuid &commandID, const QList<CommandItem> &visible) const {
    const QList<QUuid> &path = m_state.store().navigationPath();
    return PopoverRunFlow::isShown(commandID, visible, path,
                                   !path.isEmpty() && m_state.store().item(path).has_value());
}

bool PopoverKeyHandler::runAtIndex(int index, const QList<CommandItem> &visible) {
    if (index < 0 || index >= visible.size())
        return false;
    const CommandItem &row = visible.at(index);
    m_state.setSelectedCommandID(row.id);
    m_state.setPendingDeleteID(std::nullopt);
    m_runFlow.requestRun(row, m_state.store().navigationPath(), CommandRunKind::single, false);
    return true;
}

bool PopoverKeyHandler::move(bool up, const QList<CommandItem> &visible) {
    if (visible.isEmpty())
        return false;
    const std::optional<QUuid> selected = m_state.selectedCommandID();
    m_state.setSelectedCommandID(up ? PopoverSelection::movedUp(selected, visible)
                                    : PopoverSelection::movedDown(selected, visible));
    return true;
}

bool PopoverKeyHandler::answerPendingQuestion(const QList<CommandItem> &visible) {
    CommandStore &store = m_state.store();
    if (const std::optional<PendingVariablePrompt> prompt = m_state.pendingVariablePrompt();
        prompt && isOnScreen(prompt->commandID, visible)) {
        if (const std::optional<CommandItem> item =
                store.item(prompt->parentPath + QList{prompt->commandID})) {
            if (InlinePanelRules::allFilled(*prompt, m_state.variableInputs()))
                m_runFlow.submitVariablePrompt(*item, *prompt);
            return true;
        }
    }
    if (const std::optional<PendingConfirmRun> pending = m_state.pendingConfirmRun();
        pending && isOnScreen(pending->commandID, visible)) {
        if (const std::optional<CommandItem> item =
                store.item(pending->parentPath + QList{pending->commandID})) {
            m_runFlow.confirmPendingRun(*item, *pending);
            return true;
        }
    }
    return false;
}

bool PopoverKeyHandler::confirm(bool chain, const QList<CommandItem> &visible) {
    if (answerPendingQuestion(visible))
        return true;
    // Return never deletes and never runs while a deletion question is open.
    if (m_state.pendingDeleteID())
        return true;
    const std::optional<CommandItem> row = PopoverSelection::currentRow(m_state.selectedCommandID(), visible);
    if (!row)
        return false;
    m_state.setSelectedCommandID(row->id);

    CommandStore &store = m_state.store();
    const QList<QUuid> path = store.navigationPath();
    const bool insideFolder = !path.isEmpty();
    if (chain && insideFolder) {
        m_state.setPendingChainChoiceID(std::nullopt);
        m_runFlow.requestRun(*row, path, CommandRunKind::chain, false);
        return true;
    }
    if (insideFolder && store.enteredViaBrowse()) {
        // The first Return offers the choice; the second runs the command alone.
        if (m_state.pendingChainChoiceID() == row->id) {
            m_state.setPendingChainChoiceID(std::nullopt);
            m_runFlow.requestRun(*row, path, CommandRunKind::single, false);
        } else {
            m_state.setPendingChainChoiceID(row->id);
        }
        return true;
    }
    m_state.setPendingChainChoiceID(std::nullopt);
    m_runFlow.requestRun(*row, path, CommandRunKind::single, false);
    return true;
}

bool PopoverKeyHandler::questionBlocksNavigation() const {
    return m_state.isQuestionOpen();
}

bool PopoverKeyHandler::drillIn(const QList<CommandItem> &visible) {
    if (!m_state.isSearchEmpty() || questionBlocksNavigation())
        return false;
    const std::optional<CommandItem> row = PopoverSelection::currentRow(m_state.selectedCommandID(), visible);
    if (!row || row->subcommands.isEmpty())
        return false;
    // The change of folder selects its first row and clears every question.
    m_state.store().enter(row->id, true);
    return true;
}

bool PopoverKeyHandler::navigateBack() {
    if (!m_state.isSearchEmpty() || questionBlocksNavigation() || m_state.store().navigationPath().isEmpty())
        return false;
    m_state.store().goBack();
    return true;
}

bool PopoverKeyHandler::escape() {
    if (m_state.pendingDeleteID()) {
        m_state.setPendingDeleteID(std::nullopt);
        return true;
    }
    if (m_state.pendingConfirmRun()) {
        m_runFlow.cancelPendingRun();
        return true;
    }
    if (m_state.pendingVariablePrompt()) {
        m_runFlow.cancelVariablePrompt();
        return true;
    }
    if (m_state.pendingChainChoiceID()) {
        m_state.setPendingChainChoiceID(std::nullopt);
        return true;
    }
    if (!m_state.searchText().isEmpty()) {
        m_state.setSearchText(QString());
        return true;
    }
    return false;
}
