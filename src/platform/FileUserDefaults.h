#pragma once

#include "platform/UserDefaults.h"

#include <memory>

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
