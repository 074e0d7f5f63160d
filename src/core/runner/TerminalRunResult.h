#pragma once

#include "core/runner/TerminalRunnerError.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <variant>

// What a successful run reports. Each branch fills only its own field.
struct TerminalRunResult {
    // A Terminal run asked for a new tab was opened as a new window instead.
    bool usedWindowFallbackForTerminalTab = false;
    // The trimmed output of a background run; absent when it printed nothing.
    std::optional<QString> backgroundOutput;
    // The detached tmux session that a tmux run had to create.
    std::optional<QString> tmuxDetachedSession;

    bool operator==(const TerminalRunResult &) const = default;
};

// A failure of the platform that a branch passes on unchanged rather than as a TerminalRunnerError: a
// background shell that cannot be started, a launch script that cannot be written. The store shows it as
// appleScriptExecutionFailed with no code and this description.
struct PlatformRunError {
    QString localizedDescription;

    bool operator==(const PlatformRunError &) const = default;
};

using TerminalRunFailure = std::variant<TerminalRunnerError, PlatformRunError>;
using TerminalRunOutcome = std::expected<TerminalRunResult, TerminalRunFailure>;

// What a launcher process reported: its termination status and its trimmed output. Status -1 means that it
// could not be started or was stopped at the time limit.
struct ProcessOutcome {
    std::int32_t status = 0;
    QString output;

    bool operator==(const ProcessOutcome &) const = default;
};
