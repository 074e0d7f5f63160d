#include "app/IntentEnvironment.h"

#include "app/AppDelegate.h"
#include "core/store/CommandStore.h"

// Kept apart from the intents themselves, so that code using them with an environment of its own (the
// tests) links without the application delegate.
IntentEnvironment IntentEnvironment::live() {
    return {[] { return CommandStore::shared(); },
            []() -> ExternalRequestSink * { return AppDelegate::shared(); }};
}
