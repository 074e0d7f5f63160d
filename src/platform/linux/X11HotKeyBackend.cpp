#include "platform/linux/X11HotKeyBackend.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <tuple>

namespace {

// A grab matches the modifier state exactly, so every combination of the lock modifiers the user may have
// on is grabbed too. Num Lock sits on Mod2 in every common keyboard map.
constexpr std::uint16_t numLockMask = XCB_MOD_MASK_2;
constexpr std::uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, numLockMask, XCB_MOD_MASK_LOCK | numLockMask};
constexpr std::uint16_t lockMasks = XCB_MOD_MASK_LOCK | numLockMask;
constexpr std::uint16_t modifierMasks = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                        XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5 |
                                        XCB_MOD_MASK_LOCK;

// Latin-1 keys only: Qt names them by their upper-case character, X by the unshifted (lower-case) one.
std::optional<xcb_keysym_t> keysymOf(Qt::Key key) {
    const int code = int(key);
    if (code >= Qt::Key_A && code <= Qt::Key_Z)
        return xcb_keysym_t(code - Qt::Key_A + 'a');
    if (code >= Qt::Key_Space && code <= Qt::Key_AsciiTilde)
        return xcb_keysym_t(code);
    return std::nullopt;
}

// Alt is Mod1 and Super Mod4 in every common keyboard map; Qt's Meta is the Super key on X11.
std::uint16_t modifierMaskOf(Qt::KeyboardModifiers modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

std::uint32_t firstRoot(xcb_connection_t *connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data->root : 0;
}

} // namespace

X11HotKeyBackend::X11HotKeyBackend(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection), m_root(root != 0 ? root : firstRoot(connection)),
      m_keySymbols(xcb_key_symbols_alloc(connection)), m_hold(connection, m_root) {
    // Qt's keyboard handling has the extension in use on this connection and selected its map events, which
    // then come instead of the core protocol's mapping notices.
    const char *name = "XKEYBOARD";
    if (xcb_query_extension_reply_t *xkb = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name), nullptr)) {
        if (xkb->present)
            m_xkbFirstEvent = xkb->first_event;
        std::free(xkb);
    }
}

X11HotKeyBackend::~X11HotKeyBackend() {
    unregisterHotKey();
    removeHandler();
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
}

std::expected<void, HotKeyBackend::Error> X11HotKeyBackend::installHandler(PressHandler handler) {
    m_handler = std::move(handler);
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    return {};
}

void X11HotKeyBackend::removeHandler() {
    m_handler = nullptr;
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    m_filterInstalled = false;
}

std::expected<void, HotKeyBackend::Error> X11HotKeyBackend::registerHotKey(QKeyCombination combination) {
    unregisterHotKey();
    const auto keysym = keysymOf(combination.key());
    if (!keysym || !m_keySymbols || m_root == 0)
        return std::unexpected(Error::unknownKey);

    QList<std::uint8_t> keycodes;
    if (xcb_keycode_t *found = xcb_key_symbols_get_keycode(m_keySymbols, *keysym)) {
        for (xcb_keycode_t *code = found; *code != XCB_NO_SYMBOL; ++code) {
            if (!keycodes.contains(*code))
                keycodes.append(*code);
        }
        std::free(found);
    }
    if (keycodes.isEmpty())
        return std::unexpected(Error::unknownKey);

    m_keycodes = keycodes;
    m_modifiers = modifierMaskOf(combination.keyboardModifiers());

    // Every grab is checked after the round trip: the server answers BadAccess when another client holds
    // the combination, and a partly grabbed combination must not stay behind.
    QList<xcb_void_cookie_t> cookies;
    for (const std::uint8_t keycode : std::as_const(m_keycodes)) {
        for (const std::uint16_t variant : lockVariants) {
            // The keyboard stops at the press until it is handled here: the keys typed right after it wait
            // for the keyboard hold instead of running on to the window that has the focus.
            cookies.append(xcb_grab_key_checked(m_connection, 0, m_root, m_modifiers | variant, keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
        }
    }
    bool failed = false;
    for (const xcb_void_cookie_t cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            failed = true;
            std::free(error);
        }
    }
    if (failed) {
        ungrabAll();
        return std::unexpected(Error::taken);
    }
    m_combination = combination;
    return {};
}

void X11HotKeyBackend::unregisterHotKey() {
    m_combination.reset();
    if (!m_keycodes.isEmpty())
        ungrabAll();
}

bool X11HotKeyBackend::isKeyboardMappingChange(const void *message) const {
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY)
        return reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER;
    if (m_xkbFirstEvent == 0 || type != m_xkbFirstEvent)
        return false;
    // The XKB event's kind is in the second byte of every XKB event.
    const std::uint8_t kind = reinterpret_cast<const std::uint8_t *>(event)[1];
    constexpr std::uint8_t newKeyboardNotify = 0;
    constexpr std::uint8_t mapNotify = 1;
    return kind == newKeyboardNotify || kind == mapNotify;
}

void X11HotKeyBackend::followKeyboardMapping() {
    m_remapPending = false;
    // The key symbols cache the mapping they first read.
    if (m_keySymbols)
        xcb_key_symbols_free(m_keySymbols);
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    if (const std::optional<QKeyCombination> combination = m_combination)
        std::ignore = registerHotKey(*combination);
}

void X11HotKeyBackend::ungrabAll() {
    // Ungrabbing releases only this client's grabs, so a variant that another client holds is left alone.
    for (const std::uint8_t keycode : std::as_const(m_keycodes)) {
        for (const std::uint16_t variant : lockVariants)
            xcb_ungrab_key(m_connection, keycode, m_root, m_modifiers | variant);
    }
    xcb_flush(m_connection);
    m_keycodes.clear();
    m_modifiers = 0;
    m_held = false;
}

bool X11HotKeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // A new layout moves the combination's keys: the old grab would take another key from every other
    // application. One change comes as several events; the grab is renewed once, after them.
    if (m_combination && isKeyboardMappingChange(event) && !m_remapPending) {
        m_remapPending = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = std::weak_ptr<int>(m_alive)] {
            if (!alive.expired())
                followKeyboardMapping();
        });
        return false;
    }
    const bool taken = handleHotKey(event) || m_hold.filter(event);
    resumeKeyboard(event);
    return taken;
}

void X11HotKeyBackend::resumeKeyboard(const void *message) const {
    // A press of the grabbed combination stops the keyboard until it is let go on here, after the hold has
    // taken it. Every press that a grab on the root window reports lets it go on, also one that arrives
    // after the grab was renewed for another layout or dropped, so that the keyboard never stays stopped.
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (event->response_type != XCB_KEY_PRESS) // a sent press stops nothing
        return;
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->event != m_root)
        return;
    xcb_allow_events(m_connection, XCB_ALLOW_ASYNC_KEYBOARD, key->time);
    xcb_flush(m_connection);
}

bool X11HotKeyBackend::handleHotKey(const void *message) {
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (m_keycodes.isEmpty())
        return false;
    const std::uint8_t type = event->response_type & 0x7f; // without the sent-event bit
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    // A sent key is one the hold hands over: typed, not a press of the hot key.
    if (!m_keycodes.contains(key->detail) || (event->response_type & 0x80))
        return false;

    if (type == XCB_KEY_RELEASE) {
        // Modifiers may already be up when the key is released, so only the key itself is matched.
        if (!m_held)
            return false;
        m_held = false;
        m_lastReleaseTime = key->time;
        return true;
    }

    if ((key->state & modifierMasks & ~lockMasks) != m_modifiers)
        return false;
    if (m_held)
        return true;
    m_held = true;
    if (key->time == m_lastReleaseTime && key->time != 0)
        return true;
    if (m_holdOpens && m_holdOpens())
        m_hold.begin(key->time, m_holdTarget);
    if (m_handler)
        m_handler();
    return true;
}

void X11HotKeyBackend::setKeyboardHold(std::function<bool()> opens, std::function<std::uintptr_t()> target) {
    m_holdOpens = std::move(opens);
    m_holdTarget = std::move(target);
}

void X11HotKeyBackend::endKeyboardHold() {
    m_hold.cancel();
}
