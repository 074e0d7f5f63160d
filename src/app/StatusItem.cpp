#include "app/StatusItem.h"

#include "platform/linux/StatusNotifierItem.h"

#include <QCursor>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

// The "terminal.fill" symbol: a filled window with a prompt cut out of it, in the text colour so that
// it reads on light and dark panels alike.
QIcon terminalFillIcon() {
    constexpr int size = 64;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 10, 56, 44), 9, 9);
    QPainterPath prompt;
    prompt.moveTo(15, 23);
    prompt.lineTo(26, 32);
    prompt.lineTo(15, 41);
    QPainterPathStroker stroker;
    stroker.setWidth(5);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath cursor;
    cursor.addRoundedRect(QRectF(30, 38.5, 17, 5), 2.5, 2.5);
    const QPainterPath glyph = body.subtracted(stroker.createStroke(prompt)).subtracted(cursor);
    painter.fillPath(glyph, QGuiApplication::palette().color(QPalette::WindowText));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

StatusItem::StatusItem(const QIcon &icon, QObject *parent) : QObject(parent) {
    setObjectName(QStringLiteral("statusBar.zorvaneButton"));
    // Nothing can ever show a tray icon of the offscreen platform.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QIcon shown = icon.isNull() ? terminalFillIcon() : icon;
    // Qt's own notifier item has no way to hear a right click in a host that shows the item's menu
    // instead of asking the item, and tells nothing of where the click was; the pointer does.
    if (StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus())) {
        m_notifierItem = std::make_unique<StatusNotifierItem>(shown, QStringLiteral("Zorvane"),
                                                              QDBusConnection::sessionBus());
        connect(m_notifierItem.get(), &StatusNotifierItem::clicked, this, [this] { click(QCursor::pos()); });
        return;
    }
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_trayIcon->setIcon(shown);
    m_trayIcon->setToolTip(QStringLiteral("Zorvane"));
    // Left and right button alike toggle the popover; no context menu is attached.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context &&
                    reason != QSystemTrayIcon::DoubleClick)
                    return;
                click(QCursor::pos());
            });
    // Shown even without a tray host: Qt embeds the icon once one appears (a panel that starts after us).
    m_trayIcon->show();
}

StatusItem::~StatusItem() = default;

bool StatusItem::isInTray() const {
    if (m_notifierItem)
        return m_notifierItem->isRegistered();
    return m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon->isVisible();
}

std::optional<QRect> StatusItem::buttonRect() const {
    if (!isInTray() || !m_trayIcon)
        return std::nullopt;
    const QRect icon = m_trayIcon->geometry();
    if (!icon.isValid() || icon.isEmpty())
        return std::nullopt;
    return icon;
}

QRect StatusItem::anchorRect() const {
    if (const auto button = buttonRect())
        return *button;
    // A tray of the notifier kind keeps the icon's place to itself; the click shows where it is.
    if (isInTray() && m_lastClickPoint)
        return QRect(*m_lastClickPoint, QSize(1, 1));
    // Before the first click such a tray tells nothing of the icon's place; it sits in a panel, though,
    // and panels keep their band of the screen free of windows.
    if (isInTray())
        return panelAnchor(QCursor::pos(), monitors());
    return fallbackAnchor();
}

void StatusItem::click(const QPoint &screenPoint) {
    m_lastClickPoint = screenPoint;
    Q_EMIT activated();
}

QRect StatusItem::fallbackAnchor() {
    return fallbackAnchor(QCursor::pos(), monitors());
}

QList<StatusItem::Monitor> StatusItem::monitors() {
    QList<Monitor> monitors;
    QList<QScreen *> screens = QGuiApplication::screens();
    // The primary screen first: the one to use when the pointer is on none.
    if (QScreen *primary = QGuiApplication::primaryScreen(); screens.removeOne(primary))
        screens.prepend(primary);
    for (const QScreen *screen : std::as_const(screens))
        monitors.append({screen->geometry(), screen->availableGeometry()});
    return monitors;
}

namespace {

StatusItem::Monitor monitorUnder(const QPoint &pointer, const QList<StatusItem::Monitor> &monitors) {
    const auto under =
        std::find_if(monitors.cbegin(), monitors.cend(), [&pointer](const StatusItem::Monitor &monitor) {
            return monitor.geometry.contains(pointer);
        });
    return under != monitors.cend() ? *under : monitors.constFirst();
}

} // namespace

QRect StatusItem::fallbackAnchor(const QPoint &pointer, const QList<Monitor> &monitors) {
    if (monitors.isEmpty())
        return QRect(0, 0, fallbackAnchorSize, fallbackAnchorSize);
    const QRect available = monitorUnder(pointer, monitors).available;
    return QRect(available.right() + 1 - fallbackAnchorSize, available.top(), fallbackAnchorSize,
                 fallbackAnchorSize);
}

QRect StatusItem::panelAnchor(const QPoint &pointer, const QList<Monitor> &monitors) {
    if (monitors.isEmpty())
        return fallbackAnchor(pointer, monitors);
    const Monitor monitor = monitorUnder(pointer, monitors);
    const QRect &available = monitor.available;
    const int left = available.right() + 1 - fallbackAnchorSize;
    // Trays sit at the right end of horizontal panels, and the icon's band is the panel's; a window
    // anchored there opens flush against the panel, as it does after a click on the icon.
    if (const int top = available.top() - monitor.geometry.top(); top > 0)
        return QRect(left, monitor.geometry.top(), fallbackAnchorSize, top);
    if (const int bottom = monitor.geometry.bottom() - available.bottom(); bottom > 0)
        return QRect(left, available.bottom() + 1, fallbackAnchorSize, bottom);
    return fallbackAnchor(pointer, monitors);
}
