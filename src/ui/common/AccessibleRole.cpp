#include "ui/common/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace AccessibleRole {

void set(QWidget *widget, QAccessible::Role role) {
    if (!widget)
        return;
    // Qt keeps one interface per object and answers from that cache first; the one its factories made
    // (or would make) gives way to one with the role asked for.
    if (QAccessibleInterface *current = QAccessible::queryAccessibleInterface(widget)) {
        if (current->role() == role)
            return;
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
    QAccessible::registerAccessibleInterface(new QAccessibleWidget(widget, role));
}

void setWindow(QWidget *window) {
    set(window, QAccessible::Window);
}

} // namespace AccessibleRole
