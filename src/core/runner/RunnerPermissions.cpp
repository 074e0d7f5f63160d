/*
 * Answers both permission questions with constants, asking nothing of the desktop; one stateless
 * object, made on the first system() call, serves every caller.
 */
#include "core/runner/RunnerPermissions.h"

namespace {

class LinuxRunnerPermissions final : public RunnerPermissions {
public:
    AutomationStatus automationPermission(TargetTerminal) const override {
        return AutomationStatus::permitted;
    }
    bool isAccessibilityTrusted() const override { return true; }
};

} // namespace

const RunnerPermissions &RunnerPermissions::system() {
    static const LinuxRunnerPermissions permissions;
    return permissions;
}
