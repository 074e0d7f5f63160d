#pragma once

#include "app/ExternalRunRequest.h"

#include <QString>

#include <functional>
#include <optional>

// The one place where links and desktop actions end: the application delegate.
class ExternalRequestSink {
public:
    // Told once whether a requested run began: with nothing when the command runs or was handed to the
    // popover (to be confirmed or given values there), or with the reason why it never starts.
    using RunStartReport = std::function<void(const std::optional<QString> &failure)>;

    virtual ~ExternalRequestSink() = default;
    virtual void handleExternalRequest(const ExternalRunRequest &request) = 0;
    // For a caller that waits for the run to begin. A sink that cannot tell says at once that it began.
    virtual void handleExternalRequest(const ExternalRunRequest &request, RunStartReport onStart) {
        handleExternalRequest(request);
        if (onStart)
            onStart(std::nullopt);
    }
};
