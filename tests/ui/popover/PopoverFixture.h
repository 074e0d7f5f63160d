#pragma once

#include "app/PopoverKeyboardBridge.h"
#include "app/WindowRouter.h"
#include "core/store/StoreFixture.h"
#include "ui/popover/state/PopoverState.h"

#include <memory>

// A popover state over a store on a private file, with its own keyboard bridge: what the popover's rules
// and widgets are tested on. Members go in reverse order of use, so the state goes first.
struct PopoverFixture {
    StoreFixture::StoreOnFile storage;
    PopoverKeyboardBridge bridge;
    // The popover's window router, when a test sets one before opening.
    WindowRouter *router = nullptr;
    std::unique_ptr<PopoverState> popoverState;

    CommandStore &store() const { return *storage.store; }
    PopoverState &state() const { return *popoverState; }

    // Opens the store on `tree` and makes the state over it; false when the tree could not be written.
    bool open(const QList<CommandItem> &tree, const std::optional<PopoverPreviewState> &preview = {}) {
        popoverState.reset();
        if (!storage.open(tree))
            return false;
        WindowEnvironment environment;
        environment.store = storage.store.get();
        environment.keyboardBridge = &bridge;
        environment.router = router;
        popoverState = std::make_unique<PopoverState>(environment, preview);
        return true;
    }

    // The command at a "/"-separated name path from the top level.
    LocatedCommand find(const QString &namePath) const {
        return store().resolveCommand(namePath.split(QLatin1Char('/'))).value();
    }
    // The id of the command at a "/"-separated name path, or a null id.
    QUuid idOf(const QString &namePath) const {
        const std::optional<LocatedCommand> found = store().resolveCommand(namePath.split(QLatin1Char('/')));
        return found ? found->item.id : QUuid();
    }
};
