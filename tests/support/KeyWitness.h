#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

// Another application's window that counts the keys it receives: the window a user typed in before
// pressing the hot key. Its events are read whenever the count is asked for.
class KeyWitness {
public:
    explicit KeyWitness(const QString &title) : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 40, 40, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const QByteArray name = title.toUtf8();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, std::uint32_t(name.size()), name.constData());
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~KeyWitness() { xcb_disconnect(m_connection); }
    KeyWitness(const KeyWitness &) = delete;
    KeyWitness &operator=(const KeyWitness &) = delete;

    quint32 window() const { return m_window; }
    // The key presses the window has received so far.
    int presses() {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            m_presses += (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
        }
        return m_presses;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    int m_presses = 0;
};
