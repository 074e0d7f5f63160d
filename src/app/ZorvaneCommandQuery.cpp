/*
 * Answers lookups over the command tree by flattening it anew on each call and filtering the flat
 * list, so results follow the store's current content. Both entities() overloads start from
 * allEntities() and come back empty without a store.
 */
#include "app/ZorvaneCommandQuery.h"

#include "core/store/CommandStore.h"

#include <QSet>

#include <utility>

ZorvaneCommandQuery::ZorvaneCommandQuery(IntentEnvironment environment)
    : m_environment(std::move(environment)) {}

ZorvaneCommandEntities ZorvaneCommandQuery::allEntities() const {
    // The function itself may be unset, and calling an empty std::function would throw.
    const CommandStore *store = m_environment.store ? m_environment.store() : nullptr;
    if (!store)
        return {};
    QList<FlattenedCommand> flattened;
    CommandStore::flattenCommands(store->commands(), {}, {}, flattened);
    ZorvaneCommandEntities entities;
    entities.reserve(flattened.size());
    for (const FlattenedCommand &entry : std::as_const(flattened))
        entities.append({entry.item.id, entry.namePath.join(QStringLiteral(" / ")), entry.item.command});
    return entities;
}

ZorvaneCommandEntities ZorvaneCommandQuery::entities(const QList<QUuid> &ids) const {
    // An id that no command has is skipped, so the result can be shorter than `ids`.
    const QSet<QUuid> wanted(ids.cbegin(), ids.cend());
    ZorvaneCommandEntities found;
    // Ids are unique in a sound tree; a hand-edited file may repeat one, and each is still given once.
    QSet<QUuid> given;
    for (const ZorvaneCommandEntity &entity : allEntities()) {
        if (wanted.contains(entity.id) && !given.contains(entity.id)) {
            given.insert(entity.id);
            found.append(entity);
        }
    }
    return found;
}

ZorvaneCommandEntities ZorvaneCommandQuery::entities(const QString &matching) const {
    ZorvaneCommandEntities found;
    for (const ZorvaneCommandEntity &entity : allEntities()) {
        // The path name holds the parents' names, so text found in a folder's name also brings in
        // what lies below it; an empty text matches every command.
        if (entity.pathName.contains(matching, Qt::CaseInsensitive) ||
            entity.command.contains(matching, Qt::CaseInsensitive))
            found.append(entity);
    }
    return found;
}
