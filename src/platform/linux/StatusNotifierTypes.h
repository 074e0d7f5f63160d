#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QDBusConnection;
class QDBusMessage;
class QIcon;

// The structures of the StatusNotifierItem and com.canonical.dbusmenu interfaces, as they travel on the bus.
namespace StatusNotifierTypes {

// One size of the icon: width, height, and its pixels as ARGB32 in network byte order (a(iiay)).
struct IconPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using IconPixmaps = QList<IconPixmap>;

// The tooltip: icon name, icon pixmaps, title and text ((sa(iiay)ss)).
struct ToolTip {
    QString iconName;
    IconPixmaps iconPixmaps;
    QString title;
    QString text;
};

// A menu entry with its properties and, for the root, its children ((ia{sv}av)).
struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    QVariantList children;
};

// One entry's properties ((ia{sv})).
struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// Makes the structures known to Qt D-Bus; needed once per process, before the first message.
void registerTypes();

// Answers `message` when it reads properties (org.freedesktop.DBus.Properties Get or GetAll) of an object
// whose read-only properties are `properties`; false when it is no such call.
bool answerPropertiesCall(const QDBusMessage &message, const QDBusConnection &connection,
                          const QVariantMap &properties);

// The icon at the sizes panels draw tray icons at.
IconPixmaps pixmapsOf(const QIcon &icon);

} // namespace StatusNotifierTypes

QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierTypes::IconPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierTypes::IconPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierTypes::ToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierTypes::ToolTip &toolTip);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierTypes::MenuLayout &layout);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierTypes::MenuLayout &layout);
QDBusArgument &operator<<(QDBusArgument &argument, const StatusNotifierTypes::MenuItemProperties &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, StatusNotifierTypes::MenuItemProperties &item);

Q_DECLARE_METATYPE(StatusNotifierTypes::IconPixmap)
Q_DECLARE_METATYPE(StatusNotifierTypes::ToolTip)
Q_DECLARE_METATYPE(StatusNotifierTypes::MenuLayout)
Q_DECLARE_METATYPE(StatusNotifierTypes::MenuItemProperties)
