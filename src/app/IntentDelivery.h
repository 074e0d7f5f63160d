#pragma once

#include <QString>

#include <functional>
#include <optional>

struct ExternalRunRequest;
struct IntentEnvironment;

namespace IntentDelivery {

// Hands `request` to the environment's delegate, noting which intent asked and whether a delegate was
// there to take it; without one nothing happens.
// `onStart`, when given, learns whether a run began (ExternalRequestSink::RunStartReport); without a
// delegate it hears that nothing starts.
void handToDelegate(const IntentEnvironment &environment, const char *intentName,
                    const ExternalRunRequest &request,
                    const std::function<void(const std::optional<QString> &)> &onStart = {});

} // namespace IntentDelivery
