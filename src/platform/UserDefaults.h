#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The user's settings, a flat key-value store. Values are QString, bool, int and QVariantMap.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // An invalid QVariant when nothing is stored under `key`.
    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    bool contains(const QString &key) const { return value(key).isValid(); }
    // The stored text; absent when nothing or something other than text is stored.
    std::optional<QString> string(const QString &key) const;
    // The stored Boolean, or `fallback` when nothing is stored.
    bool boolValue(const QString &key, bool fallback = false) const;
};
