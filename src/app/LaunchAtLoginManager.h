#pragma once

#include "platform/LoginItemService.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Whether the application starts when the user logs in. The state lives in the system, not in the
// settings: it is read at creation (when asked to) and after each change made here, never cached beyond
// that.
class LaunchAtLoginManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    // Without a service, the XDG autostart entry of the running executable.
    explicit LaunchAtLoginManager(bool readStatus, std::unique_ptr<LoginItemService> service = nullptr,
                                  QObject *parent = nullptr);
    ~LaunchAtLoginManager() override;

    bool isEnabled() const { return m_isEnabled; }
    // The description of the last failed change in the language active now (it follows a switch);
    // absent after a change that succeeded.
    std::optional<QString> errorMessage() const;

    // Registers or unregisters the login item, then reads the state back, so that `isEnabled` shows what
    // the system reports rather than what was asked for.
    void setEnabled(bool enabled);

Q_SIGNALS:
    void isEnabledChanged();
    void errorMessageChanged();

private:
    void readStatus();
    // The failure of the last change, kept rather than its text, so that the text is worded anew.
    struct LastFailure {
        bool enabling = false;
        LoginItemService::Failure failure;

        bool operator==(const LastFailure &) const = default;
    };

    std::unique_ptr<LoginItemService> m_service;
    bool m_isEnabled = false;
    std::optional<LastFailure> m_lastFailure;
};
