/*
 * Hands out one shared lookup, built on the first call.
 */
#include "platform/WorkspaceLookup.h"

#include "platform/XdgWorkspaceLookup.h"

const WorkspaceLookup &WorkspaceLookup::system() {
    static const XdgWorkspaceLookup lookup;
    return lookup;
}
