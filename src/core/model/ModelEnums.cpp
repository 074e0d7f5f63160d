#include "core/model/ModelEnums.h"

#include "core/l10n/L10n.h"

#include <array>
#include <utility>

namespace {

// One table per enumeration, in case order, so that raw values and the picker order cannot drift apart.
template <typename Enum, std::size_t N> using RawTable = std::array<std::pair<Enum, const char *>, N>;

constexpr RawTable<TargetTerminal, 7> targetTerminalTable{{
    {TargetTerminal::terminalApp, "terminalApp"},
    {TargetTerminal::iTerm2, "iTerm2"},
    {TargetTerminal::ghostty, "ghostty"},
    {TargetTerminal::kitty, "kitty"},
    {TargetTerminal::wezterm, "wezterm"},
    {TargetTerminal::tmux, "tmux"},
    {TargetTerminal::background, "background"},
}};

constexpr RawTable<ExecutionMode, 3> executionModeTable{{
    {ExecutionMode::newTab, "newTab"},
    {ExecutionMode::newWindow, "newWindow"},
    {ExecutionMode::activeWindow, "activeWindow"},
}};

constexpr RawTable<EmptyDirectoryBehavior, 2> emptyDirectoryBehaviorTable{{
    {EmptyDirectoryBehavior::home, "home"},
    {EmptyDirectoryBehavior::root, "root"},
}};

constexpr RawTable<UIScale, 3> uiScaleTable{{
    {UIScale::standard, "standard"},
    {UIScale::comfortable, "comfortable"},
    {UIScale::large, "large"},
}};

constexpr RawTable<CommandColorTag, 8> commandColorTagTable{{
    {CommandColorTag::blue, "blue"},
    {CommandColorTag::green, "green"},
    {CommandColorTag::orange, "orange"},
    {CommandColorTag::red, "red"},
    {CommandColorTag::purple, "purple"},
    {CommandColorTag::teal, "teal"},
    {CommandColorTag::pink, "pink"},
    {CommandColorTag::gray, "gray"},
}};

template <typename Enum, std::size_t N> QList<Enum> casesOf(const RawTable<Enum, N> &table) {
    QList<Enum> cases;
    for (const auto &[value, raw] : table)
        cases.append(value);
    return cases;
}

template <typename Enum, std::size_t N> QString rawOf(const RawTable<Enum, N> &table, Enum value) {
    for (const auto &[candidate, raw] : table) {
        if (candidate == value)
            return QString::fromLatin1(raw);
    }
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const RawTable<Enum, N> &table, const QString &raw) {
    for (const auto &[value, text] : table) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

} // namespace

const QList<TargetTerminal> &TargetTerminals::allCases() {
    static const QList<TargetTerminal> cases = casesOf(targetTerminalTable);
    return cases;
}

const QList<ExecutionMode> &ExecutionModes::allCases() {
    static const QList<ExecutionMode> cases = casesOf(executionModeTable);
    return cases;
}

const QList<EmptyDirectoryBehavior> &EmptyDirectoryBehaviors::allCases() {
    static const QList<EmptyDirectoryBehavior> cases = casesOf(emptyDirectoryBehaviorTable);
    return cases;
}

const QList<UIScale> &UIScales::allCases() {
    static const QList<UIScale> cases = casesOf(uiScaleTable);
    return cases;
}

const QList<CommandColorTag> &CommandColorTags::allCases() {
    static const QList<CommandColorTag> cases = casesOf(commandColorTagTable);
    return cases;
}

QString rawValue(TargetTerminal value) {
    return rawOf(targetTerminalTable, value);
}
QString rawValue(ExecutionMode value) {
    return rawOf(executionModeTable, value);
}
QString rawValue(EmptyDirectoryBehavior value) {
    return rawOf(emptyDirectoryBehaviorTable, value);
}
QString rawValue(UIScale value) {
    return rawOf(uiScaleTable, value);
}
QString rawValue(CommandColorTag value) {
    return rawOf(commandColorTagTable, value);
}

std::optional<TargetTerminal> targetTerminalFromRaw(const QString &raw) {
    return fromRaw(targetTerminalTable, raw);
}
std::optional<ExecutionMode> executionModeFromRaw(const QString &raw) {
    return fromRaw(executionModeTable, raw);
}
std::optional<EmptyDirectoryBehavior> emptyDirectoryBehaviorFromRaw(const QString &raw) {
    return fromRaw(emptyDirectoryBehaviorTable, raw);
}
std::optional<UIScale> uiScaleFromRaw(const QString &raw) {
    return fromRaw(uiScaleTable, raw);
}
std::optional<CommandColorTag> commandColorTagFromRaw(const QString &raw) {
    return fromRaw(commandColorTagTable, raw);
}

QString displayName(EmptyDirectoryBehavior value) {
    switch (value) {
    case EmptyDirectoryBehavior::home:
        return L10n::string("empty_dir.home");
    case EmptyDirectoryBehavior::root:
        return L10n::string("empty_dir.root");
    }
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
