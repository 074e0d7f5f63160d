/*
 * Fetches the release feed, compares it with the running version and reports through the notifier
 * and checkFinished. Scheduled and user checks share runCheck and finishCheck; the userInitiated
 * flag decides what is shown and whether another timer is set. The start time stored under
 * lastCheckKey is what the schedule is worked out from, so it carries across restarts, and both
 * kinds of check push the next one back. Scheduled checks need startUpdater, which ignores
 * repeated calls; checkForUpdates works without it.
 */
#include "app/UpdaterController.h"

#include "app/UpdateNotifier.h"
#include "app/UpdaterUserDriverDelegate.h"
#include "core/l10n/L10n.h"
#include "core/model/ServiceDefault.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

constexpr int transferTimeoutMs = 30'000;

} // namespace

UpdaterController::UpdaterController(Options options, UserDefaults &userDefaults,
                                     std::unique_ptr<UpdateNotifier> notifier,
                                     const UpdaterUserDriverDelegate *delegate, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_userDefaults(userDefaults),
      m_notifier(std::move(notifier)), m_delegate(delegate), m_network(new QNetworkAccessManager(this)) {
    fillDefault(m_options.clock, [] { return QDateTime::currentDateTimeUtc(); });
    fillDefault(m_options.scheduler, Timing::timerScheduler());
}

UpdaterController::~UpdaterController() = default;

void UpdaterController::startUpdater() {
    if (m_started)
        return;
    m_started = true;
    scheduleNextCheck();
}

void UpdaterController::checkForUpdates() {
    runCheck(true);
}

// Counts down from the stored start time: a last check 20 hours ago gives 4 hours, one 30 hours
// ago gives 0 rather than a negative delay. No stored time, or one that does not parse, also gives
// 0.
std::chrono::milliseconds UpdaterController::delayUntilDue() const {
    const auto stored = m_userDefaults.string(QString::fromLatin1(lastCheckKey));
    if (!stored)
        return std::chrono::milliseconds(0);
    const QDateTime last = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    const QDateTime now = m_options.clock();
    // A check time in the future means the clock was set back; waiting for it could stop checks for good.
    if (!last.isValid() || last > now)
        return std::chrono::milliseconds(0);
    const qint64 remaining = now.msecsTo(last.addSecs(std::chrono::seconds(checkInterval).count()));
    return std::chrono::milliseconds(std::max<qint64>(0, remaining));
}

void UpdaterController::scheduleNextCheck() {
    const QPointer<UpdaterController> self(this);
    m_options.scheduler(delayUntilDue(), this, [self] {
        if (self)
            self->scheduledCheckDue();
    });
}

// After a check at 08:00 the timer is set for 08:00 the next day; if the user checks at 15:00, 7
// hours are still left when it fires, so it is set again instead of fetching.
void UpdaterController::scheduledCheckDue() {
    // A check the user made meanwhile moved the day on.
    if (delayUntilDue().count() > 0) {
        scheduleNextCheck();
        return;
    }
    runCheck(false);
}

void UpdaterController::runCheck(bool userInitiated) {
    // Stored before the request goes out, so a failed check counts too and the schedule waits a
    // full interval before trying again.
    m_userDefaults.setValue(QString::fromLatin1(lastCheckKey), m_options.clock().toString(Qt::ISODateWithMs));

    QNetworkRequest request(m_options.feedUrl);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Zorvane/%1").arg(m_options.currentVersion));
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, so an oversized feed takes the failure
        // path in finishCheck.
        if (received > ReleaseFeed::maximumSize)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] {
        reply->deleteLater();
        finishCheck(reply, userInitiated);
    });
}

void UpdaterController::finishCheck(QNetworkReply *reply, bool userInitiated) {
    std::optional<ReleaseInfo> release;
    QString failure;
    if (reply->error() != QNetworkReply::NoError) {
        // Said in the user's words; the network's own description, in whatever language it comes, follows.
        const QString detail = L10n::excerpt(reply->errorString());
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            failure = L10n::format("updates.error.server", detail);
        else
            failure = L10n::format("updates.error.unreachable", detail);
    } else {
        release = ReleaseFeed::parse(reply->read(ReleaseFeed::maximumSize + 1));
        if (!release)
            failure = L10n::string("updates.error.malformed");
    }

    // A user check leaves the pending timer in place, so setting another here would start a second
    // chain of scheduled checks beside the first.
    if (!userInitiated)
        scheduleNextCheck();

    Outcome outcome = Outcome::failed;
    if (release) {
        outcome = ReleaseFeed::isNewer(*release, m_options.currentVersion, m_options.currentBuild)
                      ? Outcome::updateAvailable
                      : Outcome::upToDate;
    }
    switch (outcome) {
    case Outcome::updateAvailable: {
        // Without a delegate the announcement is not gentle.
        const bool gentle =
            !userInitiated && m_delegate && m_delegate->supportsGentleScheduledUpdateReminders();
        m_notifier->showUpdateAvailable(*release, gentle);
        break;
    }
    case Outcome::upToDate:
        if (userInitiated)
            m_notifier->showUpToDate();
        break;
    case Outcome::failed:
        if (userInitiated)
            m_notifier->showCheckFailed(failure);
        break;
    }
    Q_EMIT checkFinished(outcome, userInitiated);
}
