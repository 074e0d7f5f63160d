#pragma once

#include "app/PopoverKeyboardBridge.h"

#include <Qt>

#include <optional>

// Which key presses in the popover become keyboard-bridge actions, which are swallowed and which pass on
// to the focused control. Command is Ctrl, Option is Alt and Control is Super (Qt's Meta), as Qt names
// them; only these and Shift count as modifiers.
namespace PopoverKeyMap {

// One key press as the popover's key monitor sees it.
struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool isAutoRepeat = false;
};

// What becomes of a key press.
struct Outcome {
    enum class Kind {
        // The press goes on to the focused control unchanged.
        passOn,
        // The press is consumed and nothing happens: a held key that must not act again.
        swallow,
        // The press becomes `action`.
        action,
    };

    static Outcome passOn() { return {Kind::passOn, std::nullopt}; }
    static Outcome swallow() { return {Kind::swallow, std::nullopt}; }
    static Outcome of(const PopoverKeyboardBridge::Action &action) { return {Kind::action, action}; }

    Kind kind = Kind::passOn;
    std::optional<PopoverKeyboardBridge::Action> action;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// The four modifiers that count, without Caps Lock, the keypad flag or a group switch.
Qt::KeyboardModifiers relevantModifiers(Qt::KeyboardModifiers modifiers);

// The row index (0 to 8) of a number-row digit 1 to 9; absent for any other key, keypad digits included.
std::optional<int> digitIndex(int key, Qt::KeyboardModifiers modifiers);

Outcome map(const KeyPress &press);

} // namespace PopoverKeyMap
