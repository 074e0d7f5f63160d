#pragma once

#include "app/IntentEnvironment.h"

#include <QString>

#include <optional>

// Shows the popover, with the search field filled when a text is given (passed on untrimmed).
struct OpenZorvaneIntent {
    std::optional<QString> search;

    void perform(const IntentEnvironment &environment = IntentEnvironment::live()) const;
};
