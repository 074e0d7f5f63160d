#pragma once

#include "platform/UserDefaults.h"

#include <QHash>

// Settings kept in memory only: for tests, and where no settings file can be kept.
class InMemoryUserDefaults final : public UserDefaults {
public:
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};
