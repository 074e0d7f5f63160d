#pragma once

#include "platform/WorkspaceLookup.h"

#include <QStringList>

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
