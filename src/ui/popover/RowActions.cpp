/*
 * Turns what happens on a row, such as hovering, tapping or pressing one of its buttons, into
 * changes of PopoverState, edits in the CommandStore or a request to the run flow. Nothing is kept
 * here besides references, so the popover and its state must outlive this object.
 */
#include "ui/popover/RowActions.h"

#include "core/store/CommandStore.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverListMetrics.h"
#include "ui/popover/PopoverState.h"

RowActions::RowActions(PopoverController &popover) : m_popover(popover), m_state(popover.state()) {}

CommandStore &RowActions::store() const {
    return m_state.store();
}

const QList<QUuid> &RowActions::parentPath() const {
    return store().navigationPath();
}

void RowActions::rowHovered(const CommandItem &item, bool isHovering, qsizetype visibleCount) {
    if (!isHovering) {
        // Cleared only if this row is still the hovered one. When the pointer goes from A to B and
        // B's enter arrives before A's leave, the late leave must not wipe out B.
        if (m_state.hoveredCommandID() == item.id)
            m_state.setHoveredCommandID(std::nullopt);
        return;
    }
    m_state.setHoveredCommandID(item.id);
    if (m_state.selectedCommandID() == item.id)
        return;
    // Set before the selection, so that code reacting to the new selection reads the matching
    // flag. A list of exactly plainListLimit rows still gives false.
    m_state.setSelectionChangedByHover(visibleCount > PopoverListMetrics::plainListLimit);
    m_state.setSelectedCommandID(item.id);
}

void RowActions::pointerOver(const std::optional<QUuid> &id) {
    m_state.setHoveredCommandID(id);
}

void RowActions::rowTapped(const CommandItem &item) {
    m_state.setSelectedCommandID(item.id);
    m_state.setPendingDeleteID(std::nullopt);
    m_state.setPendingConfirmRun(std::nullopt);
    m_state.setPendingVariablePrompt(std::nullopt);
    // Inside a folder reached by browsing, a tap opens or closes the row's choice instead of
    // running it. Tapping A, then B, then B again leaves A pending, then B, then none.
    if (store().enteredViaBrowse() && !parentPath().isEmpty()) {
        m_state.setPendingChainChoiceID(m_state.pendingChainChoiceID() == item.id ? std::nullopt
                                                                                  : std::optional(item.id));
        return;
    }
    m_popover.runFlow().requestRun(item, parentPath(), CommandRunKind::single, false);
}

void RowActions::browse(const CommandItem &item) {
    store().enter(item.id, true);
}

void RowActions::moveUp(const CommandItem &item) {
    store().moveCommandUp(item.id, parentPath());
}

void RowActions::moveDown(const CommandItem &item) {
    store().moveCommandDown(item.id, parentPath());
}

void RowActions::edit(const CommandItem &item) {
    m_popover.editCommand(item);
}

void RowActions::toggleDeletion(const CommandItem &item) {
    m_state.setPendingChainChoiceID(std::nullopt);
    m_state.setPendingConfirmRun(std::nullopt);
    m_state.setPendingVariablePrompt(std::nullopt);
    // A second press on the same row withdraws the question; a press on another row moves it
    // there.
    m_state.setPendingDeleteID(m_state.pendingDeleteID() == item.id ? std::nullopt : std::optional(item.id));
}
