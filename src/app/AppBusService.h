#pragma once

#include "app/AppBusTypes.h"
#include "app/IntentEnvironment.h"
#include "app/ZorvaneCommandEntity.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Zorvane's single-instance channel and automation interface on the session bus: the service
// "com.zorvane.app" with the object "/com/zorvane/app" and the interface "com.zorvane.App"
// (resources/dbus/com.zorvane.App.xml). A later launch hands its links, or a plain reopen, to the instance
// that holds the name; scripts and desktop actions open the popover, run commands and list them.
//
// Every call is checked before anything happens: it must come from a process of the same user, and links
// must be "zorvane" links. Main thread only.
class AppBusService : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    static constexpr const char *serviceName = "com.zorvane.app";
    static constexpr const char *objectPath = "/com/zorvane/app";
    static constexpr const char *interfaceName = "com.zorvane.App";
    // The error a RunCommand call gets for a well-formed id that names no command.
    static constexpr const char *noSuchCommandError = "com.zorvane.App.Error.NoSuchCommand";
    // The error a RunCommand call gets when the command never starts; the message says why.
    static constexpr const char *runNotStartedError = "com.zorvane.App.Error.RunNotStarted";

    // Normally on QDBusConnection::sessionBus(); the intents reach the store and the delegate through
    // `environment`.
    explicit AppBusService(QDBusConnection connection,
                           IntentEnvironment environment = IntentEnvironment::live(),
                           QObject *parent = nullptr);
    ~AppBusService() override;

    // Exports the object and takes the service name; false when the bus is unreachable or another instance
    // holds the name (nothing stays exported then).
    bool registerService();
    bool isRegistered() const { return m_registered; }
    // The last registerService() failed because another connection holds the name: an instance of Zorvane
    // runs already, or started at the same moment and was quicker.
    bool isNameHeldElsewhere() const { return m_nameHeldElsewhere; }

    // Called with the links of one OpenLinks call that parse, in order; never with none.
    void setOnOpenLinks(std::function<void(const QStringList &links)> callback);
    void setOnReopen(std::function<void()> callback);
    // The only user whose calls are answered; the user running Zorvane unless a test sets another.
    void setAllowedUid(uint uid) { m_allowedUid = uid; }

public Q_SLOTS:
    // The interface's methods, called through the adaptor generated from the XML description.
    void OpenLinks(const QStringList &links);
    void Reopen();
    void Open(const QString &search);
    void RunCommand(const QString &id, bool runFullChain);
    ZorvaneCommandEntities AllCommands();
    ZorvaneCommandEntities CommandsMatching(const QString &text);
    ZorvaneCommandEntities CommandsForIds(const QStringList &ids);

private:
    // False, with an error sent back, when the caller is not of the allowed user.
    bool acceptCaller();

    QDBusConnection m_connection;
    IntentEnvironment m_environment;
    std::function<void(const QStringList &)> m_onOpenLinks;
    std::function<void()> m_onReopen;
    uint m_allowedUid;
    bool m_registered = false;
    bool m_nameHeldElsewhere = false;
};
