#pragma once

#include "support/RunningApp.h"
#include "support/XTestInput.h"

#include <QTest>

#include <cstdint>

namespace PopoverFocus {

// The popover takes the X input focus a moment after it shows: Down is pressed until a press selects a
// row, then Up until one takes the selection back to the first row. False when the keys never arrived.
inline bool selectFirstRow(const RunningApp &app) {
    using namespace XTest::Keys;
    XTest::Keyboard keyboard;
    const auto pressUntilSelected = [&](std::uint32_t key) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const qsizetype from = app.log().size();
            keyboard.press({key});
            if (QTest::qWaitFor([&] { return app.loggedSince(from, "selected "); }, 1500))
                return true;
        }
        return false;
    };
    return pressUntilSelected(keyDown) && pressUntilSelected(keyUp);
}

} // namespace PopoverFocus
