/*
 * Chooses the footer's hints from its arguments alone and reads no popover state, so the caller
 * must ask again when the question, selection, folder or search changes.
 */
#include "ui/popover/PopoverKeyboardHints.h"

#include "core/l10n/L10n.h"

#include <QKeySequence>

namespace PopoverKeyboardHints {

QString runChainKey() {
    return QKeySequence(Qt::ControlModifier | Qt::Key_Return).toString(QKeySequence::NativeText);
}

QString openSubcommandsKey() {
    // The platform writes this key as a word ("Right"), which reads as a direction only beside an arrow.
    return QStringLiteral("→");
}

QString runKey() {
    return QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText);
}

QList<Hint> hints(bool questionOpen, const std::optional<CommandItem> &selectedVisibleRow, bool insideFolder,
                  bool searchEmpty) {
    if (questionOpen || !selectedVisibleRow)
        return {};
    QList<Hint> list;
    // Inside a folder the chain hint wins, even for a row with sub-commands of its own. Elsewhere
    // such a row gets the arrow hint only while the search is empty; with text typed, just the run
    // hint is left.
    if (insideFolder)
        list.append({runChainKey(), L10n::string(QStringLiteral("popover.context.run_chain"))});
    else if (!selectedVisibleRow->subcommands.isEmpty() && searchEmpty)
        list.append({openSubcommandsKey(), L10n::string(QStringLiteral("popover.context.open_subcommands"))});
    list.append({runKey(), L10n::string(QStringLiteral("popover.context.run"))});
    return list;
}

} // namespace PopoverKeyboardHints
