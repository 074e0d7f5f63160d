#pragma once

#include <utility>

// The rule of every published property: the new value is stored, and the change is announced after it and
// only when the value differs. Returns whether it changed.
template <typename Object, typename T, typename U>
bool assignAndNotify(Object *object, T &field, U &&value, void (Object::*changed)()) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    Q_EMIT(object->*changed)();
    return true;
}
