/*
 * Publishes a tray item on D-Bus and turns a host's activation or menu opening into the clicked
 * signal. The constructor exports the item and two menu objects, takes a bus name and announces it
 * to the watcher, and announces it again when the watcher reappears. One of the two menus is
 * current, and its path is what the item's Menu property reports. Opening it makes the other one
 * current and tells the host to read the properties again.
 */
#include "platform/linux/StatusNotifierItem.h"

#include "platform/linux/StatusNotifierMenu.h"
#include "platform/linux/StatusNotifierTypes.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>

using namespace StatusNotifierTypes;

namespace {

constexpr auto itemInterface = "org.kde.StatusNotifierItem";
constexpr auto watcherInterface = "org.kde.StatusNotifierWatcher";
constexpr auto watcherPath = "/StatusNotifierWatcher";
constexpr auto propertiesInterface = "org.freedesktop.DBus.Properties";
// Asked once at start: a watcher that does not answer by then counts as none.
constexpr int answerTimeoutMs = 2000;

// Registration, removal and the Menu property all build the path here, so they agree; menu 1 is at
// /StatusNotifierItem/Menu1.
QString menuPathOf(int menu) {
    return QStringLiteral("/StatusNotifierItem/Menu%1").arg(menu);
}

} // namespace

// The item's own object: its properties and the clicks the host reports.
class StatusNotifierItem::ItemObject final : public QDBusVirtualObject {
public:
    // The icon is turned into pixmaps once, here, and later property reads reuse them.
    ItemObject(StatusNotifierItem &owner, const QIcon &icon, const QString &title)
        : m_owner(owner), m_pixmaps(pixmapsOf(icon)), m_title(title) {}

    // The signatures here must match the values that properties() builds, such as a(iiay) for
    // IconPixmap, because hosts may rely on either.
    QString introspect(const QString &) const override {
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierItem\">"
            "<property name=\"Category\" type=\"s\" access=\"read\"/>"
            "<property name=\"Id\" type=\"s\" access=\"read\"/>"
            "<property name=\"Title\" type=\"s\" access=\"read\"/>"
            "<property name=\"Status\" type=\"s\" access=\"read\"/>"
            "<property name=\"WindowId\" type=\"i\" access=\"read\"/>"
            "<property name=\"IconName\" type=\"s\" access=\"read\"/>"
            "<property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>"
            "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>"
            "<property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>"
            "<property name=\"Menu\" type=\"o\" access=\"read\"/>"
            "<method name=\"ContextMenu\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" "
            "direction=\"in\"/></method>"
            "<method name=\"Activate\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" "
            "direction=\"in\"/></method>"
            "<method name=\"SecondaryActivate\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" "
            "direction=\"in\"/></method>"
            "<method name=\"Scroll\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" "
            "direction=\"in\"/></method>"
            "<signal name=\"NewTitle\"/><signal name=\"NewIcon\"/><signal name=\"NewToolTip\"/>"
            "<signal name=\"NewMenu\"/><signal name=\"NewStatus\"><arg type=\"s\"/></signal>"
            "</interface>");
    }

    // Returning false leaves the call unhandled, and Qt then answers the caller with a D-Bus
    // error.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        const QString member = message.member();
        // Property calls must be tried first: they carry the properties interface, which the next
        // test would turn away.
        if (answerPropertiesCall(message, connection, properties()))
            return true;
        // D-Bus lets a caller omit the interface; such a call is matched by its member name alone.
        if (!message.interface().isEmpty() && message.interface() != QLatin1String(itemInterface))
            return false;
        if (member == QLatin1String("Activate") || member == QLatin1String("ContextMenu")) {
            // The reply goes out first, so the host is not kept waiting while directly connected
            // slots run inside the emit.
            connection.send(message.createReply());
            Q_EMIT m_owner.clicked();
            return true;
        }
        // The middle button and the wheel do nothing.
        if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll") ||
            member == QLatin1String("ProvideXdgActivationToken"))
            return connection.send(message.createReply());
        return false;
    }

private:
    // Built anew for each message, so Menu follows the current menu after a swap. IconName is
    // empty, which leaves the host to draw IconPixmap.
    QVariantMap properties() const {
        return {{QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
                {QStringLiteral("Id"), QCoreApplication::applicationName()},
                {QStringLiteral("Title"), m_title},
                {QStringLiteral("Status"), QStringLiteral("Active")},
                {QStringLiteral("WindowId"), 0},
                {QStringLiteral("IconName"), QString()},
                {QStringLiteral("IconPixmap"), QVariant::fromValue(m_pixmaps)},
                {QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip{{}, {}, m_title, {}})},
                {QStringLiteral("ItemIsMenu"), false},
                {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(m_owner.menuPath()))}};
    }

    // The owner creates this object and holds it in m_item, so the reference stays valid while
    // calls are handled.
    StatusNotifierItem &m_owner;
    IconPixmaps m_pixmaps;
    QString m_title;
};

bool StatusNotifierItem::hostAvailable(const QDBusConnection &bus) {
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService)))
        return false;
    // A running watcher is not enough: it may have no host to draw icons, so it is asked for that
    // as well.
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                                       QString::fromLatin1(propertiesInterface), QStringLiteral("Get"));
    get << QString::fromLatin1(watcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, answerTimeoutMs);
    // Get wraps its value in a D-Bus variant, hence the two steps. An error, a timeout or a reply
    // without arguments comes out as false.
    return reply.type() == QDBusMessage::ReplyMessage &&
           qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toBool();
}

StatusNotifierItem::StatusNotifierItem(const QIcon &icon, const QString &title, const QDBusConnection &bus,
                                       QObject *parent)
    : QObject(parent), m_bus(bus) {
    // The custom D-Bus types must be known before a host can ask for the pixmaps or the tooltip.
    StatusNotifierTypes::registerTypes();
    m_item = std::make_unique<ItemObject>(*this, icon, title);
    for (int menu = 0; menu < 2; ++menu)
        m_menus[menu] = std::make_unique<StatusNotifierMenu>([this, menu] { menuOpened(menu); });
    // The objects are exported before the name is announced, because a host may read the
    // properties as soon as it hears of the item.
    m_bus.registerVirtualObject(QString::fromLatin1(itemPath), m_item.get());
    for (int menu = 0; menu < 2; ++menu)
        m_bus.registerVirtualObject(menuPathOf(menu), m_menus[menu].get());
    // The name hosts know items by: one of this form per item and process.
    m_serviceName = QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    // If the name is refused, the connection's unique name, of the form :1.42, serves instead.
    if (!m_bus.registerService(m_serviceName))
        m_serviceName = m_bus.baseService();
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::registerWithWatcher);
    // Without its panel the icon is nowhere to be seen, until the panel is back.
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { m_registered = false; });
    // A watcher that is already running raises no serviceRegistered signal, so the first
    // announcement is made directly.
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
    // The objects leave the bus before the members that implement them are destroyed, so no call
    // can reach a dead object.
    m_bus.unregisterObject(QString::fromLatin1(itemPath));
    for (int menu = 0; menu < 2; ++menu)
        m_bus.unregisterObject(menuPathOf(menu));
    // The unique name belongs to the connection and cannot be given back.
    if (m_serviceName != m_bus.baseService())
        m_bus.unregisterService(m_serviceName);
}

QString StatusNotifierItem::menuPath() const {
    return menuPathOf(m_currentMenu);
}

void StatusNotifierItem::registerWithWatcher() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherInterface), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // The call does not block the event loop. The pending watcher is a child of this item, so
    // destroying the item also drops the callback.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
        // An error does not undo an earlier success; the watcher's disappearance is what clears
        // the flag.
        m_registered = m_registered || !reply->isError();
        reply->deleteLater();
    });
}

void StatusNotifierItem::menuOpened(int menu) {
    // A host may announce one opening more than once (about to show, then opened): the menu it was pointed
    // away from is stale.
    if (menu != m_currentMenu)
        return;
    // The swap precedes the signals, since the host answers them by reading Menu. With menu 0
    // current, menuOpened(0) makes 1 current and emits clicked once; a repeated menuOpened(0) then
    // returns early, and the next opening is that of menu 1.
    m_currentMenu = 1 - m_currentMenu;
    // A host re-reads the properties when told of a change; the new menu path makes it drop the old menu.
    for (const char *signal : {"NewMenu", "NewTitle"})
        m_bus.send(QDBusMessage::createSignal(
            QString::fromLatin1(itemPath), QString::fromLatin1(itemInterface), QString::fromLatin1(signal)));
    Q_EMIT clicked();
}
