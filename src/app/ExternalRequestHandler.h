#pragma once

#include "app/ExternalRunRequest.h"
#include "core/model/CommandItem.h"
#include "core/model/Timing.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandStore;
class PopoverHost;
class PopoverKeyboardBridge;

// Executes the requests that come from outside the popover, links and desktop actions alike: opens the
// popover with a search text, reports a command that does not exist, runs a command at once, or hands the
// run to the popover so that the user confirms it or fills in its values there. Main thread only; the
// application delegate owns one and forwards to it.
class ExternalRequestHandler : public QObject {
    Q_OBJECT

public:
    // The store, the bridge and the host must outlive the handler. An empty clock reads the system time.
    ExternalRequestHandler(CommandStore &store, PopoverKeyboardBridge &bridge, PopoverHost &host,
                           Timing::Clock clock = {}, QObject *parent = nullptr);

    // Stamps the request's arrival, then queues it while the popover does not exist yet, or handles it.
    // `onStart`, when given, learns whether a run began (ExternalRequestSink::RunStartReport); a request that
    // is queued, opens the popover or is handed to it counts as begun.
    void handleExternalRequest(const ExternalRunRequest &request,
                               const std::function<void(const std::optional<QString> &)> &onStart = {});
    // A link as the desktop hands it over; anything that is not a "zorvane" link is ignored silently.
    void handleLink(const QString &text);

    // The requests queued before the popover existed, in arrival order; the queue is empty afterwards.
    QList<ExternalRunRequest> takeQueuedRequests();
    // When the latest request arrived; absent until one has.
    const std::optional<QDateTime> &lastExternalRequestAt() const { return m_lastExternalRequestAt; }

    // True when a value contains a line break, another control character, a blank or another character that
    // the shell treats specially; such a value from a link is shown to the user before it runs.
    static bool containsShellSpecialCharacter(const QString &value);

private:
    using RunStartReport = std::function<void(const std::optional<QString> &)>;
    void handleRun(const ExternalRunRequest::Run &run, ExternalRunRequest::Source source,
                   const RunStartReport &onStart);
    // The message shown in the popover, also the reason told to one who waits for the run.
    QString reportNotFound(const ExternalRunRequest::Selector &selector);
    void runResolvedCommand(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind,
                            const QHash<QString, QString> &values, const RunStartReport &onStart);

    CommandStore &m_store;
    PopoverKeyboardBridge &m_bridge;
    PopoverHost &m_host;
    Timing::Clock m_clock;
    QList<ExternalRunRequest> m_queuedRequests;
    std::optional<QDateTime> m_lastExternalRequestAt;
};
