#pragma once

#include "app/IntentEnvironment.h"
#include "app/ZorvaneCommandEntity.h"

#include <QString>

#include <functional>
#include <optional>

// Runs one command, alone or with its chain. Does not wait for the run; `onStart`, when given, learns
// whether it began (ExternalRequestSink::RunStartReport).
struct RunZorvaneCommandIntent {
    ZorvaneCommandEntity command;
    bool runFullChain = false;

    void perform(const IntentEnvironment &environment = IntentEnvironment::live(),
                 const std::function<void(const std::optional<QString> &)> &onStart = {}) const;
};
