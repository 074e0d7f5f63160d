#pragma once

#include <xcb/xcb.h>

#include <cstdlib>

// How many windows that bypass the window manager (drop-down lists, menus, the popover) are on the X
// server's screen: one more while a list is open.
inline int shownPopupWindows() {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    int count = 0;
    if (auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            if (attributes && attributes->override_redirect &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                ++count;
            std::free(attributes);
        }
        std::free(tree);
    }
    xcb_disconnect(connection);
    return count;
}
