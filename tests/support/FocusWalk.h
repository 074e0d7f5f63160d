#pragma once

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The walk every window's test takes over its controls: what Tab reaches must say what it is.
namespace FocusWalk {

// Which controls a walk looks at.
enum class Reach {
    // Those Tab can reach that show.
    tabShown,
    // Every control that takes the focus in any way (a click too), shown or not; scroll bars and the inner
    // parts Qt names itself left out.
    anyFocus,
};

// Which name a control must have.
enum class Name {
    // What a screen reader reads: the accessible name, else what the control shows (a button's title).
    read,
    // An accessible name given to the control itself.
    own,
};

inline QList<QWidget *> controls(const QWidget *root, Reach reach = Reach::tabShown) {
    QList<QWidget *> found;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const bool reached = reach == Reach::tabShown
                                 ? (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(root)
                                 : widget->focusPolicy() != Qt::NoFocus &&
                                       !qobject_cast<QScrollBar *>(widget) &&
                                       !widget->objectName().startsWith(QLatin1String("qt_"));
        if (reached)
            found.append(widget);
    }
    return found;
}

// Those of `controls` that lack an object name or the accessible name asked for, as "class objectName";
// empty when every one has both.
inline QStringList unnamed(const QList<QWidget *> &controls, Name name = Name::read) {
    QStringList missing;
    for (QWidget *widget : controls) {
        QString said = widget->accessibleName();
        if (name == Name::read) {
            const QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(widget);
            said = shown ? shown->text(QAccessible::Name) : QString();
        }
        if (widget->objectName().isEmpty() || said.isEmpty())
            missing.append(QString::fromLatin1(widget->metaObject()->className()) + ' ' +
                           widget->objectName());
    }
    return missing;
}

// The controls of `root` that Tab can reach and that it shows, which lack an object name or an accessible
// name, as "class objectName"; empty when every one has both.
inline QStringList unnamedControls(const QWidget *root) {
    return unnamed(controls(root));
}

// The object names of the controls in a tab order `chain` that Tab stops at: those shown in `root` and
// enabled.
inline QStringList stops(const QList<QWidget *> &chain, const QWidget *root) {
    QStringList names;
    for (const QWidget *widget : chain)
        if (widget->isVisibleTo(root) && widget->isEnabled())
            names.append(widget->objectName());
    return names;
}

// Presses Tab `count` times from `first`, which takes the focus, and returns the object names of the
// controls the focus went through, `first` included.
inline QStringList walk(QWidget *first, qsizetype count) {
    QStringList walked;
    first->setFocus(Qt::TabFocusReason);
    // The focus reaches a control once its window is active.
    (void)QTest::qWaitFor([first] { return first->hasFocus(); });
    for (qsizetype i = 0; i < count && QApplication::focusWidget(); ++i) {
        walked.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return walked;
}

} // namespace FocusWalk
