#include "ui/popover/state/PopoverListMetrics.h"

#include "core/store/CommandStore.h"
#include "ui/popover/state/PopoverState.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <algorithm>

namespace PopoverListMetrics {

qreal panelExtraHeight(InlinePanel panel, qsizetype variableCount) {
    switch (panel) {
    case InlinePanel::none:
        return 0;
    case InlinePanel::deletion:
    case InlinePanel::confirmation:
        return oneLinePanelHeight + spacing;
    case InlinePanel::variables:
        return static_cast<qreal>(std::max<qsizetype>(1, variableCount)) * variableFieldHeight +
               variablePromptFrameHeight + spacing;
    case InlinePanel::chainChoice:
        return chainChoiceHeight + spacing;
    }
    return 0;
}

qreal listHeight(const PopoverState &state) {
    return listHeight(state, state.visibleItems());
}

qreal listHeight(const PopoverState &state, const QList<CommandItem> &visible) {
    if (visible.isEmpty())
        return 0;
    const qsizetype rows = std::min(visible.size(), plainListLimit);
    qreal height = rowHeight(state.store().uiScale()) * static_cast<qreal>(rows) +
                   static_cast<qreal>(spacing * (rows - 1) + 2 * padding);
    // Several rows can show a panel at once (one question each), so each open panel gets its room; without
    // a question there is nothing to look for among thousands of rows.
    if (!state.isAnyRowPanelOpen())
        return height;
    const std::optional<PendingVariablePrompt> &prompt = state.pendingVariablePrompt();
    const qsizetype variableCount = prompt ? prompt->variables.size() : 0;
    for (const CommandItem &item : visible)
        height += panelExtraHeight(state.panelFor(item.id), variableCount);
    return height;
}

} // namespace PopoverListMetrics
