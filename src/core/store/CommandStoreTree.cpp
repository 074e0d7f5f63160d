/*
 * Looks up and edits the store's tree of commands. A place is given as the list of ids from the
 * top level down to a folder, and the empty list means the top level itself. Lookups return
 * copies, so changing a result leaves the tree alone. Edits change a copy of the whole tree
 * through mutateChildren, publish it with setCommands and then write it with saveCommands; a path
 * that leads nowhere changes and saves nothing in the tree.
 */
#include "core/store/CommandStore.h"

#include "core/runner/ShellText.h"

#include <algorithm>

namespace {

// The pointer leads into the given list and holds only while that list lives unchanged, so do not
// pass a temporary.
const CommandItem *childWithID(const QList<CommandItem> &items, const QUuid &id) {
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [&](const CommandItem &c) { return c.id == id; });
    return found == items.cend() ? nullptr : &*found;
}

qsizetype indexOf(const QList<CommandItem> &items, const QUuid &id) {
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [&](const CommandItem &c) { return c.id == id; });
    return found == items.cend() ? -1 : found - items.cbegin();
}

// A name as the name-path selector compares it: diacritics stripped and case folded, with no locale rule.
QString foldedName(const QString &name) {
    // Decomposing splits an accented letter into its base and a combining mark, so that the loop
    // can drop the mark: "Café" ends as "cafe".
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    // Composed again, since the decomposition also took apart characters that lose no mark, such
    // as Hangul syllables.
    return folded.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace

// An unknown path gives an empty list, just like a folder without children.
QList<CommandItem> CommandStore::items(const QList<QUuid> &parentPath) const {
    if (parentPath.isEmpty())
        return m_commands;
    const std::optional<CommandItem> parent = item(parentPath);
    return parent ? parent->subcommands : QList<CommandItem>{};
}

std::optional<CommandItem> CommandStore::item(const QList<QUuid> &path) const {
    if (path.isEmpty())
        return std::nullopt;
    const QList<CommandItem> along = itemsAlong(path);
    // A shorter result means that some id was not found. Without this test, a path broken at its
    // second id would return the first folder as if it were the item asked for.
    if (along.size() != path.size())
        return std::nullopt;
    return along.last();
}

// Returns the items from the top level downwards and stops at the first unknown id, so the result
// may be shorter than the path; callers that need the whole path compare the sizes.
QList<CommandItem> CommandStore::itemsAlong(const QList<QUuid> &path) const {
    QList<CommandItem> result;
    const QList<CommandItem> *level = &m_commands;
    for (const QUuid &id : path) {
        const CommandItem *found = childWithID(*level, id);
        if (!found)
            break;
        result.append(*found);
        level = &found->subcommands;
    }
    return result;
}

std::optional<QString> CommandStore::inheritedWorkingDirectory(const QList<QUuid> &parentPath) const {
    const QList<CommandItem> along = itemsAlong(parentPath);
    // Walks from the nearest folder outwards: for the path A, B, a directory on B wins, and A's
    // counts only when B has none.
    for (auto it = along.crbegin(); it != along.crend(); ++it) {
        if (std::optional<QString> directory = ShellText::effectiveDirectory(it->workingDirectory))
            return directory;
    }
    return std::nullopt;
}

// Searches depth first. The path in the result names the folders above the item and leaves out the
// item itself.
std::optional<LocatedCommand> CommandStore::findItem(const QUuid &id, const QList<CommandItem> &items,
                                                     const QList<QUuid> &parentPath) {
    for (const CommandItem &candidate : items) {
        if (candidate.id == id)
            return LocatedCommand{candidate, parentPath};
        if (auto found = findItem(id, candidate.subcommands, parentPath + QList<QUuid>{candidate.id}))
            return found;
    }
    return std::nullopt;
}

// Adds each folder before its children and keeps what the list already holds. A folder A with a
// child B gives the names A and then A, B, with the parent paths empty and then A.
void CommandStore::flattenCommands(const QList<CommandItem> &items, const QStringList &namePath,
                                   const QList<QUuid> &parentPath, QList<FlattenedCommand> &into) {
    for (const CommandItem &entry : items) {
        const QStringList names = namePath + QStringList{entry.name};
        into.append(FlattenedCommand{entry, names, parentPath});
        flattenCommands(entry.subcommands, names, parentPath + QList<QUuid>{entry.id}, into);
    }
}

std::optional<LocatedCommand> CommandStore::resolveCommand(const QUuid &id) const {
    return findItem(id, m_commands, {});
}

std::optional<LocatedCommand> CommandStore::resolveCommand(const QStringList &namePath) const {
    if (namePath.isEmpty())
        return std::nullopt;
    QList<QUuid> ancestors;
    const QList<CommandItem> *level = &m_commands;
    for (qsizetype i = 0; i < namePath.size(); ++i) {
        // Only the first match counts: a later sibling of the same name is never tried.
        const QString wanted = foldedName(namePath.at(i));
        const auto found = std::find_if(level->cbegin(), level->cend(),
                                        [&](const CommandItem &c) { return foldedName(c.name) == wanted; });
        if (found == level->cend())
            return std::nullopt;
        // The ancestors hold the folders passed so far and not the match: a path of two names
        // returns one id.
        if (i == namePath.size() - 1)
            return LocatedCommand{*found, ancestors};
        ancestors.append(found->id);
        level = &found->subcommands;
    }
    return std::nullopt;
}

// A new item lies one level below its folder: a path of maximumDepth - 1 ids still takes one, at
// level maximumDepth.
bool CommandStore::canAddCommand(const QList<QUuid> &parentPath) {
    return parentPath.size() < maximumDepth;
}

bool CommandStore::canMoveUp(const QUuid &id, const QList<QUuid> &parentPath) const {
    // Above 0 rules out both the first item and a missing one, for which indexOf gives -1.
    return indexOf(items(parentPath), id) > 0;
}

bool CommandStore::canMoveDown(const QUuid &id, const QList<QUuid> &parentPath) const {
    const QList<CommandItem> siblings = items(parentPath);
    const qsizetype index = indexOf(siblings, id);
    // The lower bound is needed, since the -1 of a missing item would pass the second test in a
    // list that is not empty.
    return index >= 0 && index < siblings.size() - 1;
}

// Uses up one id of the path at each level and applies the edit where the path ends. The result
// says whether that folder was found, not whether the edit changed anything.
bool CommandStore::mutateChildren(const QList<QUuid> &path, QList<CommandItem> &items,
                                  const ChildrenEdit &edit) {
    if (path.isEmpty()) {
        edit(items);
        return true;
    }
    for (CommandItem &candidate : items) {
        if (candidate.id == path.first())
            return mutateChildren(path.mid(1), candidate.subcommands, edit);
    }
    return false;
}

bool CommandStore::editChildren(const QList<QUuid> &parentPath, const ChildrenEdit &edit) {
    // The copy shares its data until it is written to; the walk through non-const lists detaches
    // what it touches, so m_commands keeps its old content until setCommands.
    QList<CommandItem> tree = m_commands;
    if (!mutateChildren(parentPath, tree, edit))
        return false;
    setCommands(tree);
    saveCommands();
    return true;
}

bool CommandStore::addCommand(const CommandItem &item, const QList<QUuid> &parentPath) {
    return editChildren(parentPath, [&](QList<CommandItem> &siblings) { siblings.append(item); });
}

// Replaces the whole item, children included, so the caller must pass it with its sub-commands. An
// id not found among the siblings changes nothing, yet the result is true when the folder exists.
bool CommandStore::updateCommand(const CommandItem &item, const QList<QUuid> &parentPath) {
    return editChildren(parentPath, [&](QList<CommandItem> &siblings) {
        const qsizetype index = indexOf(siblings, item.id);
        if (index >= 0)
            siblings[index] = item;
    });
}

// Does not use editChildren, because the navigation path has to be corrected between publishing
// the tree and saving it.
bool CommandStore::deleteCommand(const QUuid &id, const QList<QUuid> &parentPath) {
    QList<CommandItem> tree = m_commands;
    const bool resolved = mutateChildren(parentPath, tree, [&](QList<CommandItem> &siblings) {
        siblings.removeIf([&](const CommandItem &c) { return c.id == id; });
    });
    if (resolved)
        setCommands(tree);

    // The popover must not stay inside a folder that no longer exists, even when the edit missed.
    const qsizetype position = m_navigationPath.indexOf(id);
    if (position >= 0) {
        // Cuts the path just before the deleted folder: with A, B, C open, deleting B leaves A,
        // and deleting A leaves the top level.
        setNavigationPath(m_navigationPath.first(position));
        if (m_navigationPath.isEmpty())
            setEnteredViaBrowse(false);
    }

    if (resolved)
        saveCommands();
    return resolved;
}

bool CommandStore::moveCommandUp(const QUuid &id, const QList<QUuid> &parentPath) {
    return editChildren(parentPath, [&](QList<CommandItem> &siblings) {
        const qsizetype index = indexOf(siblings, id);
        if (index > 0)
            siblings.swapItemsAt(index, index - 1);
    });
}

bool CommandStore::moveCommandDown(const QUuid &id, const QList<QUuid> &parentPath) {
    return editChildren(parentPath, [&](QList<CommandItem> &siblings) {
        const qsizetype index = indexOf(siblings, id);
        if (index >= 0 && index < siblings.size() - 1)
            siblings.swapItemsAt(index, index + 1);
    });
}

// Gives the dragged item the index its target had before the move. In A, B, C, D, dragging A onto
// C gives B, C, A, D, behind the target; dragging D onto B gives A, D, B, C, in front of it.
bool CommandStore::moveCommand(const QUuid &draggedID, const QUuid &targetID,
                               const QList<QUuid> &parentPath) {
    return editChildren(parentPath, [&](QList<CommandItem> &siblings) {
        const qsizetype from = indexOf(siblings, draggedID);
        const qsizetype to = indexOf(siblings, targetID);
        if (from < 0 || to < 0)
            return;
        // Both indexes were taken before this removal. The list is now one shorter, so even the
        // last old index is still a valid place to insert.
        const CommandItem dragged = siblings.takeAt(from);
        siblings.insert(to, dragged);
    });
}
