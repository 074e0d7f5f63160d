#pragma once

#include <QKeyCombination>

#include <cstdint>
#include <expected>
#include <functional>

// A global hot key: one key combination that reaches the application whichever window has the focus.
// One combination at a time. Main thread only.
class HotKeyBackend {
public:
    enum class Error {
        // The platform offers no global hot keys (Wayland, offscreen).
        unsupported,
        // The key has no key code on the current keyboard layout.
        unknownKey,
        // Another client holds the combination.
        taken,
    };

    using PressHandler = std::function<void()>;

    virtual ~HotKeyBackend() = default;

    // Starts delivering presses of the registered combination to `handler`, once per press however long
    // the keys are held, on the main thread. Replaces an earlier handler. Fails with `unsupported` where
    // the platform has no global hot keys.
    virtual std::expected<void, Error> installHandler(PressHandler handler) = 0;
    virtual void removeHandler() = 0;

    // Takes `combination` for this application, whatever lock keys (Caps Lock, Num Lock) are on. Nothing
    // stays registered after a failure. The caller unregisters the previous combination first.
    virtual std::expected<void, Error> registerHotKey(QKeyCombination combination) = 0;
    virtual void unregisterHotKey() = 0;

    // While `opens` answers true at a press, the keys typed after it reach no other application: they are
    // kept until the window `target` names (its native id, 0 while it is not shown) has the input focus,
    // and handed to it in the order typed. `endKeyboardHold` gives the keyboard back when the window will
    // not come. Where the platform cannot hold the keyboard, keys go where the focus is.
    virtual void setKeyboardHold(std::function<bool()> opens, std::function<std::uintptr_t()> target) {
        (void)opens;
        (void)target;
    }
    virtual void endKeyboardHold() {}
};
