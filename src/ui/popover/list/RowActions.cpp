/*
 * Turns a row's input into changes of the popover state, calls on the store or requests to the
 * popover's operations. Hover, selection and pending questions are kept in the state, order and
 * navigation in the store, so nothing is remembered here between calls. The buttons act on the
 * level the store is on now, while menu entries bring along the level their menu was opened on.
 */
#include "ui/popover/list/RowActions.h"

#include "core/store/CommandStore.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/PopoverState.h"

RowActions::RowActions(PopoverOperations &popover) : m_popover(popover), m_state(popover.state()) {}

CommandStore &RowActions::store() const {
    return m_state.store();
}

const QList<QUuid> &RowActions::parentPath() const {
    return store().navigationPath();
}

void RowActions::rowHovered(const CommandItem &item, bool isHovering, qsizetype visibleCount) {
    if (!isHovering) {
        // The new row may report its hover before the old one reports the leave, so the hover is
        // cleared only while it still names this row.
        if (m_state.hoveredCommandID() == item.id)
            m_state.setHoveredCommandID(std::nullopt);
        return;
    }
    m_state.setHoveredCommandID(item.id);
    // A row that is already selected leaves the changed-by-hover flag as it was.
    if (m_state.selectedCommandID() == item.id)
        return;
    // Set before the selection, so that code reacting to the new selection can already read it. A
    // list of exactly plainListLimit rows still gives false.
    m_state.setSelectionChangedByHover(visibleCount > PopoverListMetrics::plainListLimit);
    m_state.setSelectedCommandID(item.id);
}

void RowActions::pointerOver(const std::optional<QUuid> &id) {
    m_state.setHoveredCommandID(id);
}

void RowActions::rowTapped(const CommandItem &item) {
    m_state.setSelectedCommandID(item.id);
    // On a level below the top that was entered by browsing, a click asks for the chain choice,
    // and a second click on the same row takes the question back. Elsewhere the click requests a
    // single run.
    if (store().enteredViaBrowse() && !parentPath().isEmpty()) {
        if (m_state.pendingChainChoiceID() == item.id)
            m_state.closeQuestions();
        else
            m_state.ask(PendingChainChoice{item.id});
        return;
    }
    m_state.closeQuestions(PopoverState::Question::chainChoice);
    m_popover.requestRun(item, parentPath(), CommandRunKind::single);
}

void RowActions::browse(const CommandItem &item) {
    store().enter(item.id, true);
}

void RowActions::moveUp(const CommandItem &item) {
    moveUp(item, parentPath());
}

// Takes the level as an argument, because the one on show may have changed since the menu opened.
void RowActions::moveUp(const CommandItem &item, const QList<QUuid> &parentPath) {
    store().moveCommandUp(item.id, parentPath);
}

void RowActions::moveDown(const CommandItem &item) {
    moveDown(item, parentPath());
}

void RowActions::moveDown(const CommandItem &item, const QList<QUuid> &parentPath) {
    store().moveCommandDown(item.id, parentPath);
}

void RowActions::edit(const CommandItem &item) {
    m_popover.editCommand(item);
}

void RowActions::toggleDeletion(const CommandItem &item) {
    // A second click on the same row's button withdraws the question; a click on another row's
    // button asks about that row.
    if (m_state.pendingDeleteID() == item.id)
        m_state.closeQuestions();
    else
        m_state.ask(PendingDeletion{item.id});
}

void RowActions::perform(RowContextMenuEntries::Action action, const CommandItem &item,
                         const QList<QUuid> &parentPath) {
    using Action = RowContextMenuEntries::Action;
    switch (action) {
    case Action::run:
        m_popover.requestRun(item, parentPath, CommandRunKind::single);
        break;
    case Action::runChain:
        m_popover.requestRun(item, parentPath, CommandRunKind::chain);
        break;
    case Action::runAll:
        m_popover.requestRun(item, parentPath, CommandRunKind::all);
        break;
    case Action::openSubcommands:
        browse(item);
        break;
    case Action::addSubcommand:
        // The new command's parent path is the menu's level plus this row: level [A] and row B
        // give [A, B].
        m_popover.addCommand(parentPath + QList{item.id});
        break;
    case Action::moveUp:
        moveUp(item, parentPath);
        break;
    case Action::moveDown:
        moveDown(item, parentPath);
        break;
    case Action::edit:
        edit(item);
        break;
    case Action::remove:
        m_state.ask(PendingDeletion{item.id});
        break;
    }
}
