#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QDBusServiceWatcher;
class StatusNotifierMenu;

// The tray icon as a StatusNotifierItem on the session bus, for panels whose tray is a notifier host. The
// host tells of a left click by Activate and of a right one by ContextMenu, or, as xfce4-panel does, by
// showing the item's menu: the item exports one with no visible entry, takes its opening for the right
// click, and then points the host at a fresh menu, which makes the host drop the one it opened (and the
// pointer and keyboard with it). Registers again whenever the watcher comes back (a panel restarted).
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    static constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr auto itemPath = "/StatusNotifierItem";

    // Whether a watcher is on `bus` with a host that shows items.
    static bool hostAvailable(const QDBusConnection &bus);

    // Exports the item on `bus` and registers it with the watcher, which may come later.
    StatusNotifierItem(const QIcon &icon, const QString &title, const QDBusConnection &bus,
                       QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    StatusNotifierItem(const StatusNotifierItem &) = delete;
    StatusNotifierItem &operator=(const StatusNotifierItem &) = delete;

    // True while a watcher holds the item.
    bool isRegistered() const { return m_registered; }
    // The bus name the item is registered under.
    QString serviceName() const { return m_serviceName; }
    // The menu the host is to show now.
    QString menuPath() const;

Q_SIGNALS:
    // A left or right click on the icon.
    void clicked();

private:
    class ItemObject;

    void registerWithWatcher();
    void menuOpened(int menu);

    QDBusConnection m_bus;
    QString m_serviceName;
    std::unique_ptr<ItemObject> m_item;
    std::unique_ptr<StatusNotifierMenu> m_menus[2];
    int m_currentMenu = 0;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_registered = false;
};
