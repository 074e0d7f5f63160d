#pragma once

#include "core/model/CommandItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

#include <functional>

// The commands the popover's list shows at the current level, in order, one row each, known by their ids.
// Setting a list whose ids run in the same order only reports the rows that changed, so a view keeps its
// rows (and their hover, panels and scroll position) across every redraw; any other change resets.
class CommandListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, CommandRole };
    // Dropped plain texts and the row they were released over; true when the drop is accepted.
    using DropHandler = std::function<bool(const QStringList &texts, const CommandItem &onto)>;

    explicit CommandListModel(QObject *parent = nullptr);

    void setItems(const QList<CommandItem> &items);
    const QList<CommandItem> &items() const { return m_items; }
    const CommandItem &itemAt(int row) const { return m_items.at(row); }
    // -1 when no row has this id.
    int rowOf(const QUuid &id) const;

    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A row is dragged as the text form of its id; a drop is released over a row, never between rows.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    // Whether `items` is the level kept aside, come back unchanged. The store hands out a level's own list
    // rather than a copy while the tree stays as it is, so the same level again shares its data with the
    // list kept aside; any change of the tree makes a new list.
    bool isKeptLevelAgain(const QList<CommandItem> &items) const;

    QList<CommandItem> m_items;
    QHash<QUuid, int> m_rows;
    // A longer list shown before, with its index, while the list shown is shorter; dropped once a list as
    // long takes its place.
    QList<CommandItem> m_keptItems;
    QHash<QUuid, int> m_keptRows;
    DropHandler m_dropHandler;
};
