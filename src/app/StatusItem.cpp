#include "app/StatusItem.h"

#include <QCursor>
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
    m_trayIcon = std::make_unique<QSystemTrayIcon>();
    m_trayIcon->setIcon(icon.isNull() ? terminalFillIcon() : icon);
    m_trayIcon->setToolTip(QStringLiteral("Zorvane"));
    // Left and right button alike toggle the popover; no context menu is attached.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context &&
                    reason != QSystemTrayIcon::DoubleClick)
                    return;
                m_lastClickPoint = QCursor::pos();
                Q_EMIT activated();
            });
    // Shown even without a tray host: Qt embeds the icon once one appears (a panel that starts after us).
    m_trayIcon->show();
}

StatusItem::~StatusItem() = default;

bool StatusItem::isInTray() const {
    return m_trayIcon && QSystemTrayIcon::isSystemTrayAvailable() && m_trayIcon->isVisible();
}

std::optional<QRect> StatusItem::buttonRect() const {
    if (!isInTray())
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
    return fallbackAnchor();
}

QRect StatusItem::fallbackAnchor() {
    QList<Monitor> monitors;
    QList<QScreen *> screens = QGuiApplication::screens();
    // The primary screen first: the one to use when the pointer is on none.
    if (QScreen *primary = QGuiApplication::primaryScreen(); screens.removeOne(primary))
        screens.prepend(primary);
    for (const QScreen *screen : std::as_const(screens))
        monitors.append({screen->geometry(), screen->availableGeometry()});
    return fallbackAnchor(QCursor::pos(), monitors);
}

QRect StatusItem::fallbackAnchor(const QPoint &pointer, const QList<Monitor> &monitors) {
    if (monitors.isEmpty())
        return QRect(0, 0, fallbackAnchorSize, fallbackAnchorSize);
    const auto under = std::find_if(monitors.cbegin(), monitors.cend(), [&pointer](const Monitor &monitor) {
        return monitor.geometry.contains(pointer);
    });
    const QRect available = (under != monitors.cend() ? *under : monitors.constFirst()).available;
    return QRect(available.right() + 1 - fallbackAnchorSize, available.top(), fallbackAnchorSize,
                 fallbackAnchorSize);
}
