/*
 * Declares an adapter that lets the run flow work against the RunFlowStore interface while a
 * CommandStore does the work.
 */
#pragma once

#include "ui/popover/RunFlowStore.h"

class CommandStore;

// The flow's view of the real store, which must outlive it.
class CommandStoreRunTarget final : public RunFlowStore {
public:
    explicit CommandStoreRunTarget(CommandStore &store) : m_store(store) {}

    QList<CommandItem> itemsAlong(const QList<QUuid> &path) const override;
    std::optional<CommandItem> item(const QList<QUuid> &path) const override;
    std::optional<QString> lastValue(const QString &variable) const override;
    void run(CommandRunKind kind, const CommandItem &item, const QList<QUuid> &parentPath,
             const Values &values) override;

private:
    // Held by reference, so each call sees the store as it is at that moment.
    CommandStore &m_store;
};
