/*
 * Turns clicks on the popover's notices into changes of the store and the popover state. Effects
 * beyond those two, such as the clipboard, settings pages and running jobs, go through the
 * functions in Services, which a caller can replace one by one. No action touches a widget; each
 * only changes the data the notices are made from.
 */
#include "ui/popover/PopoverBannerActions.h"

#include "core/model/ServiceDefault.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"
#include "platform/UserDefaults.h"
#include "ui/popover/state/PopoverState.h"

#include <QClipboard>
#include <QGuiApplication>

PopoverBannerActions::PopoverBannerActions(PopoverState &state, Services services, QObject *parent)
    : QObject(parent), m_state(state), m_store(state.store()), m_services(std::move(services)) {
    // Calling an empty std::function throws, so every service gets its default before an action
    // can run.
    fillDefault(m_services.stopBackgroundJob,
                [](const QUuid &id) { BackgroundJobRegistry::shared().cancel(id); });
    fillDefault(m_services.copyToClipboard, [](const QString &text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
    fillDefault(m_services.openAutomationSettings, &TerminalRunner::openAutomationSettings);
    fillDefault(m_services.openAccessibilitySettings, &TerminalRunner::openAccessibilitySettings);
    // The desktops this runs on have no Accessibility gate, so there is nobody to ask.
    fillDefault(m_services.promptForAccessibility, [] {});
    // A copied mark belongs to the output that was copied, not to the next one.
    connect(&m_store, &CommandStore::lastBackgroundOutputChanged, this, [this] {
        // An emptied output leaves the mark alone here, which is why dismissLastOutput resets it
        // itself.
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
    // Clears only the run error, as closing a run error's banner does; a storage failure stays.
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

// Also dismisses the notice for good, whatever the user then does in the settings.
void PopoverBannerActions::grantAccessibility() {
    m_services.promptForAccessibility();
    m_services.openAccessibilitySettings();
    dismissAccessibilityNotice();
}

void PopoverBannerActions::dismissAccessibilityNotice() {
    m_store.setAccessibilityFallbackNotice(false);
    // The store flag hides the notice now; this value records the dismissal in the user defaults
    // as well.
    m_store.userDefaults().setValue(QString::fromLatin1(CommandStore::accessibilityNoticeDismissedKey), true);
}

// Builds the command with the same function as the notice's text, so the copy matches what is
// shown.
void PopoverBannerActions::copyTmuxAttachCommand(const QString &session) {
    m_services.copyToClipboard(PopoverBanners::tmuxAttachCommand(session));
}

void PopoverBannerActions::dismissTmuxNotice() {
    m_store.setTmuxDetachedSession(std::nullopt);
}
