#pragma once

// The updater's questions to the application about how to present its findings.
class UpdaterUserDriverDelegate {
public:
    virtual ~UpdaterUserDriverDelegate() = default;
    // True when a release found by a scheduled check may be announced as a gentle reminder.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
};
