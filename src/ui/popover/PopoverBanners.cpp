#include "ui/popover/PopoverBanners.h"

#include "app/GlobalHotKeyPreset.h"
#include "app/HotKeyManager.h"
#include "core/l10n/L10n.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"
#include "platform/UserDefaults.h"
#include "ui/popover/PopoverState.h"

#include <QClipboard>
#include <QGuiApplication>

namespace PopoverBanners {

namespace {

ErrorBannerContent runErrorContent(const TerminalRunnerError &error, bool loadShellProfile) {
    ErrorBannerContent content;
    content.source = ErrorBannerContent::Source::run;
    content.message = error.errorDescription();
    const auto *failed = error.as<TerminalRunnerError::BackgroundCommandFailed>();
    if (failed && failed->exitCode == commandNotFoundExitCode && !loadShellProfile) {
        content.detail = L10n::string(QStringLiteral("error.command_not_found.recovery"));
        content.shellProfileAction = L10n::string(QStringLiteral("popover.shell_profile.turn_on"));
        return content;
    }
    content.detail = error.recoverySuggestion();
    content.offersAutomationSettings =
        error.kind() == TerminalRunnerError::Kind::automationPermissionDenied ||
        error.kind() == TerminalRunnerError::Kind::automationConsentRequired;
    return content;
}

} // namespace

std::optional<ErrorBannerContent> runOrStorageError(const CommandStore &store) {
    if (store.lastError())
        return runErrorContent(*store.lastError(), store.loadShellProfile());
    if (store.storageErrorMessage())
        return ErrorBannerContent{
            ErrorBannerContent::Source::storage, *store.storageErrorMessage(), {}, false, {}};
    return std::nullopt;
}

std::optional<ErrorBannerContent> externalError(const CommandStore &store) {
    if (!store.externalErrorMessage())
        return std::nullopt;
    return ErrorBannerContent{
        ErrorBannerContent::Source::external, *store.externalErrorMessage(), {}, false, {}};
}

QList<PopoverBanner> shown(const CommandStore &store, bool copiedBackgroundOutput) {
    QList<PopoverBanner> banners;
    if (std::optional<ErrorBannerContent> error = runOrStorageError(store))
        banners.append({std::move(*error)});
    if (std::optional<ErrorBannerContent> error = externalError(store))
        banners.append({std::move(*error)});
    for (const RunningBackgroundJob &job : store.runningBackgroundJobs())
        banners.append({job});
    if (const std::optional<QString> &output = store.lastBackgroundOutput())
        banners.append({PopoverBanner::LastOutput{*output, copiedBackgroundOutput}});
    if (store.shellProfileEnabledNotice())
        banners.append({PopoverBanner::ShellProfileNotice{}});
    if (store.accessibilityFallbackNotice())
        banners.append({PopoverBanner::AccessibilityNotice{}});
    if (const std::optional<QString> &session = store.tmuxDetachedSession())
        banners.append({PopoverBanner::TmuxNotice{*session}});
    return banners;
}

QString welcomeHotKeyLine(const HotKeyManager *hotKeys) {
    if (hotKeys && hotKeys->isRegistered())
        return L10n::format(QStringLiteral("popover.welcome.hotkey"), displayName(hotKeys->selectedPreset()));
    return L10n::string(QStringLiteral("popover.welcome.no_hotkey"));
}

QString tmuxAttachCommand(const QString &session) {
    return QStringLiteral("tmux attach -t ") + session;
}

} // namespace PopoverBanners

PopoverBannerActions::PopoverBannerActions(PopoverState &state, Services services, QObject *parent)
    : QObject(parent), m_state(state), m_store(state.store()), m_services(std::move(services)) {
    if (!m_services.stopBackgroundJob)
        m_services.stopBackgroundJob = [](const QUuid &id) { BackgroundJobRegistry::shared().cancel(id); };
    if (!m_services.copyToClipboard) {
        m_services.copyToClipboard = [](const QString &text) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        };
    }
    if (!m_services.openAutomationSettings)
        m_services.openAutomationSettings = &TerminalRunner::openAutomationSettings;
    if (!m_services.openAccessibilitySettings)
        m_services.openAccessibilitySettings = &TerminalRunner::openAccessibilitySettings;
    // The desktops this runs on have no Accessibility gate, so there is nobody to ask.
    if (!m_services.promptForAccessibility)
        m_services.promptForAccessibility = [] {};
    // A copied mark belongs to the output that was copied, not to the next one.
    connect(&m_store, &CommandStore::lastBackgroundOutputChanged, this, [this] {
        if (m_store.lastBackgroundOutput())
            m_state.setCopiedBackgroundOutput(false);
    });
}

void PopoverBannerActions::dismissError(ErrorBannerContent::Source source) {
    if (source == ErrorBannerContent::Source::run)
        m_store.setLastError(std::nullopt);
    else
        m_store.clearErrors();
}

void PopoverBannerActions::turnOnShellProfile() {
    m_store.setLoadShellProfile(true);
    m_store.setLastError(std::nullopt);
    m_store.setShellProfileEnabledNotice(true);
}

void PopoverBannerActions::openAutomationSettings() {
    m_services.openAutomationSettings();
}

void PopoverBannerActions::stopBackgroundJob(const QUuid &jobID) {
    m_services.stopBackgroundJob(jobID);
}

void PopoverBannerActions::copyBackgroundOutput(const QString &output) {
    m_services.copyToClipboard(output);
    m_state.setCopiedBackgroundOutput(true);
}

void PopoverBannerActions::dismissLastOutput() {
    m_state.setCopiedBackgroundOutput(false);
    m_store.setLastBackgroundOutput(std::nullopt);
}

void PopoverBannerActions::dismissWelcome() {
    m_store.setShowWelcomeNotice(false);
}

void PopoverBannerActions::dismissShellProfileNotice() {
    m_store.setShellProfileEnabledNotice(false);
}

void PopoverBannerActions::grantAccessibility() {
    m_services.promptForAccessibility();
    m_services.openAccessibilitySettings();
    dismissAccessibilityNotice();
}

void PopoverBannerActions::dismissAccessibilityNotice() {
    m_store.setAccessibilityFallbackNotice(false);
    m_store.userDefaults().setValue(QString::fromLatin1(CommandStore::accessibilityNoticeDismissedKey), true);
}

void PopoverBannerActions::copyTmuxAttachCommand(const QString &session) {
    m_services.copyToClipboard(PopoverBanners::tmuxAttachCommand(session));
}

void PopoverBannerActions::dismissTmuxNotice() {
    m_store.setTmuxDetachedSession(std::nullopt);
}
