#pragma once

#include "app/IntentEnvironment.h"
#include "app/ZorvaneCommandEntity.h"

#include <QList>
#include <QString>
#include <QUuid>

// The commands of the tree, folders included; keeps no state of its own.
class ZorvaneCommandQuery {
public:
    explicit ZorvaneCommandQuery(IntentEnvironment environment = IntentEnvironment::live());

    // Every command in tree order, a folder before its sub-commands.
    ZorvaneCommandEntities allEntities() const;
    // The commands whose id is among `ids`, in tree order, each once.
    ZorvaneCommandEntities entities(const QList<QUuid> &ids) const;
    // The commands whose path name or command contains `text`, ignoring case, in tree order.
    ZorvaneCommandEntities entities(const QString &matching) const;
    ZorvaneCommandEntities suggestedEntities() const { return allEntities(); }

private:
    IntentEnvironment m_environment;
};
