#pragma once

#include "app/ZorvaneCommandEntity.h"

#include <QDBusArgument>
#include <QMetaType>

// The wire form of a command entity on the session bus: the structure (id, path name, command), the id in
// upper case without braces.
QDBusArgument &operator<<(QDBusArgument &argument, const ZorvaneCommandEntity &entity);
const QDBusArgument &operator>>(const QDBusArgument &argument, ZorvaneCommandEntity &entity);

namespace AppBusTypes {
// Makes the entity and its list known to Qt D-Bus; needed once per process, before the first call.
void registerTypes();
} // namespace AppBusTypes

Q_DECLARE_METATYPE(ZorvaneCommandEntity)
