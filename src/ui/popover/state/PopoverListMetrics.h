#pragma once

#include <QList>
#include <QtGlobal>

class PopoverState;
enum class InlinePanel;
struct CommandItem;

// The list's fixed numbers, in pixels at every scale, and the heights worked out from them. The list view
// places its rows and panels by them, the panels take their heights from them and the popover's composition
// sizes the list region by them, so all of them read them here rather than from one another.
namespace PopoverListMetrics {

// Between two rows, and between a row and the panel under it.
inline constexpr int spacing = 4;
// Above the first entry, below the last and at either side.
inline constexpr int padding = 8;
// Up to this many rows stand in a plain stack that does not scroll, and the list region grows with them;
// beyond it the list scrolls, so a selection made by hovering must not move it.
inline constexpr qsizetype plainListLimit = 6;

// The panels under a row: a one-line question (delete, confirm), the chain choice, and the variable prompt,
// which is one field per variable inside its title and buttons.
inline constexpr int oneLinePanelHeight = 44;
inline constexpr int chainChoiceHeight = 40;
inline constexpr int variableFieldHeight = 32;
inline constexpr int variablePromptFrameHeight = 72;

// The height an open panel adds to the list: the panel and the spacing above it.
qreal panelExtraHeight(InlinePanel panel, qsizetype variableCount);
// Room for up to six rows, plus every panel open under a visible row; 0 without visible rows.
qreal listHeight(const PopoverState &state);
qreal listHeight(const PopoverState &state, const QList<CommandItem> &visible);

} // namespace PopoverListMetrics
