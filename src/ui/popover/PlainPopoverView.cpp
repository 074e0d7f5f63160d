/*
 * Shows the names of the store's commands in a plain list and rebuilds that list on each change
 * signal.
 */
#include "ui/popover/PlainPopoverView.h"

#include "core/store/CommandStore.h"

#include <QListWidget>
#include <QVBoxLayout>

PlainPopoverView::PlainPopoverView(CommandStore &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("popover.content"));
    m_list->setObjectName(QStringLiteral("popover.list"));
    // Thousands of rows of one line each: equal heights spare the list measuring every row.
    m_list->setUniformItemSizes(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    connect(&m_store, &CommandStore::commandsChanged, this, &PlainPopoverView::reload);
    // The signal reports only later changes, so the first fill happens here.
    reload();
}

// Duplicate names get a row each. Clearing first also drops the selection.
void PlainPopoverView::reload() {
    QStringList names;
    names.reserve(m_store.commands().size());
    for (const CommandItem &item : m_store.commands())
        names.append(item.name);
    m_list->clear();
    m_list->addItems(names);
}
