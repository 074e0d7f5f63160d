#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QString>
#include <QUuid>

// The entries of a command row's context menu for the current state. Entries that do not apply are left
// out; only the two move entries stay, disabled, so the menu keeps its shape while searching.
namespace RowContextMenuEntries {

enum class Action { run, runChain, runAll, openSubcommands, addSubcommand, moveUp, moveDown, edit, remove };

struct Entry {
    Action action;
    // The text key of the label; also the entry's object name, by which tests find it.
    const char *textKey;
    // The symbol name drawn beside the label.
    const char *symbol;
    bool enabled = true;
    bool separatorBefore = false;
    bool destructive = false;
};

struct Context {
    bool insideFolder = false;
    bool searchEmpty = true;
    bool canMoveUp = false;
    bool canMoveDown = false;
};

QList<Entry> entries(const CommandItem &item, const Context &context);

} // namespace RowContextMenuEntries
