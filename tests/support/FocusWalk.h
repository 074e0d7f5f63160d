#pragma once

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The walk every window's test takes over its controls: what Tab reaches must say what it is.
namespace FocusWalk {

// The controls of `root` that Tab can reach and that it shows, which lack an object name or an accessible
// name, as "class objectName"; empty when every one has both.
inline QStringList unnamedControls(const QWidget *root) {
    QStringList unnamed;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(root))
            continue;
        // The name a screen reader reads: the accessible name, else what the control shows (a button's title).
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
        if (widget->objectName().isEmpty() || !shown || shown->text(QAccessible::Name).isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()) + ' ' + widget->objectName());
    }
    return unnamed;
}

// Presses Tab `count` times from `first`, which takes the focus, and returns the object names of the
// controls the focus went through, `first` included.
inline QStringList walk(QWidget *first, qsizetype count) {
    QStringList walked;
    first->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 0; i < count && QApplication::focusWidget(); ++i) {
        walked.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return walked;
}

} // namespace FocusWalk
