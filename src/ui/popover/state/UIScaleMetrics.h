#pragma once

#include "core/model/ModelEnums.h"

// The sizes of the popover that follow the user's scale, in device-independent pixels; font sizes are pixel
// sizes of the application font. The editor and settings windows do not scale and use none of them.
qreal popoverWidth(UIScale scale);
qreal appIconSize(UIScale scale);
qreal titleFontSize(UIScale scale);
qreal rowHeight(UIScale scale);
qreal statusMarkFontSize(UIScale scale);
qreal iconFontSize(UIScale scale);
qreal iconFrameSize(UIScale scale);
qreal shortcutFontSize(UIScale scale);
qreal countFontSize(UIScale scale);
qreal rowButtonSize(UIScale scale);
qreal rowButtonGlyphSize(UIScale scale);
qreal smallFontSize(UIScale scale);
qreal barButtonSize(UIScale scale);
qreal bodyFontSize(UIScale scale);
qreal powerGlyphSize(UIScale scale);
