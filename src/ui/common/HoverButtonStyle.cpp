/*
 * Blends linearly between a rest value and a hovered value to get the opacities, while a press
 * skips the blend and gives one fixed fill however far the fade has got.
 */
#include "ui/common/HoverButtonStyle.h"

#include <algorithm>

namespace {

qreal mix(qreal rest, qreal hovered, qreal hover) {
    return rest + (hovered - rest) * hover;
}

} // namespace

qreal HoverIconButtonStyle::fillOpacity(bool pressed, qreal hover) const {
    if (pressed)
        return std::min(hoverOpacity + 0.1, 0.3);
    return mix(0, hoverOpacity, hover);
}

qreal HoverIconButtonStyle::outlineOpacity(qreal hover) const {
    return mix(0, hoverOpacity * 1.4, hover);
}

qreal HoverPillButtonStyle::fillOpacity(bool pressed, qreal hover) const {
    if (pressed)
        return std::min(hoverOpacity + 0.08, 0.32);
    return mix(baseOpacity, hoverOpacity, hover);
}

qreal HoverPillButtonStyle::outlineOpacity(qreal hover) const {
    // The default border of 0.16 rises to 0.288; the cap takes hold above about 0.306.
    return mix(borderOpacity, std::min(borderOpacity * 1.8, 0.55), hover);
}

qreal HoverProminentButtonStyle::fillOpacity(bool pressed, qreal hover) {
    if (pressed)
        return 0.78;
    return mix(1.0, 0.88, hover);
}
