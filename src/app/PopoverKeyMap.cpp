/*
 * Decides what one key press in the popover becomes, from the press alone and with no state kept
 * between calls. The modifiers are first cut down to the counted ones, then repeats that would run
 * something again are stopped. What is left goes to one of two tables: commandAlone for Ctrl by
 * itself, otherwise for the rest, Ctrl+Shift included.
 */
#include "app/PopoverKeyMap.h"

namespace PopoverKeyMap {

namespace {

using Action = PopoverKeyboardBridge::Action;

constexpr Qt::KeyboardModifiers countedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

Outcome commandAlone(int key, Qt::KeyboardModifiers modifiers) {
    if (isReturn(key))
        return Outcome::of(Action::confirmChain());
    if (const auto index = digitIndex(key, modifiers))
        return Outcome::of(Action::runAtIndex(*index));
    switch (key) {
    case Qt::Key_Right:
        return Outcome::of(Action::drillIn());
    case Qt::Key_Left:
        return Outcome::of(Action::navigateBack());
    default:
        return Outcome::passOn();
    }
}

// Up, Down and Escape act under whatever modifiers arrive here, while Return, Left and Right need
// none, so Shift+Left goes on to the focused control.
Outcome otherwise(int key, Qt::KeyboardModifiers relevant) {
    const bool none = relevant == Qt::NoModifier;
    if (isReturn(key))
        return none ? Outcome::of(Action::confirm()) : Outcome::passOn();
    switch (key) {
    case Qt::Key_Left:
        return none ? Outcome::of(Action::navigateBack()) : Outcome::passOn();
    case Qt::Key_Right:
        return none ? Outcome::of(Action::drillIn()) : Outcome::passOn();
    case Qt::Key_Down:
        return Outcome::of(Action::moveDown());
    case Qt::Key_Up:
        return Outcome::of(Action::moveUp());
    case Qt::Key_Escape:
        return Outcome::of(Action::escape());
    default:
        return Outcome::passOn();
    }
}

} // namespace

Qt::KeyboardModifiers relevantModifiers(Qt::KeyboardModifiers modifiers) {
    return modifiers & countedModifiers;
}

std::optional<int> digitIndex(int key, Qt::KeyboardModifiers modifiers) {
    // Needs the unreduced modifiers: a keypad 1 has the same key code as the number-row 1, and
    // relevantModifiers drops the flag that tells them apart.
    if (modifiers.testFlag(Qt::KeypadModifier) || key < Qt::Key_1 || key > Qt::Key_9)
        return std::nullopt;
    return key - Qt::Key_1;
}

Outcome map(const KeyPress &press) {
    const Qt::KeyboardModifiers relevant = relevantModifiers(press.modifiers);
    // Compared for equality, so Ctrl+Shift+1 does not count and runs no row.
    const bool isCommandAlone = relevant == Qt::ControlModifier;
    // A held Return or Command-digit would run again and again; other held keys keep moving or closing.
    if (press.isAutoRepeat &&
        (isReturn(press.key) || (isCommandAlone && digitIndex(press.key, press.modifiers))))
        return Outcome::swallow();
    return isCommandAlone ? commandAlone(press.key, press.modifiers) : otherwise(press.key, relevant);
}

} // namespace PopoverKeyMap
