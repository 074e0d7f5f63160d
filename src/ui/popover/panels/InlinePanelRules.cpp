/*
 * Supplies the texts and checks the question panels need, and carries out a confirmed deletion.
 * `confirmDelete` is the one function here that changes state: it closes the question, works out
 * the next selection, deletes, and then decides whether that selection is needed.
 */
#include "ui/popover/panels/InlinePanelRules.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/popover/state/PopoverSelection.h"
#include "ui/popover/state/PopoverState.h"

#include <algorithm>

namespace InlinePanelRules {

bool allFilled(const PendingVariablePrompt &prompt, const QHash<QString, QString> &inputs) {
    // A name missing from `inputs` reads as an empty string, so it counts as unfilled, just like
    // an input of only spaces.
    return std::all_of(prompt.variables.cbegin(), prompt.variables.cend(),
                       [&](const QString &name) { return !inputs.value(name).trimmed().isEmpty(); });
}

QString deleteMessage(const CommandItem &item) {
    if (item.subcommands.isEmpty())
        return L10n::format(QStringLiteral("popover.delete_confirm.title"), item.name);
    return L10n::format(QStringLiteral("popover.delete_confirm.with_subcommands"), item.name,
                        QString::number(item.subcommands.size()));
}

QString confirmRunTitle(const CommandItem &item, CommandRunKind kind) {
    if (kind == CommandRunKind::all)
        return L10n::format(QStringLiteral("popover.confirm_run_all.title"), item.name);
    return L10n::format(QStringLiteral("popover.confirm_run.title"), item.name);
}

void confirmDelete(PopoverState &state, const CommandItem &item, const QList<QUuid> &parentPath) {
    state.closeQuestion(PopoverState::Question::deletion);
    const QList<CommandItem> before = state.visibleItems();
    // Must come before the deletion: afterwards the command no longer has a position from which to
    // find its neighbour.
    const PopoverSelection::Selection fallback =
        PopoverSelection::afterDeleting(PopoverSelection::indexOf(item.id, before), before);
    state.store().deleteCommand(item.id, parentPath);

    const std::optional<QUuid> selected = state.selectedCommandID();
    if (selected == item.id) {
        state.setSelectedCommandID(fallback);
        return;
    }
    // Reached when another row, or none, is selected. A selection no longer among the visible rows
    // is replaced as well, so it does not point at a hidden row.
    if (selected && PopoverSelection::indexOf(selected, state.visibleItems()) >= 0)
        return;
    state.setSelectedCommandID(fallback);
}

} // namespace InlinePanelRules
