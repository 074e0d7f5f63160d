/*
 * Backs five enumerations with one table each, pairing a case with its stored text. The lists of
 * cases and the conversions in both directions read the same table, so they agree as long as each
 * case has exactly one row. The texts shown to the user are separate: they come from L10n through
 * a switch and can change without touching the raw values.
 */
#include "core/model/ModelEnums.h"

#include "core/l10n/L10n.h"
#include "core/model/RawValueTable.h"

namespace {

// The row count is part of the type, so change it together with the rows. Too small a count fails
// to compile; too large a one compiles and leaves a last row with a null text and the value zero,
// which an empty raw text would then match as the first case.
constexpr RawValues::Table<TargetTerminal, 7> targetTerminalTable{{
    {TargetTerminal::terminalApp, "terminalApp"},
    {TargetTerminal::iTerm2, "iTerm2"},
    {TargetTerminal::ghostty, "ghostty"},
    {TargetTerminal::kitty, "kitty"},
    {TargetTerminal::wezterm, "wezterm"},
    {TargetTerminal::tmux, "tmux"},
    {TargetTerminal::background, "background"},
}};

constexpr RawValues::Table<ExecutionMode, 3> executionModeTable{{
    {ExecutionMode::newTab, "newTab"},
    {ExecutionMode::newWindow, "newWindow"},
    {ExecutionMode::activeWindow, "activeWindow"},
}};

constexpr RawValues::Table<EmptyDirectoryBehavior, 2> emptyDirectoryBehaviorTable{{
    {EmptyDirectoryBehavior::home, "home"},
    {EmptyDirectoryBehavior::root, "root"},
}};

constexpr RawValues::Table<UIScale, 3> uiScaleTable{{
    {UIScale::standard, "standard"},
    {UIScale::comfortable, "comfortable"},
    {UIScale::large, "large"},
}};

constexpr RawValues::Table<CommandColorTag, 8> commandColorTagTable{{
    {CommandColorTag::blue, "blue"},
    {CommandColorTag::green, "green"},
    {CommandColorTag::orange, "orange"},
    {CommandColorTag::red, "red"},
    {CommandColorTag::purple, "purple"},
    {CommandColorTag::teal, "teal"},
    {CommandColorTag::pink, "pink"},
    {CommandColorTag::gray, "gray"},
}};

} // namespace

// The list is built on the first call and shared afterwards; C++ makes that first build
// thread-safe. Callers get a reference to the shared list, not one of their own.
const QList<TargetTerminal> &TargetTerminals::allCases() {
    static const QList<TargetTerminal> cases = RawValues::cases(targetTerminalTable);
    return cases;
}

const QList<ExecutionMode> &ExecutionModes::allCases() {
    static const QList<ExecutionMode> cases = RawValues::cases(executionModeTable);
    return cases;
}

const QList<EmptyDirectoryBehavior> &EmptyDirectoryBehaviors::allCases() {
    static const QList<EmptyDirectoryBehavior> cases = RawValues::cases(emptyDirectoryBehaviorTable);
    return cases;
}

const QList<UIScale> &UIScales::allCases() {
    static const QList<UIScale> cases = RawValues::cases(uiScaleTable);
    return cases;
}

const QList<CommandColorTag> &CommandColorTags::allCases() {
    static const QList<CommandColorTag> cases = RawValues::cases(commandColorTagTable);
    return cases;
}

// Scans the table for the value; a value without a row gives a null string rather than an error,
// so a forgotten row shows up only as missing text.
QString rawValue(TargetTerminal value) {
    return RawValues::raw(targetTerminalTable, value);
}
QString rawValue(ExecutionMode value) {
    return RawValues::raw(executionModeTable, value);
}
QString rawValue(EmptyDirectoryBehavior value) {
    return RawValues::raw(emptyDirectoryBehaviorTable, value);
}
QString rawValue(UIScale value) {
    return RawValues::raw(uiScaleTable, value);
}
QString rawValue(CommandColorTag value) {
    return RawValues::raw(commandColorTagTable, value);
}

// Text that matches no row, including empty text, gives nullopt, and the choice of a default is
// left to the caller: "kitty" is found, "Kitty" is not.
std::optional<TargetTerminal> targetTerminalFromRaw(QAnyStringView raw) {
    return RawValues::fromRaw(targetTerminalTable, raw);
}
std::optional<ExecutionMode> executionModeFromRaw(QAnyStringView raw) {
    return RawValues::fromRaw(executionModeTable, raw);
}
std::optional<EmptyDirectoryBehavior> emptyDirectoryBehaviorFromRaw(QAnyStringView raw) {
    return RawValues::fromRaw(emptyDirectoryBehaviorTable, raw);
}
std::optional<UIScale> uiScaleFromRaw(QAnyStringView raw) {
    return RawValues::fromRaw(uiScaleTable, raw);
}
std::optional<CommandColorTag> commandColorTagFromRaw(QAnyStringView raw) {
    return RawValues::fromRaw(commandColorTagTable, raw);
}

QString displayName(EmptyDirectoryBehavior value) {
    switch (value) {
    case EmptyDirectoryBehavior::home:
        return L10n::string("empty_dir.home");
    case EmptyDirectoryBehavior::root:
        return L10n::string("empty_dir.root");
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer. With
    // no default label, a compiler's switch warning can point out a case added later and not
    // handled here.
    return {};
}

QString displayName(UIScale value) {
    switch (value) {
    case UIScale::standard:
        return L10n::string("settings.scale.standard");
    case UIScale::comfortable:
        return L10n::string("settings.scale.comfortable");
    case UIScale::large:
        return L10n::string("settings.scale.large");
    }
    return {};
}
