#pragma once

#include "ui/popover/PopoverBanners.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

class CommandStore;
class PopoverState;

// The actions of the banners and notices, on the store and the popover's state.
class PopoverBannerActions : public QObject {
    Q_OBJECT

public:
    // The outside world the actions reach; every empty one takes the application's own.
    struct Services {
        std::function<void(const QUuid &jobID)> stopBackgroundJob;
        std::function<void(const QString &text)> copyToClipboard;
        std::function<void()> openAutomationSettings;
        std::function<void()> openAccessibilitySettings;
        // Asks the desktop to trust the application, prompting the user where the desktop has such a prompt.
        std::function<void()> promptForAccessibility;
    };

    // The state (and its store) must outlive the actions. A new background output clears the copied mark.
    explicit PopoverBannerActions(PopoverState &state, Services services = {}, QObject *parent = nullptr);

    // A run error's close button clears only the run error, so a storage failure behind it is not lost;
    // the close button of the other two clears every error.
    void dismissError(ErrorBannerContent::Source source);
    void turnOnShellProfile();
    void openAutomationSettings();

    void stopBackgroundJob(const QUuid &jobID);
    void copyBackgroundOutput(const QString &output);
    void dismissLastOutput();
    void dismissWelcome();
    void dismissShellProfileNotice();
    void grantAccessibility();
    void dismissAccessibilityNotice();
    void copyTmuxAttachCommand(const QString &session);
    void dismissTmuxNotice();

private:
    PopoverState &m_state;
    CommandStore &m_store;
    Services m_services;
};
