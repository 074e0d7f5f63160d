// The popover's showing, toggling and closing, and the click and key monitors that live while it is shown.
#include "app/AppDelegate.h"

#include "app/HotKeyManager.h"
#include "app/LocalKeyMonitor.h"
#include "app/PopoverKeyMap.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "app/StatusItem.h"
#include "platform/OutsideClickMonitor.h"
#include "platform/linux/X11Workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <utility>

bool AppDelegate::hasPopover() const {
    return m_popover != nullptr;
}

bool AppDelegate::isPopoverShown() const {
    return m_popover && m_popover->isShown();
}

void AppDelegate::showPopover() {
    if (!m_popover)
        return;
    m_closingPress.reset();
    m_popover->placeUnder(m_statusItem ? m_statusItem->anchorRect() : StatusItem::fallbackAnchor());
    m_popover->show();
    // Brought forward even while another application is active: it was asked for by a click, the hot
    // key or a link. The window stays on top by its flags; it never hides when the application loses the
    // focus, and a window shown again appears on the current workspace, so nothing more is set here.
    m_popover->raise();
    m_popover->activate();
    m_keyboardBridge->incrementOpenCount();
    removeEventMonitors();
    installEventMonitors();
    qCDebug(shellLog) << "popover shown";
}

void AppDelegate::holdKeysForThePopover() {
    QPointer<AppDelegate> self(this);
    // A press that closes the popover leaves the keys to the window that gets the focus back. One that
    // finds it hidden by the window manager shows it, and holds the keys as for a first show.
    const auto opens = [self] {
        return self && self->m_popover &&
               (!self->m_popover->isShown() || !X11Workspace::isViewable(self->m_popover->windowHandle()));
    };
    const auto target = [self]() -> std::uintptr_t {
        return self && self->isPopoverShown() ? std::uintptr_t(self->m_popover->winId()) : 0;
    };
    m_hotKeyManager->setKeyboardHold(opens, target);
}

void AppDelegate::installEventMonitors() {
    if (!m_globalClickMonitor)
        m_globalClickMonitor = m_options.makeClickMonitor();
    if (m_globalClickMonitor) {
        // Reported from inside event delivery; decided once the press has been handled everywhere.
        m_globalClickMonitor->start([this](std::optional<QPoint> point) {
            // A click while one of the popover's menus is open only closes that menu; by the time the press
            // is decided Qt may have closed the menu already, so whether one was open is noted now.
            const bool menuOpen = QApplication::activePopupWidget() != nullptr;
            QMetaObject::invokeMethod(
                this,
                [this, point, menuOpen] {
                    if (!menuOpen)
                        closePopoverIfClickedOutside(point);
                },
                Qt::QueuedConnection);
        });
    }
    QPointer<AppDelegate> self(this);
    m_localKeyMonitor->install([self](QKeyEvent *event, QWidget *receiver, bool isRepeat) {
        return self && self->handlePopoverKeyDown(event, receiver, isRepeat);
    });
}

void AppDelegate::ensurePopoverShown() {
    if (!m_popover || !m_statusItem)
        return;
    if (m_popover->closeIfHidden())
        removeEventMonitors();
    if (m_popover->isShown())
        m_keyboardBridge->incrementOpenCount();
    else
        showPopover();
}

void AppDelegate::togglePopover() {
    if (!m_popover || !m_statusItem)
        return;
    if (m_popover->closeIfHidden())
        removeEventMonitors();
    if (!m_popover->isShown()) {
        showPopover();
        return;
    }
    removeEventMonitors();
    if (m_popover->isShown())
        m_popover->performClose();
}

void AppDelegate::statusItemActivated() {
    // A tray that keeps the icon's place to itself tells of the click only once the button is up, after
    // the press on the icon was seen as a press outside and closed the popover: that click is done.
    const std::optional<ClosingPress> press = std::exchange(m_closingPress, std::nullopt);
    const std::optional<QPoint> click = m_statusItem ? m_statusItem->lastClickPoint() : std::nullopt;
    const bool closedByItsPress =
        press && click && !isPopoverShown() &&
        (*click - press->point).manhattanLength() <= QApplication::startDragDistance() &&
        press->at.msecsTo(m_options.clock()) <= statusClickAfterPress.count();
    if (!closedByItsPress)
        togglePopover();
    // Once the click is handled, so that whoever reads the log finds the popover as the click left it.
    qCDebug(shellLog) << "status item clicked";
}

void AppDelegate::closePopoverFromRouter() {
    removeEventMonitors();
    if (isPopoverShown())
        m_popover->performClose();
}

void AppDelegate::openPopoverFromRouter() {
    if (m_statusItem)
        showPopover();
}

void AppDelegate::removeEventMonitors() {
    if (m_globalClickMonitor && m_globalClickMonitor->isStarted())
        m_globalClickMonitor->stop();
    if (m_localKeyMonitor)
        m_localKeyMonitor->remove();
}

bool AppDelegate::hasGlobalClickMonitor() const {
    return m_globalClickMonitor && m_globalClickMonitor->isStarted();
}

bool AppDelegate::hasLocalKeyMonitor() const {
    return m_localKeyMonitor && m_localKeyMonitor->isInstalled();
}

void AppDelegate::popoverDidClose() {
    qCDebug(shellLog) << "popover closed";
    QMetaObject::invokeMethod(this, &AppDelegate::removeEventMonitors, Qt::QueuedConnection);
    // A press that finds the popover hidden by the window manager closes it and shows it again at once:
    // the keys are given up only for a popover that stays closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_hotKeyManager && !isPopoverShown())
                m_hotKeyManager->endKeyboardHold();
        },
        Qt::QueuedConnection);
}

void AppDelegate::closePopoverIfClickedOutside(std::optional<QPoint> screenPoint) {
    if (!isPopoverShown()) {
        removeEventMonitors();
        return;
    }
    // A row's context menu is a window of its own, outside the popover's frame: the popover stays while it
    // is open.
    if (QApplication::activePopupWidget())
        return;
    if (screenPoint) {
        if (m_popover->frameGeometry().contains(*screenPoint))
            return;
        // The status item's own click toggles the popover; closing here first would open it again.
        if (const auto button = m_statusItem ? m_statusItem->buttonRect() : std::nullopt;
            button && button->contains(*screenPoint))
            return;
    }
    removeEventMonitors();
    if (isPopoverShown())
        m_popover->performClose();
    if (screenPoint)
        m_closingPress = ClosingPress{m_options.clock(), *screenPoint};
}

bool AppDelegate::handlePopoverKeyDown(QKeyEvent *event, QWidget *receiver, bool isRepeat) {
    // Keys for the editor or settings window, and keys an input method is still composing, are not ours.
    if (!isPopoverShown() || !receiver || receiver->window() != m_popover.get())
        return false;
    if (m_localKeyMonitor->isComposing(receiver) || m_localKeyMonitor->isComposing(m_popover->focusWidget()))
        return false;

    const PopoverKeyMap::Outcome outcome = PopoverKeyMap::map({event->key(), event->modifiers(), isRepeat});
    switch (outcome.kind) {
    case PopoverKeyMap::Outcome::Kind::passOn:
        return false;
    case PopoverKeyMap::Outcome::Kind::swallow:
        return true;
    case PopoverKeyMap::Outcome::Kind::action:
        break;
    }
    const PopoverKeyboardBridge::Action action = *outcome.action;
    if (action.kind() != PopoverKeyboardBridge::Action::Kind::escape)
        return m_keyboardBridge->sendAction(action);
    // Escape is always consumed: the view cancels what it shows, or else the popover closes.
    if (!m_keyboardBridge->sendAction(action)) {
        removeEventMonitors();
        if (isPopoverShown())
            m_popover->performClose();
    }
    return true;
}
