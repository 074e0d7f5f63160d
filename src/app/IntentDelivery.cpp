/*
 * Passes a request on to the application delegate and logs the attempt whether or not there is
 * one.
 */
#include "app/IntentDelivery.h"

#include "app/ExternalRequestSink.h"
#include "app/IntentEnvironment.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(intentsLogger, "zorvane.intents", QtInfoMsg)

const char *boolText(bool value) {
    return value ? "true" : "false";
}

} // namespace

void IntentDelivery::handToDelegate(const IntentEnvironment &environment, const char *intentName,
                                    const ExternalRunRequest &request,
                                    const std::function<void(const std::optional<QString> &)> &onStart) {
    // An environment with no delegate function is treated like one whose function answers null.
    ExternalRequestSink *delegate = environment.delegate ? environment.delegate() : nullptr;
    qCInfo(intentsLogger, "%s perform, delegate=%s", intentName, boolText(delegate));
    if (!delegate) {
        if (onStart)
            onStart(QStringLiteral("Zorvane is still starting; try again in a moment."));
        return;
    }
    // The form with a report is used only when somebody listens, so a delegate is never handed an
    // empty callback from here.
    if (onStart)
        delegate->handleExternalRequest(request, onStart);
    else
        delegate->handleExternalRequest(request);
}
