#include "ui/popover/list/CommandListView.h"

#include "core/store/CommandStore.h"
#include "ui/popover/list/RowActions.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

// Where the list stands under the pointer and on the screen.

void CommandListView::logRow(const char *what, const std::optional<QUuid> &id) const {
    const std::optional<LocatedCommand> command = id ? m_state.store().resolveCommand(*id) : std::nullopt;
    qCDebug(rowLog).noquote() << what << (command ? command->item.name : QStringLiteral("none"));
}

void CommandListView::logViewport() {
    if (!rowLog().isDebugEnabled() || !isVisible())
        return;
    const QRect onScreen(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    if (onScreen == m_loggedViewport)
        return;
    m_loggedViewport = onScreen;
    const QRect popover = window()->geometry();
    qCDebug(rowLog).noquote() << "popover at" << popover.x() << popover.y() << popover.width()
                              << popover.height();
    qCDebug(rowLog).noquote() << "list at" << onScreen.x() << onScreen.y() << onScreen.width()
                              << onScreen.height();
}

void CommandListView::followPointer() {
    if (!isVisible())
        return;
    std::optional<QUuid> under;
    if (pointerOverRows()) {
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        for (auto it = m_entries.cbegin(); it != m_entries.cend() && !under; ++it)
            if (it->row->isVisible() && it->row->geometry().contains(at))
                under = it.key();
    }
    // Only the hover follows: the selection stays where the keys or the last real pointer move put it.
    m_rowContext.actions->pointerOver(under);
}

bool CommandListView::pointerOverRows() const {
    QWidget *top = window();
    // The window's flag does come from the pointer's real crossings: a pointer outside is not here. An open
    // menu holds the pointer for itself.
    if (!top->underMouse() || QApplication::activePopupWidget())
        return false;
    const QWidget *at = top->childAt(top->mapFromGlobal(QCursor::pos()));
    return at && (at == viewport() || viewport()->isAncestorOf(at));
}

void CommandListView::followPointerLater() {
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followPending = false;
            followPointer();
        },
        Qt::QueuedConnection);
}

void CommandListView::moveEvent(QMoveEvent *event) {
    QAbstractScrollArea::moveEvent(event);
    followPointerLater();
}

void CommandListView::showEvent(QShowEvent *event) {
    QAbstractScrollArea::showEvent(event);
    watchAncestors();
}

void CommandListView::watchAncestors() {
    for (const QPointer<QWidget> &ancestor : std::as_const(m_watchedAncestors))
        if (ancestor)
            ancestor->removeEventFilter(this);
    m_watchedAncestors.clear();
    for (QWidget *ancestor = isWindow() ? nullptr : parentWidget(); ancestor;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.append(ancestor);
    }
}

bool CommandListView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Move && m_watchedAncestors.contains(watched))
        followPointerLater();
    // The window may be placed after the rows were drawn; rows say where they are once it moved.
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        logViewport();
        for (const Entry &entry : std::as_const(m_entries))
            entry.row->logGeometry();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
