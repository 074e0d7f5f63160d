#include "app/GlobalHotKeyPreset.h"

#include "core/l10n/L10n.h"

#include <QKeySequence>

const QList<GlobalHotKeyPreset> &GlobalHotKeyPresets::allCases() {
    static const QList<GlobalHotKeyPreset> cases{GlobalHotKeyPreset::off, GlobalHotKeyPreset::cmdShiftR,
                                                 GlobalHotKeyPreset::optionSpace,
                                                 GlobalHotKeyPreset::ctrlOptionR};
    return cases;
}

QString rawValue(GlobalHotKeyPreset preset) {
    switch (preset) {
    case GlobalHotKeyPreset::off:
        return QStringLiteral("off");
    case GlobalHotKeyPreset::cmdShiftR:
        return QStringLiteral("cmdShiftR");
    case GlobalHotKeyPreset::optionSpace:
        return QStringLiteral("optionSpace");
    case GlobalHotKeyPreset::ctrlOptionR:
        return QStringLiteral("ctrlOptionR");
    }
    return {};
}

std::optional<GlobalHotKeyPreset> globalHotKeyPresetFromRaw(const QString &raw) {
    for (const GlobalHotKeyPreset preset : GlobalHotKeyPresets::allCases()) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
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
    return std::nullopt;
}

QString displayName(GlobalHotKeyPreset preset) {
    if (const auto combination = keyCombination(preset))
        return QKeySequence(*combination).toString(QKeySequence::NativeText);
    return L10n::string(QStringLiteral("settings.hotkey.off"));
}
