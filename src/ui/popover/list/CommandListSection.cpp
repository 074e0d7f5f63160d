/*
 * Keeps the list region in step with the store and the popover state, showing one of three stacked
 * faces: empty level, search without hits, or rows. Their signals lead to reload, which fills the
 * model, picks the face and announces that the wanted height may differ. Rows reach the model and
 * the owner's handlers through callbacks in one context, which is filled before the list is made.
 */
#include "ui/popover/list/CommandListSection.h"

#include "core/store/CommandStore.h"
#include "ui/popover/list/CommandListEmptyState.h"
#include "ui/popover/list/CommandListView.h"
#include "ui/popover/list/NoSearchResults.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/PopoverState.h"

#include <QStackedLayout>

CommandListSection::CommandListSection(PopoverOperations &popover, QWidget *parent)
    : QWidget(parent), m_state(popover.state()), m_rowContent(popover.state()), m_rowActions(popover),
      m_model(this), m_faces(new QStackedLayout(this)) {
    PopoverState &state = m_state;
    setObjectName(QStringLiteral("popover.list"));
    m_model.setObjectName(QStringLiteral("popover.commandListModel"));
    m_emptyState = new CommandListEmptyState(popover, this);
    m_noResults = new NoSearchResults(this);
    CommandRow::Context context;
    context.content = &m_rowContent;
    context.actions = &m_rowActions;
    context.pointer = &m_pointer;
    // A callback rather than a number, so a row gets the model's count at the moment it asks.
    context.visibleCount = [this] { return qsizetype(m_model.rowCount()); };
    // The handler is looked up at each call, so one set after the rows were built still reaches
    // them; with none set, the request is dropped.
    context.contextMenu = [this](const CommandItem &item, const QPoint &at) {
        if (m_contextMenuHandler)
            m_contextMenuHandler(item, at);
    };
    context.dropTargetChanged = [this](const CommandItem &item, bool entered) {
        if (m_dropTargetHandler)
            m_dropTargetHandler(item, entered);
    };
    // Looks the row up by id, since its place may have changed; a command no longer listed gives
    // null. The caller owns the data returned.
    context.dragData = [this](const CommandItem &item) {
        const int row = m_model.rowOf(item.id);
        return row < 0 ? nullptr : m_model.mimeData({m_model.index(row)});
    };
    // The target travels as the parent index: for a command at row 3 the model takes 3 from the
    // parent and ignores the -1.
    context.drop = [this](const QMimeData *data, const CommandItem &item) {
        const int row = m_model.rowOf(item.id);
        return row >= 0 && m_model.dropMimeData(data, Qt::MoveAction, -1, 0, m_model.index(row));
    };
    // Before the list connects to it: a search shows its rows first, so the list's own refresh afterwards
    // finds them as they are, instead of redrawing rows about to show other commands.
    connect(&state, &PopoverState::searchTextChanged, this, &CommandListSection::reload);
    m_list = new CommandListView(state, m_model, context, this);
    // reload casts the face to a page index, so the pages must be added in the order of the
    // enumerators' values.
    m_faces->addWidget(m_emptyState);
    m_faces->addWidget(m_noResults);
    m_faces->addWidget(m_list);

    CommandStore &store = state.store();
    connect(&store, &CommandStore::commandsChanged, this, &CommandListSection::reload);
    connect(&store, &CommandStore::navigationPathChanged, this, &CommandListSection::reload);
    // An open panel changes the height the region asks for.
    connect(&state, &PopoverState::questionsChanged, this, [this] {
        updateGeometry();
        Q_EMIT contentChanged();
    });
    setScale(store.uiScale());
    reload();
}

CommandListSection::~CommandListSection() = default;

void CommandListSection::setContextMenuHandler(
    std::function<void(const CommandItem &, const QPoint &)> handler) {
    m_contextMenuHandler = std::move(handler);
}

void CommandListSection::setDropTargetHandler(std::function<void(const CommandItem &, bool)> handler) {
    m_dropTargetHandler = std::move(handler);
}

// Not kept here: the list stores the factory, drops its open panels and lays out again.
void CommandListSection::setPanelFactory(
    std::function<QWidget *(const CommandItem &, InlinePanel, QWidget *)> factory) {
    m_list->setPanelFactory(std::move(factory));
}

void CommandListSection::reload() {
    const QList<CommandItem> level = m_state.levelItems();
    // With no search the level's own list is passed on, not a copy. The model recognises a level
    // it kept aside by its shared data, and would otherwise have to index the rows again.
    const QList<CommandItem> visible = m_state.isSearchEmpty() ? level : m_state.visibleItems();
    m_model.setItems(visible);
    // No visible items can mean an empty level or a search without hits, so both counts are
    // needed.
    const Face face = PopoverState::listFace(level.size(), visible.size());
    m_emptyState->setTopLevel(m_state.store().navigationPath().isEmpty());
    m_faces->setCurrentIndex(int(face));
    // Must be set before the geometry update, because sizeHint answers for this face.
    m_face = face;
    updateGeometry();
    Q_EMIT contentChanged();
}

void CommandListSection::applyAppearance(const Appearance &appearance) {
    if (appearance.changed & Appearance::Aspect::scale)
        setScale(appearance.scale);
    if (appearance.changed & Appearance::Aspect::language) {
        m_emptyState->retranslate();
        m_noResults->retranslate();
        m_list->retranslate();
    }
    if (appearance.changed & Appearance::Aspect::palette) {
        m_emptyState->retint();
        m_noResults->retint();
        m_list->retint();
    }
}

// Hidden faces are scaled too, since reload may bring one up without another push of the scale.
void CommandListSection::setScale(UIScale scale) {
    m_emptyState->setScale(scale);
    m_noResults->setScale(scale);
    m_list->setScale(scale);
    updateGeometry();
    Q_EMIT contentChanged();
}

// Asks the shown face only; the stacked layout's own hint would be as large as its largest page.
QSize CommandListSection::sizeHint() const {
    switch (m_face) {
    case Face::emptyLevel:
        return m_emptyState->sizeHint();
    case Face::noSearchResults:
        return m_noResults->sizeHint();
    case Face::rows:
        break;
    }
    // The height is computed from the items, as the list builds widgets only for rows near the
    // view once it scrolls.
    return {m_list->sizeHint().width(), qRound(PopoverListMetrics::listHeight(m_state, m_model.items()))};
}
