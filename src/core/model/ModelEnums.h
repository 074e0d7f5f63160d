#pragma once

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <optional>

// Every enumeration below has text raw values equal to its case names; conversion from a raw value is an
// exact, case-sensitive match. allCases() lists the cases in the order every picker offers them.

enum class TargetTerminal { terminalApp, iTerm2, ghostty, kitty, wezterm, tmux, background };
enum class ExecutionMode { newTab, newWindow, activeWindow };
enum class EmptyDirectoryBehavior { home, root };
enum class UIScale { standard, comfortable, large };
enum class CommandColorTag { blue, green, orange, red, purple, teal, pink, gray };

namespace TargetTerminals {
const QList<TargetTerminal> &allCases();
}
namespace ExecutionModes {
const QList<ExecutionMode> &allCases();
}
namespace EmptyDirectoryBehaviors {
const QList<EmptyDirectoryBehavior> &allCases();
}
namespace UIScales {
const QList<UIScale> &allCases();
}
namespace CommandColorTags {
const QList<CommandColorTag> &allCases();
}

QString rawValue(TargetTerminal value);
QString rawValue(ExecutionMode value);
QString rawValue(EmptyDirectoryBehavior value);
QString rawValue(UIScale value);
QString rawValue(CommandColorTag value);

std::optional<TargetTerminal> targetTerminalFromRaw(QAnyStringView raw);
// Exact raw values only; the legacy "newWindowOrTab" is the JSON reader's business (executionModeFromJson).
std::optional<ExecutionMode> executionModeFromRaw(QAnyStringView raw);
std::optional<EmptyDirectoryBehavior> emptyDirectoryBehaviorFromRaw(QAnyStringView raw);
std::optional<UIScale> uiScaleFromRaw(QAnyStringView raw);
std::optional<CommandColorTag> commandColorTagFromRaw(QAnyStringView raw);

// Display names looked up in the active language.
QString displayName(EmptyDirectoryBehavior value);
QString displayName(UIScale value);
