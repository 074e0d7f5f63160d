#include "platform/UserDefaults.h"

std::optional<QString> UserDefaults::string(const QString &key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

bool UserDefaults::boolValue(const QString &key, bool fallback) const {
    const QVariant stored = value(key);
    if (!stored.isValid())
        return fallback;
    // The INI file gives Booleans back as the texts "true" and "false".
    if (stored.typeId() == QMetaType::QString)
        return stored.toString() == QLatin1String("true");
    return stored.toBool();
}
