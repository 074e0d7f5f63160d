#include "app/AppBusService.h"

#include "app/ExternalRunRequest.h"
#include "app/OpenZorvaneIntent.h"
#include "app/RunZorvaneCommandIntent.h"
#include "app/ZorvaneCommandQuery.h"
#include "appbusadaptor.h"
#include "core/l10n/L10n.h"
#include "core/model/CommandItem.h"

#include <QDBusConnectionInterface>
#include <QUrl>

#include <unistd.h>
#include <utility>

namespace {

// The caller's text is quoted in part: an error reply never grows with what was sent.
QString notACommandId(const QString &id) {
    return QStringLiteral("Not a command id: %1").arg(L10n::excerpt(id));
}

QString noSuchCommand(const QString &id) {
    return QStringLiteral("No command has the id %1").arg(L10n::excerpt(id));
}

} // namespace

AppBusService::AppBusService(QDBusConnection connection, IntentEnvironment environment, QObject *parent)
    : QObject(parent), m_connection(std::move(connection)), m_environment(std::move(environment)),
      m_allowedUid(::getuid()) {
    AppBusTypes::registerTypes();
    new AppBusAdaptor(this);
}

AppBusService::~AppBusService() {
    if (!m_registered)
        return;
    m_connection.unregisterService(QString::fromLatin1(serviceName));
    m_connection.unregisterObject(QString::fromLatin1(objectPath));
}

bool AppBusService::registerService() {
    if (m_registered)
        return true;
    m_nameHeldElsewhere = false;
    QDBusConnectionInterface *bus = m_connection.isConnected() ? m_connection.interface() : nullptr;
    if (!bus || !m_connection.registerObject(QString::fromLatin1(objectPath), this))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus->registerService(QString::fromLatin1(serviceName), QDBusConnectionInterface::DontQueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_connection.unregisterObject(QString::fromLatin1(objectPath));
        m_nameHeldElsewhere =
            reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered;
        return false;
    }
    m_registered = true;
    return true;
}

void AppBusService::setOnOpenLinks(std::function<void(const QStringList &)> callback) {
    m_onOpenLinks = std::move(callback);
}

void AppBusService::setOnReopen(std::function<void()> callback) {
    m_onReopen = std::move(callback);
}

bool AppBusService::acceptCaller() {
    // A call made in-process, not over the bus, has no caller to check.
    if (!calledFromDBus())
        return true;
    // The session bus may be shared more widely than its user (a forwarded or misconfigured address);
    // only a process of the user running Zorvane may start anything in it.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == m_allowedUid)
        return true;
    sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user running Zorvane may call it."));
    return false;
}

void AppBusService::OpenLinks(const QStringList &links) {
    if (!acceptCaller())
        return;
    QStringList accepted;
    for (const QString &link : links) {
        const QUrl url(link);
        if (url.isValid() && ExternalRunRequest::fromUrl(url))
            accepted.append(link);
    }
    if (!accepted.isEmpty() && m_onOpenLinks)
        m_onOpenLinks(accepted);
}

void AppBusService::Reopen() {
    if (!acceptCaller())
        return;
    if (m_onReopen)
        m_onReopen();
}

void AppBusService::Open(const QString &search) {
    if (!acceptCaller())
        return;
    // The bus has no absent text: an empty one stands for no search.
    OpenZorvaneIntent{search.isEmpty() ? std::nullopt : std::optional<QString>(search)}.perform(
        m_environment);
}

void AppBusService::RunCommand(const QString &id, bool runFullChain) {
    if (!acceptCaller())
        return;
    const std::optional<QUuid> uuid = uuidFromText(id);
    if (!uuid) {
        sendErrorReply(QDBusError::InvalidArgs, notACommandId(id));
        return;
    }
    // A caller waits for the answer, so a command that is not there is refused here, where it can say so;
    // one deleted after this check is reported by the request handler. Without a store yet, that handler
    // decides as well.
    const bool storeReady = m_environment.store && m_environment.store();
    if (storeReady && ZorvaneCommandQuery(m_environment).entities(QList<QUuid>{*uuid}).isEmpty()) {
        sendErrorReply(QString::fromLatin1(noSuchCommandError), noSuchCommand(id));
        return;
    }
    const RunZorvaneCommandIntent intent{ZorvaneCommandEntity{*uuid, {}, {}}, runFullChain};
    if (!calledFromDBus()) {
        intent.perform(m_environment);
        return;
    }
    // The answer waits for the run to begin (not to end), so that a script learns of a run that never
    // starts; a command handed to the popover for confirmation or values counts as begun.
    setDelayedReply(true);
    intent.perform(m_environment,
                   [call = message(), bus = connection()](const std::optional<QString> &failure) {
                       QDBusConnection(bus).send(
                           failure ? call.createErrorReply(QString::fromLatin1(runNotStartedError), *failure)
                                   : call.createReply());
                   });
}

ZorvaneCommandEntities AppBusService::AllCommands() {
    if (!acceptCaller())
        return {};
    return ZorvaneCommandQuery(m_environment).allEntities();
}

ZorvaneCommandEntities AppBusService::CommandsMatching(const QString &text) {
    if (!acceptCaller())
        return {};
    return ZorvaneCommandQuery(m_environment).entities(text);
}

ZorvaneCommandEntities AppBusService::CommandsForIds(const QStringList &ids) {
    if (!acceptCaller())
        return {};
    QList<QUuid> uuids;
    for (const QString &id : ids) {
        const std::optional<QUuid> uuid = uuidFromText(id);
        if (!uuid) {
            sendErrorReply(QDBusError::InvalidArgs, notACommandId(id));
            return {};
        }
        uuids.append(*uuid);
    }
    return ZorvaneCommandQuery(m_environment).entities(uuids);
}
