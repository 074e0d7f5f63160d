#pragma once

#include "platform/HotKeyBackend.h"

#include "platform/linux/X11KeyboardHold.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;
struct _XCBKeySymbols;

// A global hot key as a passive key grab on the root window, over the application's own X connection, so
// that the presses arrive through Qt's event reader as native events.
class X11HotKeyBackend final : public HotKeyBackend, private QAbstractNativeEventFilter {
public:
    // `connection` is the application's (QNativeInterface::QX11Application); not owned. `root` is the
    // root window to grab on; 0 takes the first screen's.
    explicit X11HotKeyBackend(xcb_connection_t *connection, std::uint32_t root = 0);
    ~X11HotKeyBackend() override;

    X11HotKeyBackend(const X11HotKeyBackend &) = delete;
    X11HotKeyBackend &operator=(const X11HotKeyBackend &) = delete;

    std::expected<void, Error> installHandler(PressHandler handler) override;
    void removeHandler() override;
    std::expected<void, Error> registerHotKey(QKeyCombination combination) override;
    void unregisterHotKey() override;
    void setKeyboardHold(std::function<bool()> opens, std::function<std::uintptr_t()> target) override;
    void endKeyboardHold() override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void ungrabAll();
    bool isKeyboardMappingChange(const void *event) const;
    // The hot key's own presses and releases; false for every other event.
    bool handleHotKey(const void *event);
    void resumeKeyboard(const void *event) const;
    // Grabs the combination again on the key codes the layout in force gives it.
    void followKeyboardMapping();

    xcb_connection_t *m_connection;
    std::uint32_t m_root;
    _XCBKeySymbols *m_keySymbols;
    PressHandler m_handler;
    bool m_filterInstalled = false;

    // The registered combination, grabbed again whenever the keyboard mapping changes.
    std::optional<QKeyCombination> m_combination;
    bool m_remapPending = false;
    // Expires with the backend, for the renewal queued after a mapping change.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
    // The first event number of the XKB extension, 0 when the server has none.
    std::uint8_t m_xkbFirstEvent = 0;
    QList<std::uint8_t> m_keycodes;
    std::uint16_t m_modifiers = 0;
    std::function<bool()> m_holdOpens;
    std::function<std::uintptr_t()> m_holdTarget;
    X11KeyboardHold m_hold;
    // Set from the press that triggered until the key's release, so that auto-repeat triggers nothing.
    bool m_held = false;
    // Without detectable auto-repeat the server sends each repeat as a release and a press with one time.
    std::uint32_t m_lastReleaseTime = 0;
};
