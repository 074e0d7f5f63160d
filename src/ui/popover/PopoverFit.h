#pragma once

#include <optional>

// How the popover fits a screen that has less room than it would take.
namespace PopoverFit {

// Heights in pixels that the popover's parts would take with room enough.
struct Wanted {
    // The list's height for its rows and questions; 0 when it shows a face of its own height instead.
    int list = 0;
    // The least the list keeps: one row inside its padding.
    int oneRow = 0;
    // All banners, and the first one, which is the least they keep.
    int banners = 0;
    int oneBanner = 0;
    // Everything else, which keeps its height.
    int others = 0;
};

struct Given {
    int list = 0;
    int banners = 0;
};

// The list gives up height first, down to one row, then the banners, down to one banner, so that the rest
// (the search field and the footer) stays on the screen. With no limit known each part has what it wants.
Given heights(const Wanted &wanted, std::optional<int> available);

// The popover's width: the scale's `wanted`, narrower where the screen has less room.
int width(int wanted, std::optional<int> available);

} // namespace PopoverFit
