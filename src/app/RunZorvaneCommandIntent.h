#pragma once

#include "app/IntentEnvironment.h"
#include "app/ZorvaneCommandEntity.h"

// Runs one command, alone or with its chain. Does not wait for the run.
struct RunZorvaneCommandIntent {
    ZorvaneCommandEntity command;
    bool runFullChain = false;

    void perform(const IntentEnvironment &environment = IntentEnvironment::live()) const;
};
