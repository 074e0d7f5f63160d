#pragma once

#include <functional>

class PopoverController;
class QHBoxLayout;
class QWidget;

// What the popover's bars share in how they are built and kept current.
namespace PopoverBarParts {

// A row of widgets over the whole of `widget`, without margins.
QHBoxLayout *rowOf(QWidget *widget, int spacing);

// Calls `refresh` whenever the language or the scale changes, for as long as `widget` lives: texts and sizes
// are read again then.
void followLanguageAndScale(PopoverController &controller, QWidget *widget,
                            const std::function<void()> &refresh);

} // namespace PopoverBarParts
