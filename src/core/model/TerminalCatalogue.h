#pragma once

#include "core/model/ModelEnums.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class WorkspaceLookup;

// What each terminal is and can do. Nothing is cached: every call looks again, so a terminal installed or
// removed while Zorvane runs is seen at the next use. Safe to call from any thread.

// The terminal's own name; `background` is the localised "terminal.background".
QString displayName(TargetTerminal terminal);
// The bundle identifier that the workspace lookup knows the terminal by; absent for tmux and background.
std::optional<QString> bundleIdentifier(TargetTerminal terminal);
// The application file name of the fixed-folder fallback ("Utilities/Terminal.app", "iTerm.app", ...).
std::optional<QString> applicationFileName(TargetTerminal terminal);

// Where the terminal's application is: the workspace lookup first, then the fixed folders.
std::optional<QString> applicationURL(TargetTerminal terminal);
std::optional<QString> applicationURL(TargetTerminal terminal, const WorkspaceLookup &workspace);

bool isInstalled(TargetTerminal terminal);
bool isInstalled(TargetTerminal terminal, const WorkspaceLookup &workspace);

const QList<ExecutionMode> &supportedExecutionModes(TargetTerminal terminal);
// The mode itself when supported, else the first supported mode; background returns it unchanged.
ExecutionMode normalizedExecutionMode(TargetTerminal terminal, ExecutionMode mode);

namespace TargetTerminals {
// The fixed places where tmux is looked for, in order; the user's PATH is not consulted.
const QStringList &tmuxCandidatePaths();
std::optional<QString> tmuxExecutablePath();
std::optional<QString> tmuxExecutablePath(const QStringList &candidates);

// iTerm2 when its application is found, else Terminal.
TargetTerminal preferredDefault();
TargetTerminal preferredDefault(const WorkspaceLookup &workspace);
} // namespace TargetTerminals

QString displayName(ExecutionMode mode);
QString shortName(ExecutionMode mode);
QString helperText(ExecutionMode mode);
