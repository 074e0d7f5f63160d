#include "ui/popover/list/CommandListModel.h"

#include <QMimeData>

namespace {

constexpr auto plainText = "text/plain";

} // namespace

CommandListModel::CommandListModel(QObject *parent) : QAbstractListModel(parent) {}

void CommandListModel::setItems(const QList<CommandItem> &items) {
    const bool sameRows = items.size() == m_items.size() &&
                          std::equal(items.cbegin(), items.cend(), m_items.cbegin(),
                                     [](const CommandItem &a, const CommandItem &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        if (isKeptLevelAgain(items)) {
            // The level comes back as it was when a search is cleared: so does the index of its rows.
            m_items = std::exchange(m_keptItems, {});
            m_rows = std::exchange(m_keptRows, {});
        } else {
            // The longest list indexed so far is kept aside, which is the level a search narrows.
            if (!m_rows.isEmpty() && m_items.size() > m_keptItems.size() && m_items.size() > items.size()) {
                m_keptItems = std::exchange(m_items, {});
                m_keptRows = std::exchange(m_rows, {});
            }
            if (items.size() >= m_keptItems.size()) {
                m_keptItems = {};
                m_keptRows = {};
            }
            m_items = items;
            m_rows.clear();
        }
        endResetModel();
        return;
    }
    // Changed rows are reported in runs, so an edit of one command is one small signal.
    qsizetype first = -1;
    for (qsizetype row = 0; row <= items.size(); ++row) {
        const bool changed = row < items.size() && !(items.at(row) == m_items.at(row));
        if (changed) {
            m_items[row] = items.at(row);
            if (first < 0)
                first = row;
        } else if (first >= 0) {
            Q_EMIT dataChanged(index(int(first)), index(int(row - 1)));
            first = -1;
        }
    }
}

bool CommandListModel::isKeptLevelAgain(const QList<CommandItem> &items) const {
    return items.isSharedWith(m_keptItems);
}

int CommandListModel::rowOf(const QUuid &id) const {
    // Built on first use after a reset: opening a level of thousands of commands should not pay for it.
    if (m_rows.isEmpty() && !m_items.isEmpty()) {
        auto &rows = const_cast<QHash<QUuid, int> &>(m_rows);
        rows.reserve(m_items.size());
        for (qsizetype row = 0; row < m_items.size(); ++row)
            rows.insert(m_items.at(row).id, int(row));
    }
    return m_rows.value(id, -1);
}

int CommandListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CommandListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CommandItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item.name;
    case IdRole:
        return item.id;
    case CommandRole:
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

QHash<int, QByteArray> CommandListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "commandID");
    names.insert(CommandRole, "command");
    return names;
}

Qt::ItemFlags CommandListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList CommandListModel::mimeTypes() const {
    return {QString::fromLatin1(plainText)};
}

QMimeData *CommandListModel::mimeData(const QModelIndexList &indexes) const {
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto *data = new QMimeData;
    data->setText(uuidText(m_items.at(indexes.first().row()).id));
    return data;
}

Qt::DropActions CommandListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

bool CommandListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                       const QModelIndex &parent) const {
    const int target = parent.isValid() ? parent.row() : row;
    return m_dropHandler && data && data->hasText() && target >= 0 && target < m_items.size();
}

bool CommandListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const int target = parent.isValid() ? parent.row() : row;
    // A copy: the handler's move changes the store, which may set new items on this model at once.
    const CommandItem onto = m_items.at(target);
    return m_dropHandler(data->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts), onto);
}
