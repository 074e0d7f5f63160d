#pragma once

#include <QString>

#include <optional>

// Recognises the Terminal scripts that Zorvane's runner builds and nothing else.
namespace TerminalScript {

// The shell line of a Terminal script built by the runner (new window, active window or new tab), or
// nothing when the text is any other script.
std::optional<QString> commandOf(const QString &script);

// The application a script is addressed to by its opening "tell application id "..."", if it has one.
std::optional<QString> addressedApplication(const QString &script);

} // namespace TerminalScript
