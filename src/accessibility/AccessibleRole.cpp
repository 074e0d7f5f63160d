#include "accessibility/AccessibleRole.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace AccessibleRole {

namespace {

class ApplicationInterface final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openMenus().size()); }

    QAccessibleInterface *child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QAccessibleInterface *> menus = openMenus();
        return index - windows < menus.size() ? menus.at(index - windows) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        const QList<QAccessibleInterface *> menus = openMenus();
        for (qsizetype at = 0; at < menus.size(); ++at)
            if (menus.at(at) == child)
                return QAccessibleApplication::childCount() + int(at);
        return QAccessibleApplication::indexOfChild(child);
    }

private:
    // In the order the windows were made, as the application's own list of windows is.
    static QList<QAccessibleInterface *> openMenus() {
        QList<QAccessibleInterface *> menus;
        for (const QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->type() != Qt::Popup || !window->isVisible())
                continue;
            if (QAccessibleInterface *root = window->accessibleRoot();
                root && qobject_cast<QMenu *>(root->object()))
                menus.append(root);
        }
        return menus;
    }
};

// Tells a reader that keeps a copy of the tree that the application gained or lost a child: Qt reports only
// that the menu's window shows or hides.
class MenuAnnouncer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            if (auto *menu = qobject_cast<QMenu *>(watched); menu && menu->isWindow()) {
                QAccessibleEvent changed(menu, event->type() == QEvent::Show ? QAccessible::ObjectCreated
                                                                             : QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&changed);
            }
        }
        return false;
    }
};

// Qt keeps one interface per object and answers from that cache first; the one its factories made (or
// would make) gives way to `replacement`.
void replace(QObject *object, QAccessibleInterface *replacement) {
    if (QAccessibleInterface *current = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    QAccessible::registerAccessibleInterface(replacement);
}

} // namespace

void set(QWidget *widget, QAccessible::Role role) {
    if (!widget)
        return;
    if (const QAccessibleInterface *current = QAccessible::queryAccessibleInterface(widget);
        current && current->role() == role)
        return;
    replace(widget, new QAccessibleWidget(widget, role));
}

void setWindow(QWidget *window) {
    set(window, QAccessible::Window);
}

void setApplication() {
    if (!qApp || dynamic_cast<ApplicationInterface *>(QAccessible::queryAccessibleInterface(qApp)))
        return;
    replace(qApp, new ApplicationInterface);
    qApp->installEventFilter(new MenuAnnouncer(qApp));
}

} // namespace AccessibleRole
