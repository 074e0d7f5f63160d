#pragma once

#include "platform/LoginItemService.h"

#include <QString>
#include <QStringList>

#include <optional>

// The login item as an XDG autostart entry, "zorvane.desktop" in $XDG_CONFIG_HOME/autostart, whose Exec
// line starts this executable.
class XdgAutostartEntry final : public LoginItemService {
public:
    // Empty arguments take the defaults: $XDG_CONFIG_HOME/autostart and the running executable.
    explicit XdgAutostartEntry(QString autostartFolder = {}, QString executablePath = {});

    QString filePath() const;
    const QString &executablePath() const { return m_executablePath; }

    Status status() const override;
    std::expected<void, Failure> registerItem() override;
    std::expected<void, Failure> unregisterItem() override;

    // The entry's text for this executable.
    QString entryText() const;

    // One Exec value for `arguments`, quoted and escaped by the desktop-entry rules: an argument with a
    // reserved character is double-quoted with '"', '`', '$' and '\' escaped inside, '%' is doubled, and
    // the string-value escapes are applied last.
    static QString execValue(const QStringList &arguments);
    // The arguments of an Exec value, undoing execValue(); absent for an unterminated quote or escape.
    static std::optional<QStringList> execArguments(const QString &value);

private:
    QString m_folder;
    QString m_executablePath;
};
