#pragma once

#include <utility>

// The rule of every set of services a class is handed: what the caller gave (most often a test's fake) is
// kept, and each member left empty takes the application's own.
template <typename Service, typename Fallback> void fillDefault(Service &service, Fallback &&fallback) {
    if (!service)
        service = std::forward<Fallback>(fallback);
}
