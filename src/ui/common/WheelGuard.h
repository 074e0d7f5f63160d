#pragma once

class QWidget;

// A value control (combo box, spin box, slider) changes only when the user means it: a wheel turn over one
// that does not have the keyboard focus scrolls the page around it and leaves the value alone. Clicking or
// tabbing into the control first makes the wheel change it, as the user then expects.
namespace WheelGuard {

// Guards every value control inside `root` (scroll bars excepted: turning the wheel over them is
// scrolling). Call it once the controls are made; calling it again guards the ones added since.
void protect(QWidget *root);

} // namespace WheelGuard
