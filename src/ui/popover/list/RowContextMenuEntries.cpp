/*
 * Lists the entries in the order the menu shows them, from the command and the context flags
 * alone. An entry that does not apply is simply not appended, while the moves are appended
 * regardless and only their enabled flag varies.
 */
#include "ui/popover/list/RowContextMenuEntries.h"

#include "core/l10n/L10n.h"
#include "core/model/CommandRuns.h"

namespace RowContextMenuEntries {

QList<Entry> entries(const CommandItem &item, const Context &context) {
    QList<Entry> list;
    list.append({Action::run, L10n::key("popover.context.run"), "play.fill"});
    if (context.insideFolder)
        list.append({Action::runChain, L10n::key("popover.context.run_chain"), "link"});
    if (CommandRuns::offersRunAll(item))
        list.append({Action::runAll, L10n::key("popover.context.run_all_subcommands"), "play.square.stack"});
    if (!item.subcommands.isEmpty())
        list.append({Action::openSubcommands, L10n::key("popover.context.open_subcommands"),
                     "arrow.triangle.branch"});
    list.append(
        {Action::addSubcommand, L10n::key("popover.context.add_subcommand"), "plus.square.on.square"});
    // The last `true` is `separatorBefore`, which opens the group of moves. During a search the
    // entry is disabled even when `canMoveUp` is true.
    list.append({Action::moveUp, L10n::key("popover.context.move_up"), "arrow.up",
                 context.searchEmpty && context.canMoveUp, true});
    list.append({Action::moveDown, L10n::key("popover.context.move_down"), "arrow.down",
                 context.searchEmpty && context.canMoveDown});
    list.append({Action::edit, L10n::key("popover.context.edit"), "pencil", true, true});
    // The flags read enabled, no separator, destructive, so it stays in the group of edit.
    list.append({Action::remove, L10n::key("popover.context.delete"), "trash", true, false, true});
    return list;
}

} // namespace RowContextMenuEntries
