#pragma once

#include <QAccessible>

class QWidget;

// What assistive technology is told a widget is. Qt derives the role from the widget's class, so a bare
// QWidget, a top-level window among them, reads on the accessibility bus as an anonymous "filler" and a
// screen reader cannot say which window has come up.
namespace AccessibleRole {

// Gives `widget` the role `role` in place of the one its class would give; its name, description, state
// and children stay the widget's own. Meant for windows and containers (controls keep the richer
// interfaces Qt gives them). Call it when the widget is made, before a screen reader can have seen it.
void set(QWidget *widget, QAccessible::Role role);

// A top-level window: the window role, named by its title, which follows every re-titling, unless the
// window has an accessible name of its own.
void setWindow(QWidget *window);

// The application: while a menu is open (a row's context menu, say), it counts among the application's
// children after its windows. Qt lists only the windows there, although an open menu, like every window,
// names the application as its parent; so a reader walking down from the application never reached it.
// Call it once the application object exists.
void setApplication();

} // namespace AccessibleRole
