#include "ui/popover/list/CommandRow.h"

#include "accessibility/AccessibleRole.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"
#include "ui/popover/list/RowAccessories.h"
#include "ui/popover/list/RowActions.h"
#include "ui/popover/list/RowStatusView.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(rowLog, "zorvane.popover.rows", QtInfoMsg)

namespace {

constexpr qreal dropOutlineWidth = 1.5;

} // namespace

CommandRow::CommandRow(const Context &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_status(new RowStatusView(this)),
      m_name(new ElidedLabel(ThemeColor::primary(), this)), m_accessories(new RowAccessories(this)),
      m_command(new ElidedLabel(ThemeColor::secondary(), this)),
      m_folder(new SymbolView(QStringLiteral("folder"), 11, ThemeColor::tertiary(), this)),
      m_directory(new ElidedLabel(ThemeColor::tertiary(), this)) {
    Q_ASSERT(m_context.content && m_context.actions && m_context.pointer);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover, false);
    // An item of the list, named by its command; its buttons, named by their hints, are its children.
    AccessibleRole::set(this, QAccessible::ListItem);
    m_name->setObjectName(QStringLiteral("name"));
    m_command->setObjectName(QStringLiteral("command"));
    m_directory->setObjectName(QStringLiteral("directory"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(12);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(m_name, 1);
    title->addSpacing(8);
    title->addWidget(m_accessories, 0, Qt::AlignVCenter);
    texts->addLayout(title);
    texts->addWidget(m_command);
    auto *directory = new QHBoxLayout;
    directory->setSpacing(6);
    directory->addWidget(m_folder, 0, Qt::AlignVCenter);
    directory->addWidget(m_directory, 1);
    texts->addLayout(directory);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);

    // Qt drops a move without buttons at a child that does not track the pointer instead of passing it on:
    // every part of the row tracks it, so each move reaches the row whatever part it lands on.
    for (QWidget *part : findChildren<QWidget *>())
        part->setMouseTracking(true);

    connect(m_accessories, &RowAccessories::browseClicked, this,
            [this] { m_context.actions->browse(m_item); });
    connect(m_accessories, &RowAccessories::moveUpClicked, this,
            [this] { m_context.actions->moveUp(m_item); });
    connect(m_accessories, &RowAccessories::moveDownClicked, this,
            [this] { m_context.actions->moveDown(m_item); });
    connect(m_accessories, &RowAccessories::editClicked, this, [this] { m_context.actions->edit(m_item); });
    connect(m_accessories, &RowAccessories::deleteClicked, this,
            [this] { m_context.actions->toggleDeletion(m_item); });
}

void CommandRow::setItem(const CommandItem &item, qsizetype index) {
    // A reused row under a resting pointer no longer shows the command the pointer hovered.
    if (m_item.id != item.id && m_flags.hovered && m_index >= 0)
        m_context.actions->rowHovered(m_item, false, m_context.visibleCount());
    if (m_item.id != item.id)
        m_entered = false;
    m_item = item;
    m_index = index;
    setObjectName(QStringLiteral("popover.row.") + item.name);
    setAccessibleName(item.name);
    m_name->setText(item.name);
    m_command->setText(RowContent::commandLine(item));
    m_accessories->showBadges(m_context.content->badges(item, index));
    refresh();
}

void CommandRow::refresh() {
    const RowContent &content = *m_context.content;
    const RowContent::Flags before = m_flags;
    m_flags = content.flags(m_item);
    using Mode = RowStatusView::Mode;
    const Mode mode = m_flags.running ? Mode::running : m_flags.succeeded ? Mode::succeeded : Mode::icon;
    m_status->show(mode, RowContent::statusSymbol(m_item), m_item.colorTag);
    m_accessories->showButtons(m_item.name, content.buttons(m_item));
    const bool wasHovered = m_accessories->buttonLayer()->isVisibleTo(m_accessories);
    m_accessories->setHovered(m_flags.hovered);
    m_directory->setText(content.directoryLine(m_item));
    // The row itself draws only the highlight and the drop outline; its parts redraw what changed in them.
    // Every row is refreshed at each key, but a key changes the highlight of two rows at most.
    if (m_flags.highlighted != before.highlighted || m_flags.dropTarget != before.dropTarget)
        update();
    if (m_flags.hovered && !wasHovered)
        logButtons();
}

void CommandRow::setScale(UIScale scale) {
    setFixedHeight(qRound(rowHeight(scale)));
    m_status->setMetrics(iconFrameSize(scale), iconFontSize(scale), statusMarkFontSize(scale));
    m_name->setFont(Theme::font(iconFontSize(scale), QFont::Medium));
    m_command->setFont(Theme::font(bodyFontSize(scale), QFont::Normal, true));
    m_directory->setFont(Theme::font(smallFontSize(scale)));
    m_folder->setGlyphSize(smallFontSize(scale));
    m_accessories->setScale(scale);
}

void CommandRow::retranslate() {
    m_accessories->retranslate();
    m_accessories->showBadges(m_context.content->badges(m_item, m_index));
    refresh();
}

void CommandRow::logGeometry() {
    if (!rowLog().isDebugEnabled() || !isVisible())
        return;
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    // A reused row at the same place shows another command: that is news too.
    if (onScreen == m_loggedGeometry && m_item.name == m_loggedName)
        return;
    m_loggedGeometry = onScreen;
    m_loggedName = m_item.name;
    qCDebug(rowLog).noquote() << "row" << m_item.name << "at" << onScreen.x() << onScreen.y()
                              << onScreen.width() << onScreen.height();
    logButtons();
}

void CommandRow::logButtons() {
    if (!rowLog().isDebugEnabled() || !m_flags.hovered || !isVisible())
        return;
    m_accessories->buttonLayer()->layout()->activate();
    for (const QWidget *button : m_accessories->buttonLayer()->findChildren<QWidget *>()) {
        if (!button->isVisible())
            continue;
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        qCDebug(rowLog).noquote() << "button" << button->objectName() << "at" << onScreen.x() << onScreen.y()
                                  << onScreen.width() << onScreen.height();
    }
}

void CommandRow::paintEvent(QPaintEvent *) {
    logGeometry();
    if (!m_flags.highlighted && !m_flags.dropTarget)
        return;
    QPainter painter(this);
    const qreal stroke = m_flags.dropTarget ? dropOutlineWidth : 1.0;
    const QRectF frame = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    const QColor outline =
        m_flags.dropTarget ? Theme::accentColor(palette()) : Theme::hairlineStrokeColor(palette());
    RoundedTile::paint(painter, frame,
                       {cornerRadius, m_flags.highlighted ? Theme::selectionFillColor(palette()) : QColor(),
                        outline, stroke});
}

void CommandRow::mouseMoveEvent(QMouseEvent *event) {
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        startDrag();
        return;
    }
    pointerAt(event->globalPosition());
    QWidget::mouseMoveEvent(event);
}

void CommandRow::enterEvent(QEnterEvent *event) {
    // The row under the pointer shows its buttons at once; content that moved under a resting pointer
    // enters too, so only a move selects.
    if (!m_flags.hovered)
        m_context.actions->pointerOver(m_item.id);
    QWidget::enterEvent(event);
}

void CommandRow::pointerAt(const QPointF &globalPosition) {
    // Content that moves under a resting pointer reports it at the same place: that does not select.
    if (m_context.pointer->moved(globalPosition) && !m_entered) {
        m_entered = true;
        m_context.actions->rowHovered(m_item, true, m_context.visibleCount());
    }
}

void CommandRow::leaveEvent(QEvent *event) {
    m_entered = false;
    m_context.actions->rowHovered(m_item, false, m_context.visibleCount());
    QWidget::leaveEvent(event);
}

void CommandRow::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void CommandRow::startDrag() {
    // A drag is not a click: releasing the button ends the drag, not a run.
    m_pressed = false;
    QMimeData *data = m_context.dragData ? m_context.dragData(m_item) : nullptr;
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(m_pressPosition);
    drag->exec(Qt::MoveAction);
}

void CommandRow::mouseReleaseEvent(QMouseEvent *event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        m_context.actions->rowTapped(m_item);
}

void CommandRow::contextMenuEvent(QContextMenuEvent *event) {
    if (m_context.contextMenu)
        m_context.contextMenu(m_item, event->globalPos());
    event->accept();
}

void CommandRow::dragEnterEvent(QDragEnterEvent *event) {
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    if (m_context.dropTargetChanged)
        m_context.dropTargetChanged(m_item, true);
}

void CommandRow::dragLeaveEvent(QDragLeaveEvent *event) {
    if (m_context.dropTargetChanged)
        m_context.dropTargetChanged(m_item, false);
    QWidget::dragLeaveEvent(event);
}

void CommandRow::dropEvent(QDropEvent *event) {
    // A copy: taking the drop changes the store, which may give this row another command at once.
    const CommandItem target = m_item;
    if (m_context.dropTargetChanged)
        m_context.dropTargetChanged(target, false);
    if (m_context.drop && m_context.drop(event->mimeData(), target))
        event->acceptProposedAction();
    else
        event->ignore();
}
