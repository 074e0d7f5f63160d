/*
 * Wraps the search text in an open request marked as coming from shortcuts and hands it to
 * IntentDelivery.
 */
#include "app/OpenZorvaneIntent.h"

#include "app/ExternalRunRequest.h"
#include "app/IntentDelivery.h"

void OpenZorvaneIntent::perform(const IntentEnvironment &environment) const {
    IntentDelivery::handToDelegate(environment, "OpenZorvaneIntent",
                                   {ExternalRunRequest::Open{search}, ExternalRunRequest::Source::shortcuts});
}
