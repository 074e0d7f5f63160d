/*
 * Answers a tray host's com.canonical.dbusmenu calls by hand, one method name at a time.
 * handleMessage first offers each message to answerPropertiesCall, then builds the reply from the
 * helpers above it, so the layout, group and single-property answers all draw on propertiesOf and
 * agree. The tree is fixed: a root with one hidden entry. The only state is the callback, which
 * runs when the host announces that it will show the menu. registerTypes must have run before the
 * replies that carry structures can be sent.
 */
#include "platform/linux/StatusNotifierMenu.h"

#include "platform/linux/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

using namespace StatusNotifierTypes;

namespace {

// "tray menu read" at debug level when a host reads the menu, for the tests that click the real icon: until
// then a right click shows the host's own menu.
Q_LOGGING_CATEGORY(trayLog, "zorvane.tray", QtInfoMsg)

constexpr auto menuInterface = "com.canonical.dbusmenu";
constexpr int rootId = 0;
constexpr int entryId = 1;

// Any id other than rootId yields the entry's properties. The entry has to send visible as false,
// since a host takes an entry without that property as visible.
QVariantMap propertiesOf(int id) {
    if (id == rootId)
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    return {{QStringLiteral("label"), QStringLiteral("Zorvane")}, {QStringLiteral("visible"), false}};
}

QVariantMap menuProperties() {
    // The value types decide the D-Bus signature: 3u goes out as the "u" that introspect declares,
    // where a plain 3 would go out as "i".
    return {{QStringLiteral("Version"), 3u},
            {QStringLiteral("TextDirection"), QStringLiteral("ltr")},
            {QStringLiteral("Status"), QStringLiteral("normal")},
            {QStringLiteral("IconThemePath"), QStringList()}};
}

MenuLayout layout() {
    MenuLayout root{rootId, propertiesOf(rootId), {}};
    // Children travel as variants ("av"), so the entry is wrapped in a QVariant rather than
    // appended as a MenuLayout.
    root.children.append(QVariant::fromValue(MenuLayout{entryId, propertiesOf(entryId), {}}));
    return root;
}

} // namespace

// Only describes the interface, the same for every path; calls are dispatched in handleMessage. A
// changed argument type has to be changed in both places, or hosts that rely on introspection will
// misread the replies.
QString StatusNotifierMenu::introspect(const QString &) const {
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
        "<arg type=\"(ia{sv}av)\" direction=\"out\"/></method>"
        "<method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/><arg type=\"as\" "
        "direction=\"in\"/><arg type=\"a(ia{sv})\" direction=\"out\"/></method>"
        "<method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"out\"/></method>"
        "<method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>"
        "<method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/><arg type=\"ai\" "
        "direction=\"out\"/></method>"
        "<method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/><arg type=\"b\" "
        "direction=\"out\"/></method>"
        "<method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/><arg type=\"ai\" "
        "direction=\"out\"/><arg type=\"ai\" direction=\"out\"/></method>"
        "<signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>"
        "<signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>"
        "<signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>"
        "</interface>");
}

bool StatusNotifierMenu::handleMessage(const QDBusMessage &message, const QDBusConnection &connection) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // Must come before the interface check below, which would turn away calls on
    // org.freedesktop.DBus.Properties.
    if (answerPropertiesCall(message, connection, menuProperties()))
        return true;
    // D-Bus lets a caller leave the interface out, so an empty one passes and the member name
    // alone decides.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(menuInterface))
        return false;

    if (member == QLatin1String("GetLayout")) {
        qCDebug(trayLog) << "tray menu read";
        // The list becomes two reply arguments, the revision and the root. The revision can stay
        // at 1 because layout() gives the same tree each time.
        return connection.send(
            message.createReply(QVariantList{QVariant::fromValue(1u), QVariant::fromValue(layout())}));
    }
    if (member == QLatin1String("GetGroupProperties")) {
        MenuItemPropertiesList items;
        for (const int id : {rootId, entryId})
            items.append({id, propertiesOf(id)});
        return connection.send(message.createReply(QVariant::fromValue(items)));
    }
    if (member == QLatin1String("GetProperty")) {
        // A missing argument reads as an invalid QVariant, thus as id 0 or an empty name. For id 1
        // and "visible" the value is false but valid, so it is sent; for id 0 and "label" there is
        // no value and the host gets InvalidArgs.
        const QVariant value = propertiesOf(arguments.value(0).toInt()).value(arguments.value(1).toString());
        return connection.send(value.isValid() ? message.createReply(QVariant::fromValue(QDBusVariant(value)))
                                               : message.createErrorReply(QDBusError::InvalidArgs, {}));
    }
    if (member == QLatin1String("Event") || member == QLatin1String("EventGroup")) {
        // What the host tells of the entries: nothing to do, the only one is never seen.
        return connection.send(member == QLatin1String("Event")
                                   ? message.createReply()
                                   : message.createReply(QVariant::fromValue(QList<int>())));
    }
    if (member == QLatin1String("AboutToShow") || member == QLatin1String("AboutToShowGroup")) {
        const bool group = member == QLatin1String("AboutToShowGroup");
        // The reply goes out before the callback runs, so the host has its answer ahead of
        // anything the callback sends. False, or two empty lists for the group call, says that no
        // entry needs an update first.
        connection.send(group ? message.createReply(QVariantList{QVariant::fromValue(QList<int>()),
                                                                 QVariant::fromValue(QList<int>())})
                              : message.createReply(QVariant(false)));
        if (m_opened)
            m_opened();
        return true;
    }
    // Leaves the message unhandled, and Qt D-Bus then answers the caller with an error.
    return false;
}
