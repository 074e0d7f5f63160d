#pragma once

#include "core/model/CommandItem.h"

#include <QList>

// A hand-merged storage file may hold one id on several commands. Every lookup would find only the first
// of them, so the list would show a later one and run the first. On load, each later holder of an id gets
// an id of its own, and the first holder of every id keeps it; the next save stores the new ids. The new id
// is derived from the old one and how many times it was met before, passing over every id the file holds, so
// reading the same file again gives the same ids.
namespace RepeatedIDs {

// Walks the tree in the order lookups do (each item before its sub-commands); true when an id changed.
bool giveEachItsOwn(QList<CommandItem> &tree);

} // namespace RepeatedIDs
