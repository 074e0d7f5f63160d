#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// One command of the tree as automation sees and keeps it.
struct ZorvaneCommandEntity {
    QUuid id;
    // The names from the top level down to the command itself, joined with " / ".
    QString pathName;
    QString command;

    friend bool operator==(const ZorvaneCommandEntity &, const ZorvaneCommandEntity &) = default;
};
using ZorvaneCommandEntities = QList<ZorvaneCommandEntity>;
