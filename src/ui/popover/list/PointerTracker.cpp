/*
 * The stored position starts empty, so the first one seen counts as a move.
 */
#include "ui/popover/list/PointerTracker.h"

bool PointerTracker::moved(const QPointF &globalPosition) {
    const bool moved = m_last != globalPosition;
    m_last = globalPosition;
    return moved;
}
