#pragma once

#include <functional>

class PopoverController;
class QWidget;

// What the popover's bars share in how they are built and kept current.
namespace PopoverBarParts {

// Calls `refresh` whenever the language or the scale changes, for as long as `widget` lives: texts and sizes
// are read again then.
void followLanguageAndScale(PopoverController &controller, QWidget *widget,
                            const std::function<void()> &refresh);

} // namespace PopoverBarParts
