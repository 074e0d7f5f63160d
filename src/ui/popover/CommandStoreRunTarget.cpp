/*
 * Passes the run flow's lookups and runs on to the command store with their arguments unchanged.
 * The one decision made here is in run(), where the kind picks which of the store's three run
 * methods is called.
 */
#include "ui/popover/CommandStoreRunTarget.h"

#include "core/store/CommandStore.h"

QList<CommandItem> CommandStoreRunTarget::itemsAlong(const QList<QUuid> &path) const {
    return m_store.itemsAlong(path);
}

std::optional<CommandItem> CommandStoreRunTarget::item(const QList<QUuid> &path) const {
    return m_store.item(path);
}

std::optional<QString> CommandStoreRunTarget::lastValue(const QString &variable) const {
    return m_store.lastValue(variable);
}

void CommandStoreRunTarget::run(CommandRunKind kind, const CommandItem &item, const QList<QUuid> &parentPath,
                                const Values &values) {
    // Each case returns by itself; a kind that matches none of them runs nothing.
    switch (kind) {
    case CommandRunKind::single:
        m_store.run(item, parentPath, values);
        return;
    case CommandRunKind::chain:
        m_store.runChain(item, parentPath, values);
        return;
    case CommandRunKind::all:
        m_store.runAllSubcommands(item, parentPath, values);
        return;
    }
}
