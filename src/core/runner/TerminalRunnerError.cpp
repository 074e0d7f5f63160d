/*
 * Builds the errors a run can end with and turns them into texts for the user and names for logs.
 * Each factory wraps one payload struct in the variant; errorDescription and recoverySuggestion
 * then visit that variant with one handler per case, which picks a text key and fills in the
 * payload. A case added to the variant does not compile until both visits handle it. The names
 * from rawValue do not depend on the language and come from a table of their own, which has to be
 * extended by hand.
 */
#include "core/runner/TerminalRunnerError.h"

#include "core/l10n/L10n.h"
#include "core/model/RawValueTable.h"
#include "core/model/TerminalCatalogue.h"

namespace {

// Joins several lambdas into one object whose call operators form a single overload set, so
// std::visit picks the handler by the payload's type. Without the using declaration, operators
// inherited from different bases would make the call ambiguous.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Spelled out for compilers that do not deduce an aggregate's arguments yet (clang before 17).
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

// The inner braces build the payload and the outer ones the error around it, which works because
// the constructor taking a Payload is not explicit. The factories below do the same.
TerminalRunnerError TerminalRunnerError::terminalNotInstalled(TargetTerminal terminal) {
    return {TerminalNotInstalled{terminal}};
}

TerminalRunnerError TerminalRunnerError::automationPermissionDenied(TargetTerminal terminal) {
    return {AutomationPermissionDenied{terminal}};
}

TerminalRunnerError TerminalRunnerError::automationConsentRequired(TargetTerminal terminal) {
    return {AutomationConsentRequired{terminal}};
}

// The code may be absent; errorDescription then uses a text that has no place for a number.
TerminalRunnerError TerminalRunnerError::appleScriptExecutionFailed(std::optional<std::int64_t> code,
                                                                    const QString &message) {
    return {AppleScriptExecutionFailed{code, message}};
}

// The output is kept whole in the payload and shortened only when the description is made, so
// payload() still gives all of it.
TerminalRunnerError TerminalRunnerError::backgroundCommandFailed(std::int32_t exitCode,
                                                                 const QString &output) {
    return {BackgroundCommandFailed{exitCode, output}};
}

// The message is more than display text: recoverySuggestion searches it for tmux's own wording, so
// callers should pass the program's output on unchanged.
TerminalRunnerError TerminalRunnerError::launchFailed(TargetTerminal terminal, const QString &message) {
    return {LaunchFailed{terminal, message}};
}

TerminalRunnerError TerminalRunnerError::emptyCommand() {
    return {EmptyCommand{}};
}

TerminalRunnerError TerminalRunnerError::appleScriptCompilationFailed() {
    return {AppleScriptCompilationFailed{}};
}

TerminalRunnerError TerminalRunnerError::backgroundCancelled() {
    return {BackgroundCancelled{}};
}

// Both parameters have the same type, so swapped arguments would still compile: the length comes
// first, then the limit.
TerminalRunnerError TerminalRunnerError::commandTooLong(qsizetype length, qsizetype limit) {
    return {CommandTooLong{length, limit}};
}

TerminalRunnerError TerminalRunnerError::nulCharacter() {
    return {NulCharacter{}};
}

// Every argument goes in as text: numbers in decimal, terminals by their display name.
QString TerminalRunnerError::errorDescription() const {
    // Every handler here returns a QString, so the common return type std::visit requires is
    // deduced without being spelled out.
    return std::visit(
        Overloaded{
            [](const TerminalNotInstalled &e) {
                return L10n::format("error.terminal_not_installed.desc", displayName(e.terminal));
            },
            [](const AutomationPermissionDenied &e) {
                return L10n::format("error.automation_denied.desc", displayName(e.terminal));
            },
            [](const AutomationConsentRequired &e) {
                return L10n::format("error.automation_consent.desc", displayName(e.terminal));
            },
            [](const AppleScriptExecutionFailed &e) {
                // Tests whether a code is present, not its value, so a code of 0 is still shown as
                // a number.
                if (e.code) {
                    return L10n::format("error.applescript_exec.code.desc", QString::number(*e.code),
                                        e.message);
                }
                return L10n::format("error.applescript_exec.desc", e.message);
            },
            [](const BackgroundCommandFailed &e) {
                // Quoted in part: the whole output stays in the history of background runs.
                return L10n::format("error.background_failed.desc", QString::number(e.exitCode),
                                    L10n::excerpt(e.output));
            },
            [](const LaunchFailed &e) {
                return L10n::format("error.launch_failed.desc", displayName(e.terminal), e.message);
            },
            [](const EmptyCommand &) { return L10n::string("error.empty_command.desc"); },
            [](const AppleScriptCompilationFailed &) {
                return L10n::string("error.applescript_compile.desc");
            },
            [](const BackgroundCancelled &) { return L10n::string("background.stopped"); },
            [](const CommandTooLong &e) {
                // QString::number adds no group separators: 262144 appears as "262144" in every
                // language.
                return L10n::format("error.command_too_long.desc", QString::number(e.length),
                                    QString::number(e.limit));
            },
            [](const NulCharacter &) { return L10n::string("error.nul_character.desc"); },
        },
        m_payload);
}

// Each handler spells out its return type because std::visit needs the same one from all of them.
// Left to deduction, most would give QString and the cancelled case std::nullopt_t, which does not
// compile.
std::optional<QString> TerminalRunnerError::recoverySuggestion() const {
    return std::visit(
        Overloaded{
            [](const TerminalNotInstalled &e) -> std::optional<QString> {
                return L10n::format("error.terminal_not_installed.recovery", displayName(e.terminal));
            },
            [](const AutomationPermissionDenied &e) -> std::optional<QString> {
                return L10n::format("error.automation_denied.recovery", displayName(e.terminal));
            },
            [](const AutomationConsentRequired &e) -> std::optional<QString> {
                return L10n::format("error.automation_consent.recovery", displayName(e.terminal));
            },
            [](const AppleScriptExecutionFailed &) -> std::optional<QString> {
                // Shares its advice with a failed compilation; neither the code nor the message
                // changes it.
                return L10n::string("error.applescript_generic.recovery");
            },
            [](const BackgroundCommandFailed &) -> std::optional<QString> {
                return L10n::string("error.background_failed.recovery");
            },
            [](const LaunchFailed &e) -> std::optional<QString> {
                // A full window is not cured by reinstalling tmux or by trying again.
                if (e.terminal == TargetTerminal::tmux &&
                    e.message.contains(QLatin1String("no space for new pane"), Qt::CaseInsensitive))
                    return L10n::string("error.tmux_no_space.recovery");
                // Reached by every other terminal, and by tmux when its message says something
                // else: "exit 1" ends up here, while "no space for new pane" gets the text above.
                return L10n::format("error.launch_failed.recovery", displayName(e.terminal));
            },
            [](const EmptyCommand &) -> std::optional<QString> {
                return L10n::string("error.empty_command.recovery");
            },
            [](const AppleScriptCompilationFailed &) -> std::optional<QString> {
                return L10n::string("error.applescript_generic.recovery");
            },
            [](const BackgroundCancelled &) -> std::optional<QString> { return std::nullopt; },
            [](const CommandTooLong &) -> std::optional<QString> {
                return L10n::string("error.command_too_long.recovery");
            },
            [](const NulCharacter &) -> std::optional<QString> {
                return L10n::string("error.nul_character.recovery");
            },
        },
        m_payload);
}

// The names are written out, so renaming an enumerator leaves the logged text as it was until its
// row is changed too.
QString rawValue(TerminalRunnerError::Kind kind) {
    using Kind = TerminalRunnerError::Kind;
    // Each row pairs a kind with its name, so the lookup does not need the rows in enum order. A
    // new kind needs a row and a higher count.
    static constexpr RawValues::Table<Kind, 11> kindTable{{
        {Kind::terminalNotInstalled, "terminalNotInstalled"},
        {Kind::automationPermissionDenied, "automationPermissionDenied"},
        {Kind::automationConsentRequired, "automationConsentRequired"},
        {Kind::appleScriptExecutionFailed, "appleScriptExecutionFailed"},
        {Kind::backgroundCommandFailed, "backgroundCommandFailed"},
        {Kind::launchFailed, "launchFailed"},
        {Kind::emptyCommand, "emptyCommand"},
        {Kind::appleScriptCompilationFailed, "appleScriptCompilationFailed"},
        {Kind::backgroundCancelled, "backgroundCancelled"},
        {Kind::nulCharacter, "nulCharacter"},
        {Kind::commandTooLong, "commandTooLong"},
    }};
    return RawValues::raw(kindTable, kind);
}
