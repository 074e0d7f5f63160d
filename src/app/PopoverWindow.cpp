#include "app/PopoverWindow.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PopoverWindow::PopoverWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_content(content) {
    setObjectName(QStringLiteral("popover"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_content);
}

QRect PopoverWindow::placement(const QSize &size, const QRect &anchor, const QRect &available) {
    QRect frame(QPoint(0, 0), size);
    frame.moveTop(anchor.bottom() + 1 + anchorGap);
    // A panel at the bottom of the screen has its tray there too.
    if (frame.bottom() > available.bottom() && anchor.top() - anchorGap - size.height() >= available.top())
        frame.moveBottom(anchor.top() - 1 - anchorGap);
    frame.moveLeft(anchor.center().x() - size.width() / 2);
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    frame.moveLeft(std::max(frame.left(), available.left()));
    return frame;
}

void PopoverWindow::placeUnder(const QRect &anchor) {
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (layout())
        layout()->activate();
    adjustSize();
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    move(placement(size(), anchor, available).topLeft());
}

void PopoverWindow::performClose() {
    hide();
}

void PopoverWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    Q_EMIT didClose();
}
