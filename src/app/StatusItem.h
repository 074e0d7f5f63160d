#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>
#include <optional>

class QSystemTrayIcon;
class StatusNotifierItem;

// The status item: an icon in the desktop's tray, and the place the popover hangs from. A tray that takes
// icons over the session bus (a StatusNotifierItem host) gets an item of our own, which hears both
// buttons; other trays get Qt's embedded icon. Where no tray host exists (a bare X server, some desktops),
// the top right corner of the monitor under the pointer stands in as the anchor, so that the hot key, links
// and reopening still show the popover where the user works. A tray host that appears later is used from then
// on.
class StatusItem : public QObject {
    Q_OBJECT

public:
    // Width and height of the corner anchor.
    static constexpr int fallbackAnchorSize = 24;

    // Without an icon, a drawing of its own.
    explicit StatusItem(const QIcon &icon = QIcon(), QObject *parent = nullptr);
    ~StatusItem() override;

    // The screen rectangle of the item: the tray icon when the tray reports it, else the point the
    // item was last clicked at, else, in a tray that keeps its icons' places to itself, the panel anchor,
    // else the corner anchor.
    QRect anchorRect() const;
    // Where the tray shows the icon, when the tray tells.
    std::optional<QRect> buttonRect() const;
    // The corner anchor on the monitor under the pointer: just inside its available area's top right
    // corner.
    static QRect fallbackAnchor();
    // A monitor's whole area, and the part of it that panels leave free.
    struct Monitor {
        QRect geometry;
        QRect available;
    };
    // The same among `monitors` (the primary one first): on the one that holds `pointer`, or on the first
    // when none does.
    static QRect fallbackAnchor(const QPoint &pointer, const QList<Monitor> &monitors);
    // Among `monitors`, on the one that holds `pointer`: the right end of the band a panel keeps at the top
    // of it, else of the band at its bottom; the corner anchor where no panel keeps either.
    static QRect panelAnchor(const QPoint &pointer, const QList<Monitor> &monitors);
    bool isInTray() const;
    // Where the item was last clicked, in screen coordinates.
    std::optional<QPoint> lastClickPoint() const { return m_lastClickPoint; }
    // A click on the icon at `screenPoint`, with either button.
    void click(const QPoint &screenPoint);
    // Every monitor, the primary one first: the one to use when a point is on none.
    static QList<Monitor> monitors();

Q_SIGNALS:
    // A left or right click on the tray icon.
    void activated();

private:
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<StatusNotifierItem> m_notifierItem;
    std::optional<QPoint> m_lastClickPoint;
};
