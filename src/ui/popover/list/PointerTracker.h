#pragma once

#include <QPointF>

#include <optional>

// Tells real pointer movement from the enter and move events a widget gets when content moves under a
// pointer that rests: only a new position counts. One is shared by all rows of a list.
class PointerTracker {
public:
    // True when `globalPosition` differs from the last position seen; remembers it either way.
    bool moved(const QPointF &globalPosition);

private:
    std::optional<QPointF> m_last;
};
