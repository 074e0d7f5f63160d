#pragma once

// The pointer and the keyboard as another X client drives them through XTest, for the end-to-end tests of
// the running application. Every call waits until the server has taken the events in.
#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>

namespace XTest {

// The key symbols the tests press, as X names them.
namespace Keys {
inline constexpr std::uint32_t keyBackSpace = 0xff08;
inline constexpr std::uint32_t keyComma = 0x002c;
inline constexpr std::uint32_t keyControl = 0xffe3;
inline constexpr std::uint32_t keyDown = 0xff54;
inline constexpr std::uint32_t keyEscape = 0xff1b;
inline constexpr std::uint32_t keyKeypadEnter = 0xff8d;
inline constexpr std::uint32_t keyReturn = 0xff0d;
inline constexpr std::uint32_t keyShift = 0xffe1;
inline constexpr std::uint32_t keyUp = 0xff52;
inline constexpr std::uint32_t keyW = 0x0077;
} // namespace Keys

// One round trip: the server has handled everything sent before it.
inline void sync(xcb_connection_t *connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class Pointer {
public:
    static constexpr std::uint8_t leftButton = 1;
    // X reports a wheel notch as a click of these buttons.
    static constexpr std::uint8_t wheelUpButton = 4;
    static constexpr std::uint8_t wheelDownButton = 5;
    static constexpr std::uint8_t rightButton = 3;

    Pointer() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Pointer() { xcb_disconnect(m_connection); }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    void moveTo(QPoint point) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            std::int16_t(point.x()), std::int16_t(point.y()), 0);
        sync(m_connection);
    }
    void click(std::uint8_t button = leftButton) {
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync(m_connection);
    }
    // Turns the wheel by `clicks` notches where the pointer is: away from the user (the page moves up
    // under it, showing what lies below) for a positive number.
    void turnWheel(int clicks) {
        for (int i = 0; i < std::abs(clicks); ++i)
            click(clicks > 0 ? wheelDownButton : wheelUpButton);
    }
    // Onto `point`, arriving with a small last move as a hand does, then a click there.
    void clickAt(QPoint point, std::uint8_t button = leftButton) {
        moveTo(point - QPoint(3, 2));
        moveTo(point);
        click(button);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

class Keyboard {
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const std::uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, first, std::uint8_t(count)), nullptr);
        if (!reply)
            return;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        for (int code = 0; code < count; ++code)
            for (int column = 0; column < reply->keysyms_per_keycode; ++column)
                if (const xcb_keysym_t symbol = symbols[code * reply->keysyms_per_keycode + column];
                    symbol && !m_codes.contains(symbol))
                    m_codes.insert(symbol, std::uint8_t(first + code));
        std::free(reply);
    }
    ~Keyboard() { xcb_disconnect(m_connection); }
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;

    bool knows(std::uint32_t symbol) const { return m_codes.contains(symbol); }

    // Presses the keys in order, then releases them in reverse: one chord.
    void press(const QList<std::uint32_t> &symbols) {
        for (const std::uint32_t symbol : symbols)
            fake(XCB_KEY_PRESS, symbol);
        for (auto it = symbols.crbegin(); it != symbols.crend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        sync(m_connection);
    }
    // Presses the keys in order and keeps them down, as a hand that rests on them.
    void hold(const QList<std::uint32_t> &symbols) {
        for (const std::uint32_t symbol : symbols)
            fake(XCB_KEY_PRESS, symbol);
        sync(m_connection);
    }
    // Releases held keys in reverse order.
    void letGo(const QList<std::uint32_t> &symbols) {
        for (auto it = symbols.crbegin(); it != symbols.crend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        sync(m_connection);
    }
    // The server's own repeat of a held key, on or off for the whole display.
    void setAutoRepeat(bool on) {
        const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
        xcb_change_keyboard_control(m_connection, XCB_KB_AUTO_REPEAT_MODE, &mode);
        sync(m_connection);
    }
    // Lower-case letters and digits, one key each.
    void type(const QString &text) {
        for (const QChar c : text)
            press({std::uint32_t(c.unicode())});
    }

private:
    void fake(std::uint8_t type, std::uint32_t symbol) {
        xcb_test_fake_input(m_connection, type, m_codes.value(symbol), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t *m_connection;
    QHash<std::uint32_t, std::uint8_t> m_codes;
};

} // namespace XTest
