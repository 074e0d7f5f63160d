#pragma once

#include "app/ExternalRunRequest.h"

// The one place where links and desktop actions end: the application delegate.
class ExternalRequestSink {
public:
    virtual ~ExternalRequestSink() = default;
    virtual void handleExternalRequest(const ExternalRunRequest &request) = 0;
};
