#include "app/ExternalRequestHandler.h"

#include "app/PopoverHost.h"
#include "app/PopoverKeyboardBridge.h"
#include "core/l10n/L10n.h"
#include "core/model/CommandRuns.h"
#include "core/model/ServiceDefault.h"
#include "core/store/CommandStore.h"

#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

ExternalRequestHandler::ExternalRequestHandler(CommandStore &store, PopoverKeyboardBridge &bridge,
                                               PopoverHost &host, Timing::Clock clock, QObject *parent)
    : QObject(parent), m_store(store), m_bridge(bridge), m_host(host), m_clock(std::move(clock)) {
    fillDefault(m_clock, Timing::systemClock());
}

void ExternalRequestHandler::handleLink(const QString &text) {
    const QUrl url(text);
    if (!url.isValid())
        return;
    if (const std::optional<ExternalRunRequest> request = ExternalRunRequest::fromUrl(url))
        handleExternalRequest(*request);
}

void ExternalRequestHandler::handleExternalRequest(const ExternalRunRequest &request,
                                                   const RunStartReport &onStart) {
    // Read by the welcome and reopen rules, so every request counts, also one that is only queued.
    m_lastExternalRequestAt = m_clock();
    const auto begun = [&onStart] {
        if (onStart)
            onStart(std::nullopt);
    };
    if (!m_host.hasPopover()) {
        m_queuedRequests.append(request);
        begun();
        return;
    }
    std::visit(Overloaded{[this, &begun](const ExternalRunRequest::Open &open) {
                              m_host.ensurePopoverShown();
                              m_bridge.setExternalSearch(open.search);
                              begun();
                          },
                          [this, &request, &onStart](const ExternalRunRequest::Run &run) {
                              handleRun(run, request.source, onStart);
                          }},
               request.action);
}

QList<ExternalRunRequest> ExternalRequestHandler::takeQueuedRequests() {
    return std::exchange(m_queuedRequests, {});
}

void ExternalRequestHandler::handleRun(const ExternalRunRequest::Run &run, ExternalRunRequest::Source source,
                                       const RunStartReport &onStart) {
    const std::optional<LocatedCommand> located = std::visit(
        Overloaded{
            [this](const ExternalRunRequest::Id &id) { return m_store.resolveCommand(id.id); },
            [this](const ExternalRunRequest::NamePath &path) { return m_store.resolveCommand(path.names); }},
        run.selector);
    if (!located) {
        const QString message = reportNotFound(run.selector);
        if (onStart)
            onStart(message);
        return;
    }

    const QList<CommandItem> commands =
        CommandRuns::commandsOf(located->item, m_store.itemsAlong(located->parentPath), run.kind);
    const bool confirmationNeed = CommandRuns::needsConfirmation(located->item, commands);
    const bool fromLink = source == ExternalRunRequest::Source::link;
    const bool linkGate = fromLink && !m_store.allowDirectLinkRuns();
    // A link is text anyone can hand to the desktop; values it brings go into the shell line as they are,
    // so any that could change what the line does are shown to the user before anything runs.
    const bool unsafeLinkValue =
        fromLink && std::any_of(run.variables.cbegin(), run.variables.cend(), containsShellSpecialCharacter);
    const std::optional<QHash<QString, QString>> values =
        m_store.resolveVariableValues(commands, run.variables);

    if (!confirmationNeed && !linkGate && !unsafeLinkValue && values) {
        runResolvedCommand(located->item, located->parentPath, run.kind, *values, onStart);
        return;
    }

    m_host.ensurePopoverShown();
    PopoverKeyboardBridge::ExternalRun handOver;
    handOver.token = QUuid::createUuid();
    handOver.itemID = located->item.id;
    handOver.parentPath = located->parentPath;
    handOver.kind = run.kind;
    handOver.variables = run.variables;
    // The popover finds a command's own need for confirmation itself; only what it cannot see is passed.
    handOver.requireConfirmation = linkGate || unsafeLinkValue;
    m_bridge.setExternalRun(handOver);
    if (onStart)
        onStart(std::nullopt);
}

QString ExternalRequestHandler::reportNotFound(const ExternalRunRequest::Selector &selector) {
    const QString wanted =
        std::visit(Overloaded{[](const ExternalRunRequest::Id &id) { return uuidText(id.id); },
                              [](const ExternalRunRequest::NamePath &path) {
                                  return path.names.join(QStringLiteral(" / "));
                              }},
                   selector);
    // A link is outside input: any web page can send one, with a name of any length.
    const QString message = L10n::format("error.link_not_found", L10n::excerpt(wanted));
    m_store.setExternalErrorMessage(message);
    m_host.ensurePopoverShown();
    return message;
}

void ExternalRequestHandler::runResolvedCommand(const CommandItem &item, const QList<QUuid> &parentPath,
                                                CommandRunKind kind, const QHash<QString, QString> &values,
                                                const RunStartReport &onStart) {
    QFuture<void> finished;
    switch (kind) {
    case CommandRunKind::single:
        finished = m_store.run(item, parentPath, values, onStart);
        break;
    case CommandRunKind::chain:
        finished = m_store.runChain(item, parentPath, values, onStart);
        break;
    case CommandRunKind::all:
        finished = m_store.runAllSubcommands(item, parentPath, values, onStart);
        break;
    }
    // A direct run shows nothing unless it failed; with the handler gone there is nobody left to show it.
    finished.then(this, [this] {
        if (m_store.lastError())
            m_host.ensurePopoverShown();
    });
}

bool ExternalRequestHandler::containsShellSpecialCharacter(const QString &value) {
    // What ends or chains a command, redirects, substitutes, quotes, expands or comments, and the blanks
    // that split words: a value with a space can hand a command arguments of its own ("x /" for "rm {{f}}").
    static const QString special = QStringLiteral(";&|<>()$`\\\"'*?[]{}~#!^ \t");
    for (const QChar c : value) {
        if (special.contains(c))
            return true;
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}
