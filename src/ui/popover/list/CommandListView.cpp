#include "ui/popover/list/CommandListView.h"

#include "accessibility/AccessibleRole.h"
#include "core/store/CommandStore.h"
#include "ui/common/Appearance.h"
#include "ui/popover/list/CommandListModel.h"
#include "ui/popover/list/ListScrollBarStyle.h"
#include "ui/popover/list/RowActions.h"
#include "ui/popover/panels/PanelFocus.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QScrollBar>
#include <QSet>

#include <algorithm>

using PopoverListMetrics::padding;
using PopoverListMetrics::spacing;

CommandListView::CommandListView(PopoverState &state, CommandListModel &model,
                                 const CommandRow::Context &rowContext, QWidget *parent)
    : QAbstractScrollArea(parent), m_state(state), m_model(model), m_rowContext(rowContext) {
    setObjectName(QStringLiteral("popover.commandList"));
    setFrameShape(QFrame::NoFrame);
    // A click on a row must leave the keyboard with the search field: typing filters whatever was clicked.
    setFocusPolicy(Qt::NoFocus);
    AccessibleRole::set(this, QAccessible::List);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *barStyle = new ListScrollBarStyle;
    barStyle->setParent(verticalScrollBar());
    verticalScrollBar()->setStyle(barStyle);
    // An opaque viewport lets a scroll move the pixels already drawn and paint only the strip that comes into
    // view; it fills with the colour the popover shows behind it anyway.
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    m_scroll.setDuration(scrollMilliseconds);
    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    // Only a running animation moves the list: giving a stopped one its next end value reports that value
    // too, which would jump there and back before the animation starts.
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (m_scroll.state() == QAbstractAnimation::Running)
            verticalScrollBar()->setValue(value.toInt());
    });

    connect(&m_model, &QAbstractItemModel::modelReset, this, &CommandListView::relayoutRows);
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                for (int row = from.row(); row <= to.row(); ++row) {
                    const auto found = m_entries.constFind(m_model.itemAt(row).id);
                    if (found != m_entries.constEnd())
                        found->row->setItem(m_model.itemAt(row), row);
                }
            });
    connect(&m_state, &PopoverState::questionsChanged, this, &CommandListView::relayout);
    for (auto changed : {&PopoverState::hoveredCommandIDChanged, &PopoverState::selectedCommandIDChanged,
                         &PopoverState::dropTargetCommandIDChanged, &PopoverState::searchTextChanged})
        connect(&m_state, changed, this, &CommandListView::refreshRows);
    connect(&m_state, &PopoverState::selectedCommandIDChanged, this,
            [this] { scrollToSelection(m_state.selectedCommandID()); });
    if (rowLog().isDebugEnabled()) {
        connect(&m_state, &PopoverState::selectedCommandIDChanged, this,
                [this] { logRow("selected", m_state.selectedCommandID()); });
        connect(&m_state, &PopoverState::hoveredCommandIDChanged, this,
                [this] { logRow("hovered", m_state.hoveredCommandID()); });
    }
    CommandStore &store = m_state.store();
    for (auto changed : {&CommandStore::runningCommandIDChanged, &CommandStore::lastRunSucceededIDChanged,
                         &CommandStore::emptyDirectoryBehaviorChanged})
        connect(&store, changed, this, &CommandListView::refreshRows);
    setScale(store.uiScale());
}

void CommandListView::setPanelFactory(PanelFactory factory) {
    m_panelFactory = std::move(factory);
    dropPanels();
    relayout();
}

void CommandListView::dropPanels() {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        Entry &entry = it.value();
        if (const QString focused = entry.panel ? PanelFocus::focusedIn(entry.panel) : QString();
            !focused.isEmpty())
            m_panelFocus = {it.key(), focused};
        delete entry.panel;
        entry.panelKind = InlinePanel::none;
    }
}

void CommandListView::setScale(UIScale scale) {
    m_scale = scale;
    for (const Entry &entry : std::as_const(m_entries))
        entry.row->setScale(scale);
    // A panel reads the scale when it is made; what was typed into it lives in the state and comes back.
    dropPanels();
    for (CommandRow *row : std::as_const(m_spareRows))
        row->setScale(scale);
    verticalScrollBar()->setSingleStep(rowHeightPixels() / 2);
    relayout();
    keepSelectionInView();
}

int CommandListView::rowHeightPixels() const {
    return qRound(rowHeight(m_scale));
}

InlinePanel CommandListView::shownPanel(const QUuid &id) const {
    return m_panelFactory ? m_state.panelFor(id) : InlinePanel::none;
}

int CommandListView::panelHeight(const QUuid &id, InlinePanel kind) const {
    const qsizetype variables = kind == InlinePanel::variables && m_state.pendingVariablePrompt() &&
                                        m_state.pendingVariablePrompt()->commandID == id
                                    ? m_state.pendingVariablePrompt()->variables.size()
                                    : 0;
    return qRound(PopoverListMetrics::panelExtraHeight(kind, variables));
}

void CommandListView::relayout() {
    m_entryCount = m_model.rowCount();
    // Only a handful of rows can have a panel open: look at those rather than at every row.
    m_panelHeights.clear();
    QHash<int, int> extraAtRow;
    std::optional<QUuid> candidates[] = {
        m_state.pendingDeleteID(),
        m_state.pendingConfirmRun() ? std::optional(m_state.pendingConfirmRun()->commandID) : std::nullopt,
        m_state.pendingVariablePrompt() ? std::optional(m_state.pendingVariablePrompt()->commandID)
                                        : std::nullopt,
        m_state.pendingChainChoiceID(),
    };
    for (const std::optional<QUuid> &id : candidates) {
        if (!id || m_panelHeights.contains(*id))
            continue;
        const int row = m_model.rowOf(*id);
        const InlinePanel kind = shownPanel(*id);
        if (row < 0 || kind == InlinePanel::none)
            continue;
        const int height = panelHeight(*id, kind);
        m_panelHeights.insert(*id, height);
        extraAtRow.insert(row, height);
    }

    const int step = rowHeightPixels() + spacing;
    m_offsets.resize(size_t(m_entryCount) + 1);
    int extra = 0;
    for (qsizetype row = 0; row <= m_entryCount; ++row) {
        m_offsets[size_t(row)] = padding + int(row) * step + extra;
        extra += extraAtRow.value(int(row));
    }

    const bool scrolling = scrolls();
    setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, scrolling ? std::max(0, contentHeight() - viewport()->height()) : 0);
    verticalScrollBar()->setPageStep(viewport()->height());
    placeEntries();
}

bool CommandListView::scrolls() const {
    return m_entryCount > PopoverListMetrics::plainListLimit ||
           (m_entryCount > 0 && contentHeight() > viewport()->height());
}

int CommandListView::contentHeight() const {
    if (m_entryCount == 0)
        return 0;
    // The last offset already holds one spacing after the last entry; the padding takes its place.
    return m_offsets.back() - spacing + padding;
}

std::pair<int, int> CommandListView::entrySpan(qsizetype row) const {
    return {m_offsets[size_t(row)], m_offsets[size_t(row) + 1] - spacing};
}

void CommandListView::placeEntries() {
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    qsizetype first = 0;
    qsizetype last = m_entryCount;
    if (scrolls()) {
        const auto begin = m_offsets.cbegin();
        const auto end = begin + m_entryCount;
        first = std::max<qsizetype>(0, std::upper_bound(begin, end, top) - begin - 1 - overscanRows);
        last = std::min<qsizetype>(m_entryCount, std::lower_bound(begin, end, bottom) - begin + overscanRows);
    }

    QHash<QUuid, qsizetype> wanted;
    wanted.reserve(last - first + 4);
    for (qsizetype row = first; row < last; ++row)
        wanted.insert(m_model.itemAt(int(row)).id, row);
    // A row with an open panel stays built even out of view, so its panel keeps what was typed into it.
    for (auto it = m_panelHeights.cbegin(); it != m_panelHeights.cend(); ++it)
        wanted.insert(it.key(), m_model.rowOf(it.key()));

    const QSet<QUuid> handedOver = handOverRows(wanted);

    const int width = viewport()->width() - 2 * padding;
    const int rowPixels = rowHeightPixels();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const qsizetype row = it.value();
        const CommandItem &item = m_model.itemAt(int(row));
        Entry &entry = m_entries[item.id];
        // A row given to a command now shows it anew, even one that showed it before it was put aside.
        if (handedOver.contains(item.id) || entry.row->index() != row || !(entry.row->item() == item))
            entry.row->setItem(item, row);
        if (entry.row->isHidden())
            entry.row->show();
        const int y = m_offsets[size_t(row)] - top;
        entry.row->setGeometry(padding, y, width, rowPixels);

        const InlinePanel kind = shownPanel(item.id);
        if (kind != entry.panelKind || (kind != InlinePanel::none && !entry.panel)) {
            delete entry.panel;
            entry.panelKind = kind;
            if (kind != InlinePanel::none && m_panelFactory) {
                entry.panel = m_panelFactory(item, kind, viewport());
                if (entry.panel)
                    entry.panel->show();
                if (entry.panel && m_panelFocus.first == item.id)
                    PanelFocus::giveBack(entry.panel, m_panelFocus.second);
                if (m_panelFocus.first == item.id)
                    m_panelFocus = {};
            }
        }
        if (entry.panel)
            entry.panel->setGeometry(padding, y + rowPixels + spacing, width,
                                     m_panelHeights.value(item.id) - spacing);
    }
    logViewport();
    followPointer();
}

QSet<QUuid> CommandListView::handOverRows(const QHash<QUuid, qsizetype> &wanted) {
    // Rows that leave show the commands that arrive, as they stand: a search changes most rows in view at
    // once, and building, showing and hiding rows costs far more than giving a shown row other texts. A row
    // hands over to the command arriving at its own place first, so its place, its key label and its
    // highlight mostly stay as they are.
    QHash<qsizetype, CommandRow *> leavingAt;
    QList<CommandRow *> leaving;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it->panel;
        if (leavingAt.contains(it->row->index()))
            leaving.append(it->row);
        else
            leavingAt.insert(it->row->index(), it->row);
        it = m_entries.erase(it);
    }
    QSet<QUuid> handedOver;
    QList<QUuid> unmatched;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (m_entries.contains(it.key()))
            continue;
        handedOver.insert(it.key());
        if (CommandRow *same = leavingAt.take(it.value()))
            m_entries[it.key()].row = same;
        else
            unmatched.append(it.key());
    }
    leaving += leavingAt.values();
    for (const QUuid &id : std::as_const(unmatched)) {
        CommandRow *&slot = m_entries[id].row;
        if (!leaving.isEmpty()) {
            slot = leaving.takeLast();
        } else if (m_spareRows.isEmpty()) {
            slot = new CommandRow(m_rowContext, viewport());
            slot->setScale(m_scale);
        } else {
            slot = m_spareRows.takeLast();
        }
    }
    for (CommandRow *row : std::as_const(leaving))
        putAside(row);
    return handedOver;
}

void CommandListView::putAside(CommandRow *row) {
    row->hide();
    // A row put aside answers to no command's name until it shows one again.
    row->setObjectName(QString());
    // A handful of spare rows is enough for any scroll step; more would only hold memory.
    if (m_spareRows.size() < 4)
        m_spareRows.append(row);
    else
        row->deleteLater();
}

QList<CommandRow *> CommandListView::rows() const {
    QList<CommandRow *> result;
    for (const Entry &entry : m_entries)
        result.append(entry.row);
    std::sort(result.begin(), result.end(),
              [](const CommandRow *a, const CommandRow *b) { return a->index() < b->index(); });
    return result;
}

CommandRow *CommandListView::rowFor(const QUuid &id) const {
    const auto found = m_entries.constFind(id);
    return found == m_entries.constEnd() ? nullptr : found->row;
}

QWidget *CommandListView::panelFor(const QUuid &id) const {
    const auto found = m_entries.constFind(id);
    return found == m_entries.constEnd() ? nullptr : found->panel.data();
}

void CommandListView::refreshRows() {
    for (const Entry &entry : std::as_const(m_entries))
        entry.row->refresh();
}

void CommandListView::retranslate() {
    for (const Entry &entry : std::as_const(m_entries))
        entry.row->retranslate();
    for (CommandRow *row : std::as_const(m_spareRows))
        row->retranslate();
    dropPanels();
    relayout();
}

void CommandListView::retint() {
    const Appearance palette{m_scale, Appearance::Aspect::palette};
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.panel)
            pushAppearance(entry.panel, palette);
}

void CommandListView::relayoutRows() {
    relayout();
    const std::optional<QUuid> &selection = m_state.selectedCommandID();
    const std::pair placed{selection, selection ? m_model.rowOf(*selection) : -1};
    // A search, a folder change, a deletion or a link may select before the rows follow; the row they
    // selected is known in its place only now.
    if (placed != m_placedSelection)
        revealSelection();
    m_placedSelection = placed;
}

void CommandListView::revealSelection() {
    const std::optional<QUuid> &selection = m_state.selectedCommandID();
    const int row = selection ? m_model.rowOf(*selection) : -1;
    if (!scrolls() || row < 0)
        return;
    m_scroll.stop();
    verticalScrollBar()->setValue(scrollTarget(row, verticalScrollBar()->value()));
}

void CommandListView::keepSelectionInView() {
    const std::optional<QUuid> &selection = m_state.selectedCommandID();
    const int row = selection ? m_model.rowOf(*selection) : -1;
    if (!scrolls() || row < 0)
        return;
    // A scroll on its way ends where the entry shows at the new size.
    if (isScrollAnimating()) {
        m_scroll.setEndValue(scrollTarget(row, m_scroll.endValue().toInt()));
        return;
    }
    if (const int target = scrollTarget(row, verticalScrollBar()->value());
        target != verticalScrollBar()->value())
        verticalScrollBar()->setValue(target);
}

int CommandListView::scrollTarget(int row, int current) const {
    const auto [entryTop, entryBottom] = entrySpan(row);
    int target = current;
    if (entryTop < current)
        target = entryTop;
    else if (entryBottom > current + viewport()->height())
        target = entryBottom - viewport()->height();
    return std::clamp(target, 0, verticalScrollBar()->maximum());
}

void CommandListView::scrollToSelection(const std::optional<QUuid> &selection) {
    m_placedSelection = {selection, selection ? m_model.rowOf(*selection) : -1};
    if (!scrolls())
        return;
    if (m_state.selectionChangedByHover()) {
        m_state.setSelectionChangedByHover(false);
        return;
    }
    if (!selection)
        return;
    const int row = m_model.rowOf(*selection);
    if (row < 0)
        return;
    const int current = m_scroll.state() == QAbstractAnimation::Running ? m_scroll.endValue().toInt()
                                                                        : verticalScrollBar()->value();
    const int target = scrollTarget(row, current);
    if (target == current)
        return;
    m_scroll.stop();
    m_scroll.setStartValue(verticalScrollBar()->value());
    m_scroll.setEndValue(target);
    m_scroll.start();
}

void CommandListView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    keepSelectionInView();
}

void CommandListView::scrollContentsBy(int dx, int dy) {
    // Moves the rows with their pixels; placing then only builds or hands over the rows at the edges.
    viewport()->scroll(dx, dy);
    placeEntries();
}
