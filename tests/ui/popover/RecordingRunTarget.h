/*
 * Lookups pass straight through to a CommandStoreRunTarget, so callers see the store's current
 * commands and values, while run() only appends its arguments to a public list. Tests read that
 * list afterwards, in call order.
 */
#pragma once

#include "ui/popover/CommandStoreRunTarget.h"

#include <QHash>
#include <QList>
#include <QString>

// The real store answers the lookups; the runs it would start are only recorded.
class RecordingRunTarget final : public RunFlowStore {
public:
    struct Call {
        CommandRunKind kind;
        QString name;
        QList<QUuid> parentPath;
        RunFlowStore::Values values;
    };

    explicit RecordingRunTarget(CommandStore &store) : m_lookups(store) {}

    QList<CommandItem> itemsAlong(const QList<QUuid> &path) const override {
        return m_lookups.itemsAlong(path);
    }
    std::optional<CommandItem> item(const QList<QUuid> &path) const override { return m_lookups.item(path); }
    std::optional<QString> lastValue(const QString &variable) const override {
        return m_lookups.lastValue(variable);
    }
    void run(CommandRunKind kind, const CommandItem &item, const QList<QUuid> &parentPath,
             const Values &values) override {
        calls.append({kind, item.name, parentPath, values});
    }

    // Grows by one entry per run, repeats included; nothing in this class empties it.
    QList<Call> calls;

private:
    CommandStoreRunTarget m_lookups;
};
