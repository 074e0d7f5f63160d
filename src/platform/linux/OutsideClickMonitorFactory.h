#pragma once

#include "platform/OutsideClickMonitor.h"

#include <memory>

// The outside-click monitor of the running platform: XInput 2 raw presses under the xcb platform when the
// server offers them, else the application's loss of focus. Needs a QGuiApplication.
std::unique_ptr<OutsideClickMonitor> createOutsideClickMonitor();
