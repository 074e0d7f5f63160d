/*
 * Shows the state's visible items as two-line rows, or a centred message when there are none. Data
 * takes one path: reload() copies visibleItems() into the model, whose reset makes the view ask
 * for its rows again, and then brings either the list or the message to the front of the stacked
 * layout. Changes of commands, navigation path and search text lead there by signal. The row
 * delegate draws from the model's roles and does not touch the state.
 */
#include "ui/popover/InterimCommandList.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/Theme.h"
#include "ui/popover/PopoverState.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyledItemDelegate>

namespace {

// Name over command, on a rounded tile, one row height each with 4 between.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(UIScale scale, QObject *parent) : QStyledItemDelegate(parent), m_scale(scale) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The 4 is the gap under the tile, which paint() takes off again; a change to one needs
        // the same change to the other. A row height of 44 gives an item 48 high with a 44 high
        // tile. The width of 0 leaves the row's width to the view.
        return {0, qRound(rowHeight(m_scale)) + 4};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Text is centred on the tile, not on the item's rectangle, which also holds the gap below
        // it.
        const QRectF tile = QRectF(option.rect).adjusted(0, 0, 0, -4);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QPainterPath shape;
            // Half a pixel in on each side puts the one-pixel outline on pixel centres, so it
            // stays sharp and inside the tile.
            shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter->fillPath(shape, Theme::selectionFillColor(option.palette));
            painter->strokePath(shape, QPen(Theme::hairlineStrokeColor(option.palette), 1));
        }
        const QRectF text = tile.adjusted(12, 0, -12, 0);
        const QFont nameFont = Theme::font(iconFontSize(m_scale), QFont::Medium);
        const QFont commandFont = Theme::font(bodyFontSize(m_scale), QFont::Normal, true);
        const qreal nameHeight = QFontMetricsF(nameFont).height();
        const qreal commandHeight = QFontMetricsF(commandFont).height();
        // Centres both lines as one block with 2 between them. In a tile 44 high, lines of 16 and
        // 14 make a block of 32, which starts 6 below the tile's top.
        const qreal top = tile.center().y() - (nameHeight + 2 + commandHeight) / 2;
        painter->setFont(nameFont);
        painter->setPen(Theme::foreground(option.palette, Theme::Foreground::primary));
        painter->drawText(
            QRectF(text.left(), top, text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(nameFont).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->setFont(commandFont);
        painter->setPen(Theme::foreground(option.palette, Theme::Foreground::secondary));
        // A command can span several lines; simplified() turns line breaks and runs of white space
        // into single spaces, so it fits on one line before being shortened.
        const QString command = index.data(InterimCommandListModel::commandRole).toString().simplified();
        painter->drawText(QRectF(text.left(), top + nameHeight + 2, text.width(), commandHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(commandFont).elidedText(command, Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    UIScale m_scale;
};

} // namespace

void InterimCommandListModel::setItems(const QList<CommandItem> &items) {
    // The whole list is replaced within a reset, so the view drops its selection and stored
    // indexes instead of keeping positions that may now belong to other commands.
    beginResetModel();
    m_items = items;
    endResetModel();
}

int InterimCommandListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant InterimCommandListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const CommandItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.name;
    case commandRole:
        return item.command;
    case idRole:
        return item.id;
    default:
        return {};
    }
}

InterimCommandList::InterimCommandList(PopoverState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new InterimCommandListModel(this)),
      m_view(new QListView(this)), m_emptyFace(new QLabel(this)), m_faces(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("popover.list"));
    m_view->setObjectName(QStringLiteral("popover.commandList"));
    m_view->setAccessibleName(L10n::string(QStringLiteral("popover.breadcrumbs.root")));
    m_view->setModel(m_model);
    // Thousands of rows of one height: equal sizes spare the view measuring every row.
    m_view->setUniformItemSizes(true);
    m_view->setItemDelegate(new RowDelegate(state.store().uiScale(), m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    // Clicking or tabbing never moves the keyboard focus to the list, so it stays where the user
    // is typing.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(true);
    m_view->setContentsMargins(8, 8, 8, 4);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    m_emptyFace->setTextFormat(Qt::PlainText);
    m_emptyFace->setAlignment(Qt::AlignCenter);
    m_emptyFace->setContentsMargins(24, 32, 24, 32);
    m_emptyFace->setWordWrap(true);
    m_faces->addWidget(m_view);
    m_faces->addWidget(m_emptyFace);
    connect(&state.store(), &CommandStore::commandsChanged, this, &InterimCommandList::reload);
    connect(&state.store(), &CommandStore::navigationPathChanged, this, &InterimCommandList::reload);
    connect(&state, &PopoverState::searchTextChanged, this, &InterimCommandList::reload);
    // Fills the list and chooses the face once at the start, as no signal has arrived yet.
    reload();
}

void InterimCommandList::reload() {
    const QList<CommandItem> visible = m_state.visibleItems();
    m_model->setItems(visible);
    if (!visible.isEmpty()) {
        m_faces->setCurrentWidget(m_view);
        return;
    }
    // An empty level is told apart from a search without hits by asking for the level's items. The
    // level is tested first, so an empty one shows its own title even while there is search text.
    const bool emptyLevel = m_state.levelItems().isEmpty();
    const bool topLevel = m_state.store().navigationPath().isEmpty();
    m_emptyFace->setFont(Theme::font(bodyFontSize(m_state.store().uiScale())));
    m_emptyFace->setText(L10n::string(QString::fromLatin1(!emptyLevel ? "popover.search.empty"
                                                          : topLevel  ? "popover.empty.title"
                                                                      : "popover.subcommands.empty.title")));
    m_faces->setCurrentWidget(m_emptyFace);
}
