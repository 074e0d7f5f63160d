#pragma once

#include <QString>
#include <QWidget>

// A question under a row or about the browsed folder is made again for a new scale, language or palette.
// The control that had the keyboard in the old one gets it back in the new one, found by its name: the
// keyboard stays where the user left it, also while another window has it.
namespace PanelFocus {

// The name of the control inside `panel` that has its window's keyboard; empty for none.
inline QString focusedIn(const QWidget *panel) {
    const QWidget *focused = panel->window()->focusWidget();
    return focused && panel->isAncestorOf(focused) ? focused->objectName() : QString();
}

// Gives the keyboard to the control named `name` in `panel`, unless something in the window has it by now
// (a prompt's field takes it back by itself).
inline void giveBack(QWidget *panel, const QString &name) {
    if (name.isEmpty() || panel->window()->focusWidget())
        return;
    if (QWidget *control = panel->findChild<QWidget *>(name))
        control->setFocus(Qt::OtherFocusReason);
}

} // namespace PanelFocus
