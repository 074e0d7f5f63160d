/*
 * One table pairs the hot key presets with their raw texts and serves the listing and the
 * conversion both ways, while a separate switch gives the key combination from which the display
 * name is built. A new preset needs both a table row and a switch case.
 */
#include "app/GlobalHotKeyPreset.h"

#include "core/l10n/L10n.h"
#include "core/model/RawValueTable.h"

#include <QKeySequence>

namespace {

// HotKeyManager stores these texts, so after renaming one, an existing choice of it would read as
// cmdShiftR.
constexpr RawValues::Table<GlobalHotKeyPreset, 4> globalHotKeyPresetTable{{
    {GlobalHotKeyPreset::off, "off"},
    {GlobalHotKeyPreset::cmdShiftR, "cmdShiftR"},
    {GlobalHotKeyPreset::optionSpace, "optionSpace"},
    {GlobalHotKeyPreset::ctrlOptionR, "ctrlOptionR"},
}};

} // namespace

const QList<GlobalHotKeyPreset> &GlobalHotKeyPresets::allCases() {
    static const QList<GlobalHotKeyPreset> cases = RawValues::cases(globalHotKeyPresetTable);
    return cases;
}

QString rawValue(GlobalHotKeyPreset preset) {
    return RawValues::raw(globalHotKeyPresetTable, preset);
}

std::optional<GlobalHotKeyPreset> globalHotKeyPresetFromRaw(const QString &raw) {
    return RawValues::fromRaw(globalHotKeyPresetTable, raw);
}

std::optional<QKeyCombination> keyCombination(GlobalHotKeyPreset preset) {
    switch (preset) {
    case GlobalHotKeyPreset::off:
        return std::nullopt;
    case GlobalHotKeyPreset::cmdShiftR:
        return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R);
    case GlobalHotKeyPreset::optionSpace:
        return QKeyCombination(Qt::AltModifier, Qt::Key_Space);
    case GlobalHotKeyPreset::ctrlOptionR:
        return QKeyCombination(Qt::MetaModifier | Qt::AltModifier, Qt::Key_R);
    }
    // Reached only by a value outside the enumeration, which is then treated like `off`.
    return std::nullopt;
}

QString displayName(GlobalHotKeyPreset preset) {
    if (const auto combination = keyCombination(preset))
        return QKeySequence(*combination).toString(QKeySequence::NativeText);
    return L10n::string(QStringLiteral("settings.hotkey.off"));
}
