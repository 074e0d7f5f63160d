#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// A window of the test's own that asks to fill the screen, as a terminal the user made fullscreen, and
// counts the keys the X server hands it.
class FullscreenWindow {
public:
    explicit FullscreenWindow(const QByteArray &title) : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0,
                          screen->width_in_pixels, screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, std::uint32_t(title.size()), title.constData());
        // Asked for before the window is mapped, which is when a window manager reads it.
        const xcb_atom_t fullscreen = atom("_NET_WM_STATE_FULLSCREEN");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, 1, &fullscreen);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~FullscreenWindow() {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    FullscreenWindow(const FullscreenWindow &) = delete;
    FullscreenWindow &operator=(const FullscreenWindow &) = delete;

    quint32 id() const { return m_window; }
    // The keys pressed in the window so far.
    int keys() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            m_keys += (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
        }
        return m_keys;
    }

private:
    xcb_atom_t atom(const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    int m_keys = 0;
};
