/*
 * Shows one of three faces for the folder being browsed: its rows, a note that it is empty, or a
 * note that the search found nothing. Changes to the store's commands or path and to the search
 * text lead to reload(), which refills the model and picks the face, while a scale change leads to
 * setScale(). Both end by announcing new geometry, because sizeHint() answers for the face chosen
 * last.
 */
#include "ui/popover/CommandListSection.h"

#include "core/store/CommandStore.h"
#include "ui/popover/CommandListEmptyState.h"
#include "ui/popover/CommandListView.h"
#include "ui/popover/PopoverState.h"

#include <QStackedLayout>

CommandListSection::CommandListSection(PopoverState &state, PopoverRunFlow &flow, QWidget *parent)
    : QWidget(parent), m_state(state), m_controller(state, flow), m_faces(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("popover.listSection"));
    m_emptyState = new CommandListEmptyState(
        m_controller, [this] { return m_state.store().navigationPath(); }, this);
    m_noResults = new NoSearchResults(this);
    CommandRow::Context context;
    context.controller = &m_controller;
    context.pointer = &m_pointer;
    context.visibleCount = [this] { return qsizetype(m_model.rowCount()); };
    m_list = new CommandListView(state, m_model, context, this);
    // reload() turns a Face straight into a stack index, so the order of these three calls must
    // match the enum's values.
    m_faces->addWidget(m_emptyState);
    m_faces->addWidget(m_noResults);
    m_faces->addWidget(m_list);

    CommandStore &store = state.store();
    connect(&store, &CommandStore::commandsChanged, this, &CommandListSection::reload);
    connect(&store, &CommandStore::navigationPathChanged, this, &CommandListSection::reload);
    connect(&state, &PopoverState::searchTextChanged, this, &CommandListSection::reload);
    connect(&store, &CommandStore::uiScaleChanged, this, [this] { setScale(m_state.store().uiScale()); });
    setScale(store.uiScale());
    reload();
}

CommandListSection::~CommandListSection() = default;

void CommandListSection::reload() {
    const QList<CommandItem> level = m_state.levelItems();
    const QList<CommandItem> visible = m_state.isSearchEmpty() ? level : m_state.visibleItems();
    m_model.setItems(visible);
    // An empty level wins over an empty search result: a folder without commands shows its empty
    // note whatever is typed, while one with 5 commands of which none match shows the no-results
    // note.
    const Face face = level.isEmpty()     ? Face::emptyLevel
                      : visible.isEmpty() ? Face::noSearchResults
                                          : Face::rows;
    m_emptyState->setTopLevel(m_state.store().navigationPath().isEmpty());
    m_faces->setCurrentIndex(int(face));
    // Stored before updateGeometry(), since sizeHint() reads it when the layout asks again.
    m_face = face;
    updateGeometry();
    Q_EMIT contentChanged();
}

void CommandListSection::retranslate() {
    m_emptyState->retranslate();
    m_noResults->retranslate();
    m_list->retranslate();
}

void CommandListSection::setScale(UIScale scale) {
    m_emptyState->setScale(scale);
    m_noResults->setScale(scale);
    m_list->setScale(scale);
    updateGeometry();
    Q_EMIT contentChanged();
}

QSize CommandListSection::sizeHint() const {
    switch (m_face) {
    case Face::emptyLevel:
        return m_emptyState->sizeHint();
    case Face::noSearchResults:
        return m_noResults->sizeHint();
    case Face::rows:
        break;
    }
    return {m_list->sizeHint().width(), qRound(m_state.listHeight(m_model.items()))};
}
