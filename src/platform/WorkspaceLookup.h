#pragma once

#include <QString>

#include <optional>

// Finds the application that the desktop knows for a bundle identifier. Nothing is cached: every call
// looks again, so a program installed while Zorvane runs is seen at once.
class WorkspaceLookup {
public:
    virtual ~WorkspaceLookup() = default;
    // The application's executable path; absent when the identifier is unknown or nothing is installed.
    virtual std::optional<QString> applicationPath(const QString &bundleIdentifier) const = 0;

    // The lookup used by the application.
    static const WorkspaceLookup &system();
};
