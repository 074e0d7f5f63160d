#pragma once

#include "platform/HotKeyBackend.h"

#include <memory>

// The hot-key backend of the running platform: X11 key grabs under the xcb platform, else (Wayland,
// offscreen) the null backend, whose registrations fail. Needs a QGuiApplication.
std::unique_ptr<HotKeyBackend> createHotKeyBackend();
