/*
 * Switches starting at login through a login item service and keeps two results: the state the
 * service reports and the failure of the last change. The error text is built only when asked for.
 */
#include "app/LaunchAtLoginManager.h"

#include "core/l10n/L10n.h"
#include "core/model/AssignAndNotify.h"
#include "platform/LoginItemService.h"
#include "platform/linux/XdgAutostartEntry.h"

LaunchAtLoginManager::LaunchAtLoginManager(bool readStatus, std::unique_ptr<LoginItemService> service,
                                           QObject *parent)
    : QObject(parent), m_service(std::move(service)) {
    if (!m_service)
        m_service = std::make_unique<XdgAutostartEntry>();
    // Without this read, isEnabled stays false until the first change, whatever the system holds.
    if (readStatus)
        this->readStatus();
}

LaunchAtLoginManager::~LaunchAtLoginManager() = default;

void LaunchAtLoginManager::setEnabled(bool enabled) {
    const auto result = enabled ? m_service->registerItem() : m_service->unregisterItem();
    // Success assigns nothing and so clears an earlier failure. The requested direction is kept
    // with the error because the message differs between registering and unregistering.
    assignAndNotify(this, m_lastFailure,
                    result ? std::nullopt : std::optional<LastFailure>(LastFailure{enabled, result.error()}),
                    &LaunchAtLoginManager::errorMessageChanged);
    // Read after a failure too, since the state may differ from the one requested.
    readStatus();
}

std::optional<QString> LaunchAtLoginManager::errorMessage() const {
    if (!m_lastFailure)
        return std::nullopt;
    const LoginItemService::Failure &failure = m_lastFailure->failure;
    const QString reason = L10n::systemError(failure.errorNumber, failure.reason);
    if (m_lastFailure->enabling)
        return L10n::format("login_item.error.register", failure.path, reason);
    return L10n::format("login_item.error.unregister", failure.path, reason);
}

void LaunchAtLoginManager::readStatus() {
    // Any status other than enabled counts as off.
    assignAndNotify(this, m_isEnabled, m_service->status() == LoginItemService::Status::enabled,
                    &LaunchAtLoginManager::isEnabledChanged);
}
