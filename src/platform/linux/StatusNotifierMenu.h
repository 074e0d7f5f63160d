#pragma once

#include <QDBusVirtualObject>

#include <functional>

// The menu a StatusNotifierItem exports (com.canonical.dbusmenu) for hosts that show the item's menu on a
// right click instead of asking the item: one entry, never visible. A host that has entries shows the
// menu, which tells the item of the right click, rather than a menu of its own.
class StatusNotifierMenu final : public QDBusVirtualObject {
public:
    // `opened` is called when the host is about to show the menu.
    explicit StatusNotifierMenu(std::function<void()> opened) : m_opened(std::move(opened)) {}

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    std::function<void()> m_opened;
};
