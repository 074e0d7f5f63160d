#pragma once

#include "platform/HotKeyBackend.h"

// The backend of a platform without global hot keys: every registration fails with `unsupported`.
class NullHotKeyBackend final : public HotKeyBackend {
public:
    std::expected<void, Error> installHandler(PressHandler) override {
        return std::unexpected(Error::unsupported);
    }
    void removeHandler() override {}
    std::expected<void, Error> registerHotKey(QKeyCombination) override {
        return std::unexpected(Error::unsupported);
    }
    void unregisterHotKey() override {}
};
