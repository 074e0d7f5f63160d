#pragma once

#include <QString>

#include <expected>

// Starting the application when the user logs in.
class LoginItemService {
public:
    enum class Status {
        notRegistered,
        enabled,
        // Registered, but the desktop has it turned off (the user switched it off in the desktop's
        // settings).
        disabled,
    };

    struct Failure {
        // The file or resource that could not be changed.
        QString path;
        // The system's reason, as it gives it.
        QString reason;
        // The system's error number behind it, 0 where none is known; the text shown is chosen by it.
        int errorNumber = 0;

        bool operator==(const Failure &) const = default;
    };

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    virtual std::expected<void, Failure> registerItem() = 0;
    // Succeeds when nothing is registered.
    virtual std::expected<void, Failure> unregisterItem() = 0;
};
