/*
 * Shares out a limited screen height between list and banners, and caps the width.
 */
#include "ui/popover/PopoverFit.h"

#include <algorithm>

namespace PopoverFit {

Given heights(const Wanted &wanted, std::optional<int> available) {
    Given given{wanted.list, wanted.banners};
    if (!available)
        return given;
    const int room = *available - wanted.others;
    // With list 400, oneRow 40, banners 100, oneBanner 50 and others 100, 450 available leaves
    // room 350: list 250, banners 100. With 200 available, room is 100: list 40, banners 60.
    if (wanted.list > 0)
        given.list = std::min(wanted.list, std::max(wanted.oneRow, room - wanted.banners));
    given.banners = std::min(wanted.banners, std::max(wanted.oneBanner, room - given.list));
    return given;
}

int width(int wanted, std::optional<int> available) {
    return available ? std::max(0, std::min(wanted, *available)) : wanted;
}

} // namespace PopoverFit
