/*
 * Turns the tray structures into D-Bus arguments and back, and holds two helpers for the objects
 * that export them. registerTypes ties each structure to its stream operators below, which Qt
 * D-Bus then calls whenever a QVariant holding one is sent. The operators define the wire format:
 * the order of the fields is the signature, so each pair must list them alike.
 */
#include "platform/linux/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QtEndian>

namespace StatusNotifierTypes {

// The lists are registered as types of their own because a reply can carry a whole list in one
// QVariant, as the one to GetGroupProperties does.
void registerTypes() {
    qDBusRegisterMetaType<IconPixmap>();
    qDBusRegisterMetaType<IconPixmaps>();
    qDBusRegisterMetaType<ToolTip>();
    qDBusRegisterMetaType<MenuLayout>();
    qDBusRegisterMetaType<MenuItemProperties>();
    qDBusRegisterMetaType<MenuItemPropertiesList>();
}

bool answerPropertiesCall(const QDBusMessage &message, const QDBusConnection &connection,
                          const QVariantMap &properties) {
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties"))
        return false;
    if (message.member() == QLatin1String("GetAll"))
        return connection.send(message.createReply(QVariant::fromValue(properties)));
    // Get carries the interface name first and the property name second; a missing name reads as
    // empty.
    const QString name = message.arguments().value(1).toString();
    if (message.member() == QLatin1String("Get") && properties.contains(name))
        return connection.send(
            message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
    // Other calls on this interface, Set among them, end here too, so the caller gets an error
    // instead of waiting for a timeout.
    return connection.send(message.createErrorReply(QDBusError::UnknownProperty, name));
}

IconPixmaps pixmapsOf(const QIcon &icon) {
    IconPixmaps pixmaps;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        // The pixmap may differ from the size asked for, so the dimensions sent are taken from the
        // image. A null icon gives null images, which are skipped, and the list ends up empty.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        IconPixmap pixmap{image.width(), image.height(), QByteArray()};
        // Four bytes a pixel: a 22 by 22 image takes 1936. The cast makes the multiplication run
        // in qsizetype rather than int.
        pixmap.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        auto *out = reinterpret_cast<quint32 *>(pixmap.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            // A pixel 0x80112233 is written as the bytes 80 11 22 33, whatever the byte order of
            // the machine.
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

} // namespace StatusNotifierTypes

using namespace StatusNotifierTypes;

QDBusArgument &operator<<(QDBusArgument &argument, const IconPixmap &pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, IconPixmap &pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

// The pixmap list is written through the IconPixmap operator, one structure per size.
QDBusArgument &operator<<(QDBusArgument &argument, const ToolTip &toolTip) {
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmaps << toolTip.title << toolTip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ToolTip &toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmaps >> toolTip.title >> toolTip.text;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const MenuLayout &layout) {
    argument.beginStructure();
    argument << layout.id << layout.properties << layout.children;
    argument.endStructure();
    return argument;
}

// Children that are structures arrive as QVariants holding a QDBusArgument, not a MenuLayout; a
// reader has to convert each with qdbus_cast.
const QDBusArgument &operator>>(const QDBusArgument &argument, MenuLayout &layout) {
    argument.beginStructure();
    argument >> layout.id >> layout.properties >> layout.children;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const MenuItemProperties &item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MenuItemProperties &item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}
