#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <optional>

// The choice of global hot key. Command maps to Ctrl, Option to Alt and Control to Super (Qt's Meta), the
// usual translation of these combinations to a PC keyboard.
enum class GlobalHotKeyPreset { off, cmdShiftR, optionSpace, ctrlOptionR };

namespace GlobalHotKeyPresets {
// Every case in the order of the settings window's picker.
const QList<GlobalHotKeyPreset> &allCases();
} // namespace GlobalHotKeyPresets

QString rawValue(GlobalHotKeyPreset preset);
// Exactly one of the four raw values; the match is case-sensitive.
std::optional<GlobalHotKeyPreset> globalHotKeyPresetFromRaw(const QString &raw);

// The combination to grab; absent for `off`.
std::optional<QKeyCombination> keyCombination(GlobalHotKeyPreset preset);

// The combination as the platform writes key combinations ("Ctrl+Shift+R"); `off` is the localised
// "settings.hotkey.off".
QString displayName(GlobalHotKeyPreset preset);
