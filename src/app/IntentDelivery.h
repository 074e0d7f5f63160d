#pragma once

struct ExternalRunRequest;
struct IntentEnvironment;

namespace IntentDelivery {

// Hands `request` to the environment's delegate, noting which intent asked and whether a delegate was
// there to take it; without one nothing happens.
void handToDelegate(const IntentEnvironment &environment, const char *intentName,
                    const ExternalRunRequest &request);

} // namespace IntentDelivery
