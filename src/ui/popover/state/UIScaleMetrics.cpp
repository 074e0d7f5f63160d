/*
 * Turns a UI scale into the popover's sizes. Each function holds three values, from the smallest
 * scale to the largest, and pick() takes the one at the scale's position, so a scale with value 1
 * gives a width of 420 and a row height of 78.
 */
#include "ui/popover/state/UIScaleMetrics.h"

#include <array>

namespace {

using Metric = std::array<qreal, 3>;

// Indexed by the scale's case order.
qreal pick(const Metric &values, UIScale scale) {
    // The index is not checked, so the scale must be 0, 1 or 2. A further scale needs a further
    // number in every list, and a list left too short still compiles and yields 0.
    return values[static_cast<std::size_t>(scale)];
}

} // namespace

qreal popoverWidth(UIScale scale) {
    return pick({380, 420, 460}, scale);
}
qreal appIconSize(UIScale scale) {
    return pick({30, 34, 38}, scale);
}
qreal titleFontSize(UIScale scale) {
    return pick({14.5, 15.5, 17}, scale);
}
qreal rowHeight(UIScale scale) {
    return pick({68, 78, 88}, scale);
}
qreal statusMarkFontSize(UIScale scale) {
    return pick({16.5, 17.5, 19}, scale);
}
qreal iconFontSize(UIScale scale) {
    return pick({13.5, 14.5, 16}, scale);
}
qreal iconFrameSize(UIScale scale) {
    return pick({26, 30, 34}, scale);
}
qreal shortcutFontSize(UIScale scale) {
    return pick({11, 11.5, 12.5}, scale);
}
qreal countFontSize(UIScale scale) {
    return pick({10, 10.5, 11.5}, scale);
}
qreal rowButtonSize(UIScale scale) {
    return pick({24, 26, 28}, scale);
}
qreal rowButtonGlyphSize(UIScale scale) {
    return pick({11, 12, 13}, scale);
}
qreal smallFontSize(UIScale scale) {
    return pick({11, 11.5, 12.5}, scale);
}
qreal barButtonSize(UIScale scale) {
    return pick({26, 28, 30}, scale);
}
qreal bodyFontSize(UIScale scale) {
    return pick({11.5, 12.5, 13.5}, scale);
}
qreal powerGlyphSize(UIScale scale) {
    return pick({12, 13, 14}, scale);
}
