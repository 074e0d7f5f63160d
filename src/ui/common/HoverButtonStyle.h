#pragma once

#include "ui/common/Theme.h"

#include <variant>

// The three ways a button of the popover and the editor is drawn. Each answers its fill and outline
// opacities for the pressed state and a hover amount between 0 (at rest) and 1 (hovered); the amount fades
// with the hover so the change is never abrupt.

// A square icon button with no fill at rest.
struct HoverIconButtonStyle {
    qreal size;
    ThemeColor hoverColor;
    qreal hoverOpacity;
    qreal cornerRadius;

    // The common form: primary colour, 0.14, corner radius 6.
    static HoverIconButtonStyle standard(qreal size) { return {size, ThemeColor::primary(), 0.14, 6}; }

    qreal fillOpacity(bool pressed, qreal hover) const;
    qreal outlineOpacity(qreal hover) const;
};

// A padded label on a faint tinted capsule.
struct HoverPillButtonStyle {
    ThemeColor tint = ThemeColor::primary();
    qreal baseOpacity = 0.08;
    qreal hoverOpacity = 0.18;
    qreal borderOpacity = 0.16;
    qreal horizontalPadding = 8;
    qreal verticalPadding = 4;
    qreal cornerRadius = 6;

    qreal fillOpacity(bool pressed, qreal hover) const;
    qreal outlineOpacity(qreal hover) const;
};

// White on the accent colour, for the one action a place is about.
struct HoverProminentButtonStyle {
    qreal horizontalPadding;
    qreal verticalPadding;
    qreal cornerRadius;

    static qreal fillOpacity(bool pressed, qreal hover);
    // Label and fill together.
    static qreal contentOpacity(bool enabled) { return enabled ? 1.0 : 0.45; }
};

using HoverButtonStyle = std::variant<HoverIconButtonStyle, HoverPillButtonStyle, HoverProminentButtonStyle>;
