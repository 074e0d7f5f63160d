#pragma once

#include "core/model/CommandItem.h"

#include <QAbstractListModel>
#include <QWidget>

class PopoverState;
class QLabel;
class QListView;
class QStackedLayout;

// The visible commands as list rows, by position.
class InterimCommandListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { commandRole = Qt::UserRole + 1, idRole };

    explicit InterimCommandListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setItems(const QList<CommandItem> &items);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<CommandItem> m_items;
};

// A plain, fast list of the visible commands (name and command text), with the empty and no-hits faces.
// Only the rows in view are painted.
class InterimCommandList : public QWidget {
    Q_OBJECT

public:
    InterimCommandList(PopoverState &state, QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    InterimCommandListModel *model() const { return m_model; }

private:
    void reload();

    PopoverState &m_state;
    InterimCommandListModel *m_model;
    QListView *m_view;
    QLabel *m_emptyFace;
    QStackedLayout *m_faces;
};
