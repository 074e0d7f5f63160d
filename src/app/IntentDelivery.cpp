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
                                    const ExternalRunRequest &request) {
    ExternalRequestSink *delegate = environment.delegate ? environment.delegate() : nullptr;
    qCInfo(intentsLogger, "%s perform, delegate=%s", intentName, boolText(delegate));
    if (!delegate)
        return;
    delegate->handleExternalRequest(request);
}
