/*
 * Writes a command entity to the bus as a structure of three strings and reads it back in the same
 * order, which both operators must keep.
 */
#include "app/AppBusTypes.h"

#include "core/model/CommandItem.h"

#include <QDBusMetaType>

QDBusArgument &operator<<(QDBusArgument &argument, const ZorvaneCommandEntity &entity) {
    argument.beginStructure();
    argument << uuidText(entity.id) << entity.pathName << entity.command;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ZorvaneCommandEntity &entity) {
    QString id;
    argument.beginStructure();
    argument >> id >> entity.pathName >> entity.command;
    argument.endStructure();
    // Text that is no id gives a null id; the other fields are still filled.
    entity.id = uuidFromText(id).value_or(QUuid());
    return argument;
}

void AppBusTypes::registerTypes() {
    qDBusRegisterMetaType<ZorvaneCommandEntity>();
    qDBusRegisterMetaType<ZorvaneCommandEntities>();
}
