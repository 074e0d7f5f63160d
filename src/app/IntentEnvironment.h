#pragma once

#include <functional>

class CommandStore;
class ExternalRequestSink;

// The desktop's automation side of Zorvane (the session-bus interface and the command-line flags that call
// it): commands offered as entities, and two actions that end in the same request handler as links, with
// the source `shortcuts`. Main thread only.

// Where the intents reach the application. Either may answer null: no store means no entities, no
// delegate means an action does nothing.
struct IntentEnvironment {
    std::function<CommandStore *()> store;
    std::function<ExternalRequestSink *()> delegate;

    // The live store and application delegate, through their process-wide weak references.
    static IntentEnvironment live();
};
