#pragma once

#include "core/model/ModelEnums.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// Why a run did not succeed. Each case carries what its texts need; equality compares case and payload.
class TerminalRunnerError {
public:
    enum class Kind {
        terminalNotInstalled,
        automationPermissionDenied,
        automationConsentRequired,
        appleScriptExecutionFailed,
        backgroundCommandFailed,
        launchFailed,
        emptyCommand,
        appleScriptCompilationFailed,
        backgroundCancelled,
        nulCharacter,
        commandTooLong,
    };

    struct TerminalNotInstalled {
        TargetTerminal terminal;
        bool operator==(const TerminalNotInstalled &) const = default;
    };
    struct AutomationPermissionDenied {
        TargetTerminal terminal;
        bool operator==(const AutomationPermissionDenied &) const = default;
    };
    struct AutomationConsentRequired {
        TargetTerminal terminal;
        bool operator==(const AutomationConsentRequired &) const = default;
    };
    struct AppleScriptExecutionFailed {
        std::optional<std::int64_t> code;
        QString message;
        bool operator==(const AppleScriptExecutionFailed &) const = default;
    };
    struct BackgroundCommandFailed {
        std::int32_t exitCode = 0;
        QString output;
        bool operator==(const BackgroundCommandFailed &) const = default;
    };
    struct LaunchFailed {
        TargetTerminal terminal;
        QString message;
        bool operator==(const LaunchFailed &) const = default;
    };
    struct EmptyCommand {
        bool operator==(const EmptyCommand &) const = default;
    };
    struct AppleScriptCompilationFailed {
        bool operator==(const AppleScriptCompilationFailed &) const = default;
    };
    struct BackgroundCancelled {
        bool operator==(const BackgroundCancelled &) const = default;
    };
    // The line holds a NUL character, which no shell takes: it would run only up to it.
    struct NulCharacter {
        bool operator==(const NulCharacter &) const = default;
    };
    // The line in bytes of UTF-8, and the most that one argument of a new process may hold.
    struct CommandTooLong {
        qsizetype length = 0;
        qsizetype limit = 0;
        bool operator==(const CommandTooLong &) const = default;
    };

    // Alternatives in the order of Kind, so index() is the kind.
    using Payload =
        std::variant<TerminalNotInstalled, AutomationPermissionDenied, AutomationConsentRequired,
                     AppleScriptExecutionFailed, BackgroundCommandFailed, LaunchFailed, EmptyCommand,
                     AppleScriptCompilationFailed, BackgroundCancelled, NulCharacter, CommandTooLong>;

    static TerminalRunnerError terminalNotInstalled(TargetTerminal terminal);
    static TerminalRunnerError automationPermissionDenied(TargetTerminal terminal);
    static TerminalRunnerError automationConsentRequired(TargetTerminal terminal);
    static TerminalRunnerError appleScriptExecutionFailed(std::optional<std::int64_t> code,
                                                          const QString &message);
    static TerminalRunnerError backgroundCommandFailed(std::int32_t exitCode, const QString &output);
    static TerminalRunnerError launchFailed(TargetTerminal terminal, const QString &message);
    static TerminalRunnerError emptyCommand();
    static TerminalRunnerError appleScriptCompilationFailed();
    static TerminalRunnerError backgroundCancelled();
    static TerminalRunnerError nulCharacter();
    static TerminalRunnerError commandTooLong(qsizetype length, qsizetype limit);

    TerminalRunnerError(Payload payload) : m_payload(std::move(payload)) {}

    Kind kind() const { return static_cast<Kind>(m_payload.index()); }
    const Payload &payload() const { return m_payload; }
    // The payload of one case, or nullptr when the error is another case.
    template <typename Case> const Case *as() const { return std::get_if<Case>(&m_payload); }

    // Localised in the active language; safe from any thread. Always present.
    QString errorDescription() const;
    QString description() const { return errorDescription(); }
    // Absent only for backgroundCancelled.
    std::optional<QString> recoverySuggestion() const;

    bool operator==(const TerminalRunnerError &) const = default;

private:
    Payload m_payload;
};

// The case name, for logs and test output.
QString rawValue(TerminalRunnerError::Kind kind);
