#pragma once

#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What the popover's run flow asks of the store. Kept this small so the flow can be tested against a fake
// that records the runs it is handed.
class RunFlowStore {
public:
    using Values = QHash<QString, QString>;

    virtual ~RunFlowStore() = default;

    // The resolvable prefix of `path`, one item per level.
    virtual QList<CommandItem> itemsAlong(const QList<QUuid> &path) const = 0;
    // The item at `path` (its parent path followed by its id) as the tree holds it now.
    virtual std::optional<CommandItem> item(const QList<QUuid> &path) const = 0;
    // The value last used for a variable, absent when none or empty.
    virtual std::optional<QString> lastValue(const QString &variable) const = 0;
    // Starts the store's run operation for `kind`; returns at once.
    virtual void run(CommandRunKind kind, const CommandItem &item, const QList<QUuid> &parentPath,
                     const Values &values) = 0;
};
