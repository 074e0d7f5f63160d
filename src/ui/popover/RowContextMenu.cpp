/*
 * Builds a row's context menu, shows it and carries out the chosen entry. build() takes a snapshot
 * of the row's situation, gets the matching entries and ties each to perform(), which passes the
 * work on to the run flow, the store, the controller or the popover's state. popUp() adds the
 * showing and the clean-up.
 */
#include "ui/popover/RowContextMenu.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"
#include "ui/popover/CommandRow.h"
#include "ui/popover/PopoverController.h"

#include <QMenu>

namespace RowContextMenu {

using Action = RowContextMenuEntries::Action;

// Works on the path it is given and not on the store's current one, which may have moved on since
// the menu was opened.
void perform(Action action, const CommandItem &item, const QList<QUuid> &parentPath,
             PopoverController &controller) {
    PopoverState &state = controller.state();
    CommandStore &store = controller.store();
    // There is no default case, so compilers that check enum switches can point out a newly added
    // action that is not handled here.
    switch (action) {
    case Action::run:
        controller.runFlow().requestRun(item, parentPath, CommandRunKind::single, false);
        break;
    case Action::runChain:
        controller.runFlow().requestRun(item, parentPath, CommandRunKind::chain, false);
        break;
    case Action::runAll:
        controller.runFlow().requestRun(item, parentPath, CommandRunKind::all, false);
        break;
    case Action::openSubcommands:
        store.enter(item.id, true);
        break;
    case Action::addSubcommand:
        // The new command goes inside this item, so the item's own id is added to the path: for
        // item B in folder A the parent path is [A, B].
        controller.addCommand(parentPath + QList{item.id});
        break;
    case Action::moveUp:
        store.moveCommandUp(item.id, parentPath);
        break;
    case Action::moveDown:
        store.moveCommandDown(item.id, parentPath);
        break;
    case Action::edit:
        controller.editCommand(item);
        break;
    case Action::remove:
        // Unlike the row's own button, the menu's Delete only ever opens the question.
        state.setPendingChainChoiceID(std::nullopt);
        state.setPendingConfirmRun(std::nullopt);
        state.setPendingVariablePrompt(std::nullopt);
        state.setPendingDeleteID(item.id);
        break;
    }
}

QMenu *build(const CommandItem &item, PopoverController &controller, QWidget *parent) {
    CommandStore &store = controller.store();
    const QList<QUuid> parentPath = store.navigationPath();
    // Taken once while building. A menu that stays open does not notice later changes to the
    // search or to the row's position.
    const RowContextMenuEntries::Context context{!parentPath.isEmpty(), controller.state().isSearchEmpty(),
                                                 store.canMoveUp(item.id, parentPath),
                                                 store.canMoveDown(item.id, parentPath)};
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("popover.contextMenu"));
    menu->setAccessibleName(item.name);
    const QPalette palette = menu->palette();
    for (const RowContextMenuEntries::Entry &entry : RowContextMenuEntries::entries(item, context)) {
        if (entry.separatorBefore)
            menu->addSeparator();
        const QColor tint = entry.destructive ? Theme::namedColor(Theme::NamedColor::red, palette)
                                              : Theme::foreground(palette, Theme::Foreground::primary);
        QAction *action = menu->addAction(Symbols::icon(QString::fromLatin1(entry.symbol), tint),
                                          L10n::string(QString::fromLatin1(entry.textKey)));
        // The text key stays the same in every language, unlike the visible label, so an entry can
        // be found by it; the debug output in popUp() prints it too.
        action->setObjectName(QString::fromLatin1(entry.textKey));
        action->setEnabled(entry.enabled);
        // The menu is gone by the time an entry acts, and the entry may change the level it was opened on.
        QObject::connect(action, &QAction::triggered, menu,
                         [kind = entry.action, item, parentPath, &controller] {
                             // The item and path are the lambda's own copies, but the controller
                             // is held by reference and must outlive the menu.
                             perform(kind, item, parentPath, controller);
                         });
    }
    return menu;
}

void popUp(const CommandItem &item, const QPoint &at, PopoverController &controller, QWidget *parent) {
    QMenu *menu = build(item, controller, parent);
    // The menu deletes itself once it closes; without this, each opening would leave another menu
    // behind until the parent is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns at once instead of waiting for a choice, so the code below runs while the
    // menu is open.
    menu->popup(at);
    // Checked up front so that the geometry is worked out only when it will be logged.
    if (rowLog().isDebugEnabled()) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // An action's rectangle is relative to the menu, so the menu's own corner is added. An
            // entry at (4, 30) in a menu at (100, 200) is logged at 104, 230.
            const QRect place = menu->actionGeometry(action).translated(menu->geometry().topLeft());
            qCDebug(rowLog).noquote() << "menu entry" << action->objectName() << "at" << place.x()
                                      << place.y() << place.width() << place.height();
        }
    }
}

} // namespace RowContextMenu
