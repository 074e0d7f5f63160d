#pragma once

#include "app/ReleaseFeed.h"

#include <QString>

// What the updater tells the user. Kept behind this interface so that tests answer without windows.
class UpdateNotifier {
public:
    virtual ~UpdateNotifier() = default;

    // A newer release exists. A gentle reminder must not take the focus from what the user is doing.
    virtual void showUpdateAvailable(const ReleaseInfo &release, bool gentle) = 0;
    // Answers to a check the user asked for; scheduled checks never show these.
    virtual void showUpToDate() = 0;
    virtual void showCheckFailed(const QString &description) = 0;
};
