#pragma once

#include <QString>
#include <QStringList>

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

// Looks an identifier up through a table of executable names and desktop-entry ids, first on PATH and
// then in the XDG application folders ($XDG_DATA_HOME/applications, $XDG_DATA_DIRS/*/applications).
class XdgWorkspaceLookup final : public WorkspaceLookup {
public:
    struct Entry {
        QStringList executableNames;
        QStringList desktopEntryIds;
    };

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override;

    static std::optional<Entry> entryFor(const QString &bundleIdentifier);
};
