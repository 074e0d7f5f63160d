#pragma once

#include "app/PopoverKeyboardBridge.h"
#include "core/store/StoreFixture.h"
#include "ui/popover/PopoverState.h"

#include <memory>

// A popover state over a store on a private file, with its own keyboard bridge: what the popover's rules
// and widgets are tested on. Members go in reverse order of use, so the state goes first.
struct PopoverFixture {
    StoreFixture::StoreOnFile storage;
    PopoverKeyboardBridge bridge;
    std::unique_ptr<PopoverState> state;

    CommandStore &store() const { return *storage.store; }

    // Opens the store on `tree` and makes the state over it; false when the tree could not be written.
    bool open(const QList<CommandItem> &tree, const std::optional<PopoverPreviewState> &preview = {}) {
        state.reset();
        if (!storage.open(tree))
            return false;
        WindowEnvironment environment;
        environment.store = storage.store.get();
        environment.keyboardBridge = &bridge;
        state = std::make_unique<PopoverState>(environment, preview);
        return true;
    }

    // The id of the top-level command named `name`, or a null id.
    QUuid idOf(const QString &name) const {
        for (const CommandItem &item : store().commands())
            if (item.name == name)
                return item.id;
        return {};
    }
};
