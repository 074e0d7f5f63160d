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
    if (readStatus)
        this->readStatus();
}

LaunchAtLoginManager::~LaunchAtLoginManager() = default;

void LaunchAtLoginManager::setEnabled(bool enabled) {
    const auto result = enabled ? m_service->registerItem() : m_service->unregisterItem();
    std::optional<QString> message;
    if (!result) {
        const LoginItemService::Failure &failure = result.error();
        message = enabled ? L10n::format("login_item.error.register", failure.path, failure.reason)
                          : L10n::format("login_item.error.unregister", failure.path, failure.reason);
    }
    setErrorMessage(message);
    readStatus();
}

void LaunchAtLoginManager::readStatus() {
    assignAndNotify(this, m_isEnabled, m_service->status() == LoginItemService::Status::enabled,
                    &LaunchAtLoginManager::isEnabledChanged);
}

void LaunchAtLoginManager::setErrorMessage(const std::optional<QString> &message) {
    assignAndNotify(this, m_errorMessage, message, &LaunchAtLoginManager::errorMessageChanged);
}
