/*
 * Turns the list from `RowContextMenuEntries` into a real menu for one row. `build` reads the
 * navigation path, the search state and the possible moves once, passes them on as the context and
 * makes one action per entry, so the menu does not follow later changes. Each action carries its
 * own copies of the command and the path and hands them to `RowActions` when triggered. `popUp`
 * shows such a menu without blocking and leaves its deletion to the menu itself.
 */
#include "ui/popover/list/RowContextMenu.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"
#include "ui/popover/list/CommandRow.h"
#include "ui/popover/list/RowActions.h"
#include "ui/popover/list/RowContextMenuEntries.h"
#include "ui/popover/state/PopoverOperations.h"

#include <QMenu>

namespace RowContextMenu {

QMenu *build(const CommandItem &item, PopoverOperations &popover, QWidget *parent) {
    CommandStore &store = popover.store();
    const QList<QUuid> parentPath = store.navigationPath();
    // The path is empty at the top level, so a non-empty one means the row lies inside a folder.
    const RowContextMenuEntries::Context context{!parentPath.isEmpty(), popover.state().isSearchEmpty(),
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
        action->setObjectName(QString::fromLatin1(entry.textKey));
        action->setEnabled(entry.enabled);
        // The menu is gone by the time an entry acts, and the entry may change the level it was opened on.
        QObject::connect(action, &QAction::triggered, menu,
                         [kind = entry.action, item, parentPath, actions = RowActions(popover)]() mutable {
                             actions.perform(kind, item, parentPath);
                         });
    }
    return menu;
}

void popUp(const CommandItem &item, const QPoint &at, PopoverOperations &popover, QWidget *parent) {
    QMenu *menu = build(item, popover, parent);
    // `popup` returns at once, so the menu cannot be deleted here; without this attribute each
    // closed menu would stay alive until `parent` goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
    if (rowLog().isDebugEnabled()) {
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // `actionGeometry` is relative to the menu, so adding the menu's corner gives screen
            // coordinates: an entry at y 30 in a menu at y 200 logs 230.
            const QRect place = menu->actionGeometry(action).translated(menu->geometry().topLeft());
            qCDebug(rowLog).noquote() << "menu entry" << action->objectName() << "at" << place.x()
                                      << place.y() << place.width() << place.height();
        }
    }
}

} // namespace RowContextMenu
