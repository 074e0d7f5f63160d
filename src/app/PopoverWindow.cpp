#include "app/PopoverWindow.h"

#include "accessibility/AccessibleRole.h"
#include "app/AvailableHeight.h"
#include "platform/linux/X11PopupHints.h"
#include "platform/linux/X11Unmanaged.h"
#include "platform/linux/X11Workspace.h"

#include <QApplication>
#include <QBackingStore>
#include <QHideEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

PopoverWindow::PopoverWindow(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_content(content) {
    setObjectName(QStringLiteral("popover"));
    // A screen reader names the window that came up by its title, the product's name.
    setWindowTitle(QStringLiteral("Zorvane"));
    AccessibleRole::setWindow(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    // The window takes the content's height for its width itself (fitToContent); a layout constraint would
    // first set a minimum from the height without wrapping, a visible step in between.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_content);
    fitToContent();
}

QSize PopoverWindow::contentSize() const {
    const int width = m_content->minimumWidth() == m_content->maximumWidth() ? m_content->minimumWidth()
                                                                             : m_content->sizeHint().width();
    const int height =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    return QSize(width, std::max(height, m_content->minimumHeight())) + QSize(2 * frameWidth, 2 * frameWidth);
}

void PopoverWindow::paintEvent(QPaintEvent *) {
    // A hairline around the content, so the popover stands apart from a window of the same colour behind it.
    // The line is the text colour at 22 % over the background, mixed here: opaque rectangles are filled
    // directly, while a translucent edge the height of the window is blended line by line on worker threads,
    // whose wake-ups the first show would wait for.
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    constexpr float share = 0.22f;
    const QColor line = QColor::fromRgbF(background.redF() + (text.redF() - background.redF()) * share,
                                         background.greenF() + (text.greenF() - background.greenF()) * share,
                                         background.blueF() + (text.blueF() - background.blueF()) * share);
    painter.fillRect(rect(), background);
    const int w = width();
    const int h = height();
    for (const QRect &edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        painter.fillRect(edge, line);
}

void PopoverWindow::fitToContent() {
    // Lays the content out first, so every part that wraps has measured its lines at its own width.
    if (!m_anchor) {
        if (m_content->layout())
            m_content->layout()->activate();
        if (const QSize size = contentSize(); size != this->size())
            resize(size);
        return;
    }
    const QScreen *screen = QGuiApplication::screenAt(m_anchor->center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The content gives up height and width rather than reach past the screen.
        const QSize room = contentRoom(screen->availableGeometry(), *m_anchor);
        if (auto *taker = dynamic_cast<AvailableRoomTaker *>(m_content)) {
            taker->setAvailableWidth(room.width());
            taker->setAvailableHeight(room.height());
        }
    }
    if (m_content->layout())
        m_content->layout()->activate();
    const QSize size = contentSize();
    const QRect available = screen ? screen->availableGeometry() : QRect(m_anchor->topLeft(), size);
    const QRect frame = placement(size, *m_anchor, available, m_keptTop);
    if (frame != geometry())
        setGeometry(frame);
}

bool PopoverWindow::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitToContent();
    return handled;
}

QSize PopoverWindow::contentRoom(const QRect &available, const QRect &anchor) {
    const int height = std::max(available.bottom() - anchor.bottom() - anchorGap,
                                anchor.top() - anchorGap - available.top());
    return QSize(available.width(), std::min(height, available.height())) -
           QSize(2 * frameWidth, 2 * frameWidth);
}

QRect PopoverWindow::placement(const QSize &size, const QRect &anchor, const QRect &available,
                               std::optional<int> keptTop) {
    QRect frame(QPoint(0, 0), size);
    frame.moveTop(anchor.bottom() + 1 + anchorGap);
    // A panel at the bottom of the screen has its tray there too.
    if (frame.bottom() > available.bottom() && anchor.top() - anchorGap - size.height() >= available.top()) {
        frame.moveBottom(anchor.top() - 1 - anchorGap);
        // Hanging by its bottom edge, the window would move its search field at every key that changes the
        // list; it keeps its top instead, and rises only as far as it must to stay clear of the anchor.
        if (keptTop)
            frame.moveTop(std::min(*keptTop, frame.top()));
    }
    frame.moveLeft(anchor.center().x() - size.width() / 2);
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    frame.moveLeft(std::max(frame.left(), available.left()));
    return frame;
}

void PopoverWindow::placeUnder(const QRect &anchor) {
    // Anchored again at the same place while shown, the window stays where it is.
    if (anchor != m_anchor)
        m_keptTop.reset();
    m_anchor = anchor;
    if (layout())
        layout()->activate();
    fitToContent();
}

void PopoverWindow::prepareFirstShow() {
    // Styles, layout and the native window, then one frame of the content drawn off screen, which loads
    // the fonts and fills the glyph and icon caches that the first frame on screen would otherwise fill
    // while the user waits. The content, not this window: drawing the hidden window itself off screen left
    // it unable to show rows placed later (typing a search left gaps in the list).
    ensurePolished();
    fitToContent();
    create();
    // The image the window is drawn into: made now, not when the user first asks for the window.
    if (QBackingStore *store = backingStore(); store && store->size() != size())
        store->resize(size());
    (void)m_content->grab();
}

void PopoverWindow::performClose() {
    hide();
}

void PopoverWindow::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Decided at each show, while the window is unmapped, which is when the X server takes the change:
        // a fullscreen window may have come or gone since the last time. Past the window manager, the window
        // takes the keys with a keyboard grab and leaves the input focus where it is: a focus set by a window
        // the window manager does not know is newer than any the window manager would set next, which the X
        // server then refuses (i3 could not give the settings window opened from the popover the focus).
        const bool unmanaged = X11Unmanaged::wanted();
        if (unmanaged != isUnmanaged())
            setWindowFlag(Qt::BypassWindowManagerHint, unmanaged);
    }
    QWidget::setVisible(visible);
}

void PopoverWindow::activate() {
    if (!isUnmanaged())
        activateWindow();
}

bool PopoverWindow::isUnmanaged() const {
    return windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

void PopoverWindow::takeKeyboard() {
    if (isVisible() && isUnmanaged() && windowHandle() && !QApplication::activePopupWidget())
        windowHandle()->setKeyboardGrabEnabled(true);
}

void PopoverWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A window the window manager minimised keeps that state after it is hidden, and would be mapped
    // minimised again at every later show, counting as closed at once.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Sent before the window is mapped, which is when the window manager reads the hints.
    (void)winId();
    X11PopupHints::apply(windowHandle());
    if (m_anchor)
        m_keptTop = geometry().top();
    m_exposed = false;
    m_framePending = true;
    // The native window, not this widget, learns when the frame can be drawn.
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    if (isUnmanaged())
        qApp->installEventFilter(this);
}

bool PopoverWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && isVisible()) {
        const bool exposed = windowHandle()->isExposed();
        // Unmapped while still shown here: the window manager hid it, with the workspace the user left or
        // by minimising it. The popover counts as closed then, so that the next toggle shows it again, on
        // the workspace the user is on, instead of closing a window nobody sees.
        if (m_exposed && !exposed) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (isVisible() && windowHandle() && !windowHandle()->isExposed())
                        performClose();
                },
                Qt::QueuedConnection);
        }
        m_exposed = exposed;
        // The grab needs the window on screen.
        if (exposed)
            takeKeyboard();
    }
    // A menu of the popover's own takes the keyboard while it is open and lets it go when it closes, to the
    // window that has the input focus, which is not the popover: the popover takes it back.
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->windowType() == Qt::Popup)
        QMetaObject::invokeMethod(this, &PopoverWindow::takeKeyboard, Qt::QueuedConnection);
    const bool drawing = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    if (m_framePending && drawing && watched == windowHandle() && windowHandle()->isExposed()) {
        m_framePending = false;
        // The frame is drawn and flushed while this event is handled; the signal follows once it is out.
        QMetaObject::invokeMethod(this, &PopoverWindow::painted, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool PopoverWindow::closeIfHidden() {
    if (!isVisible() || X11Workspace::isViewable(windowHandle()))
        return false;
    performClose();
    return true;
}

void PopoverWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // The window manager minimising the window hides it without closing it here; the close follows once
    // the window is seen unmapped, so it is told once.
    if (event->spontaneous())
        return;
    m_keptTop.reset();
    // Unmapped, the window let its keyboard grab go.
    qApp->removeEventFilter(this);
    Q_EMIT didClose();
}
