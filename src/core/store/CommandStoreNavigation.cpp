/*
 * Moves the popover through the tree and opens editor sessions. A position is a list of ids from
 * the top level down. Entering a folder and jumping to a path check the tree first, while going
 * back and breadcrumbs only shorten the path.
 */
#include "core/store/CommandStore.h"

#include <algorithm>

void CommandStore::enter(const QUuid &commandID, bool viaBrowse) {
    const QList<CommandItem> level = items(m_navigationPath);
    const bool isChild =
        std::any_of(level.cbegin(), level.cend(), [&](const CommandItem &c) { return c.id == commandID; });
    if (!isChild)
        return;
    setNavigationPath(m_navigationPath + QList<QUuid>{commandID});
    setEnteredViaBrowse(viaBrowse);
}

void CommandStore::goBack() {
    if (m_navigationPath.isEmpty())
        return;
    setNavigationPath(m_navigationPath.first(m_navigationPath.size() - 1));
    // One level up inside a browsed folder is still browsing.
    if (m_navigationPath.isEmpty())
        setEnteredViaBrowse(false);
}

void CommandStore::goToTopLevel() {
    setNavigationPath({});
    setEnteredViaBrowse(false);
}

void CommandStore::navigate(const QList<QUuid> &path) {
    // The empty path stands for the top level, not for an item, so it is accepted without a
    // lookup.
    if (!path.isEmpty() && !item(path))
        return;
    setNavigationPath(path);
    setEnteredViaBrowse(false);
}

void CommandStore::navigateToBreadcrumb(qsizetype index) {
    if (index < 0 || index >= m_navigationPath.size())
        return;
    // With the path a, b, c, index 1 leaves a, b; no index leads to the top level.
    setNavigationPath(m_navigationPath.first(index + 1));
}

void CommandStore::beginAddingCommand(const QList<QUuid> &parentPath) {
    setEditingParentPath(parentPath);
    setEditingCommand(std::nullopt);
    // A new id each time tells two sessions apart even when they add under the same parent.
    setEditorSessionID(QUuid::createUuid());
}

void CommandStore::beginEditing(const CommandItem &item, const QList<QUuid> &parentPath) {
    setEditingParentPath(parentPath);
    setEditingCommand(item);
    setEditorSessionID(QUuid::createUuid());
}

void CommandStore::clearErrors() {
    setLastError(std::nullopt);
    setStorageErrorMessage(std::nullopt);
    setExternalErrorMessage(std::nullopt);
}
