#pragma once

#include "PopoverViewFixture.h"
#include "ui/popover/list/CommandListView.h"

#include <QCursor>

// The whole popover in a window of its own, opened and active as the application shows it, with the pointer
// resting away from the list.
namespace PointerFixture {

// "Command 1" to "Command 30", each asking first, so a click that would run one only opens its question;
// "Command 25" holds ten sub-commands.
inline QList<CommandItem> numbered() {
    QList<CommandItem> items;
    for (const CommandItem &command : StoreFixture::numbered(30))
        items.append(StoreFixture::guarded(command));
    items[24].subcommands = StoreFixture::numbered(10, QStringLiteral("Sub %1"));
    return items;
}

inline CommandListView *listOf(const ViewFixture &fixture) {
    return fixture.view->findChild<CommandListView *>(QStringLiteral("popover.commandList"));
}

inline QUuid idOf(const ViewFixture &fixture, const QString &namePath) {
    return fixture.store().resolveCommand(namePath.split(QLatin1Char('/'))).value().item.id;
}

// Moves the pointer to `global` and leaves it there, as the window system reports a move from elsewhere.
inline void restPointerAt(const ViewFixture &fixture, const QPoint &global) {
    QCursor::setPos(global);
    QTest::mouseMove(fixture.window->windowHandle(), fixture.window->mapFromGlobal(global));
}

// The popover on `tree`, active, the search field given the keyboard by the opening, the pointer over the
// header; false when it did not come up so, or a row is hovered all the same.
inline bool openActive(ViewFixture &fixture, const QList<CommandItem> &tree) {
    if (!fixture.open(tree))
        return false;
    fixture.window->activateWindow();
    if (!QTest::qWaitForWindowActive(fixture.window.get()))
        return false;
    fixture.bridge.incrementOpenCount();
    restPointerAt(fixture, fixture.window->mapToGlobal(QPoint(fixture.window->width() / 2, 10)));
    return !fixture.view->state().hoveredCommandID();
}

} // namespace PointerFixture
