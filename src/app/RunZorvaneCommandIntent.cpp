/*
 * Turns the intent into an external run request for one command, marked as coming from shortcuts,
 * and hands it with onStart to IntentDelivery; runFullChain picks the chain kind over single.
 */
#include "app/RunZorvaneCommandIntent.h"

#include "app/ExternalRunRequest.h"
#include "app/IntentDelivery.h"

void RunZorvaneCommandIntent::perform(
    const IntentEnvironment &environment,
    const std::function<void(const std::optional<QString> &)> &onStart) const {
    IntentDelivery::handToDelegate(
        environment, "RunZorvaneCommandIntent",
        {ExternalRunRequest::Run{ExternalRunRequest::Id{command.id},
                                 runFullChain ? CommandRunKind::chain : CommandRunKind::single,
                                 {}},
         ExternalRunRequest::Source::shortcuts},
        onStart);
}
