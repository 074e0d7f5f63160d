#pragma once

#include "core/model/ModelEnums.h"

// What the desktop lets this application do with other applications before a run: drive a terminal with
// scripts, and press keys in it. Linux (X11) has no such gates, so the system's answers are "permitted"
// and "trusted"; tests supply their own to reach every branch. Safe from any thread.
class RunnerPermissions {
public:
    enum class AutomationStatus { permitted, denied, consentRequired };

    virtual ~RunnerPermissions() = default;

    // May block while the desktop asks the user.
    virtual AutomationStatus automationPermission(TargetTerminal terminal) const = 0;
    // Never prompts.
    virtual bool isAccessibilityTrusted() const = 0;

    static const RunnerPermissions &system();
};
