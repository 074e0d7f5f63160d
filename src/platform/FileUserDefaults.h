#pragma once

#include "platform/UserDefaults.h"

#include <memory>
#include <optional>

// Settings in an INI file that only the user may read: $XDG_CONFIG_HOME/zorvane/zorvane.conf.
class FileUserDefaults final : public UserDefaults {
public:
    // The default file when `path` is empty.
    explicit FileUserDefaults(const QString &path = {});
    ~FileUserDefaults() override;

    static QString defaultPath();
    QString path() const;

    // What was wrong with the file when it was first looked at in this process: a file that could not be
    // read, moved aside to `keptAs` before new settings were written, or something that could be neither
    // read nor moved (a pipe or a folder in the file's place), left alone while the settings last only
    // until the process ends.
    struct Problem {
        enum Kind { unused, setAside } kind;
        QString keptAs;
    };
    const std::optional<Problem> &problem() const;

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
