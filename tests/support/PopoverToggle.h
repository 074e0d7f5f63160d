#pragma once

#include "support/DesktopSession.h"
#include "support/RunningApp.h"
#include "support/XTestInput.h"

#include <QTest>

// The real application's popover driven with its hot key on a desktop the test started.
namespace PopoverToggle {

inline bool shown(const RunningApp &app) {
    return app.log().count("popover shown") > app.log().count("popover closed");
}

// The popover shown last is on the screen with its first frame; one shown past the window manager holds the
// keyboard by then.
inline bool painted(const RunningApp &app) {
    return app.log().count("popover painted") >= app.log().count("popover shown");
}

// The hot key, pressed until the popover is in the state asked for: a press may reach the server before
// the application's grab or its last change is in place. Shown, the popover is on the screen too.
inline void to(const RunningApp &app, bool wanted) {
    XTest::Keyboard keyboard;
    for (int attempt = 0; attempt < 10 && shown(app) != wanted; ++attempt) {
        keyboard.press({XTest::Keys::keyControl, XTest::Keys::keyShift, 'r'});
        if (QTest::qWaitFor([&] { return shown(app) == wanted; }, 3000))
            break;
    }
    QVERIFY2(shown(app) == wanted, app.tail());
    if (wanted)
        QTRY_VERIFY2_WITH_TIMEOUT(DesktopSession::visibleWindow("Zorvane") != 0, app.tail(), 15000);
}

} // namespace PopoverToggle
