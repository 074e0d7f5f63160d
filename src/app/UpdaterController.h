#pragma once

#include "app/ReleaseFeed.h"
#include "core/model/Timing.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class UpdateNotifier;
class UpdaterUserDriverDelegate;
class UserDefaults;

// Checks the release feed for a version newer than the running one: on a schedule, at most once a day,
// and whenever the user asks. Main thread only.
class UpdaterController : public QObject {
    Q_OBJECT

public:
    enum class Outcome { updateAvailable, upToDate, failed };
    Q_ENUM(Outcome)

    struct Options {
        QUrl feedUrl;
        QString currentVersion;
        QString currentBuild;
        // Empty: the system clock (in UTC) and QTimer.
        Timing::Clock clock;
        Timing::Scheduler scheduler;
    };

    // When the last check started, so that restarts do not check more often than daily.
    static constexpr auto lastCheckKey = "zorvane.state.lastUpdateCheck";
    static constexpr std::chrono::hours checkInterval{24};

    UpdaterController(Options options, UserDefaults &userDefaults, std::unique_ptr<UpdateNotifier> notifier,
                      const UpdaterUserDriverDelegate *delegate = nullptr, QObject *parent = nullptr);
    ~UpdaterController() override;

    // Starts the scheduled checks: the first as soon as a day has passed since the last check.
    void startUpdater();
    // The check the user asked for: every outcome is shown.
    void checkForUpdates();

    const QUrl &feedUrl() const { return m_options.feedUrl; }

Q_SIGNALS:
    void checkFinished(UpdaterController::Outcome outcome, bool userInitiated);

private:
    std::chrono::milliseconds delayUntilDue() const;
    void scheduleNextCheck();
    void scheduledCheckDue();
    void runCheck(bool userInitiated);
    void finishCheck(QNetworkReply *reply, bool userInitiated);

    Options m_options;
    UserDefaults &m_userDefaults;
    std::unique_ptr<UpdateNotifier> m_notifier;
    const UpdaterUserDriverDelegate *m_delegate;
    QNetworkAccessManager *m_network;
    bool m_started = false;
};
