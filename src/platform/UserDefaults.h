#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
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

// Settings kept in memory only; for tests.
class InMemoryUserDefaults final : public UserDefaults {
public:
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

// Settings in an INI file that only the user may read: $XDG_CONFIG_HOME/zorvane/zorvane.conf.
class FileUserDefaults final : public UserDefaults {
public:
    // The default file when `path` is empty.
    explicit FileUserDefaults(const QString &path = {});
    ~FileUserDefaults() override;

    static QString defaultPath();
    QString path() const;

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
