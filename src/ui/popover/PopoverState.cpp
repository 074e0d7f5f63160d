/*
 * Holds what the popover shows at the moment and derives from it the visible rows, the panel under
 * each row and the height of the list. Stored values change through setters that pair each member
 * with its signal, while the derived ones are computed at each call from the store's current
 * folder, the search text and the question records. A record names a command; panelFor turns the
 * records into at most one panel for a row, and listHeight asks panelFor again, so the reserved
 * room follows the same priority as the panel shown.
 */
#include "ui/popover/PopoverState.h"

#include "core/model/AssignAndNotify.h"
#include "core/store/CommandStore.h"
#include "ui/popover/UIScaleMetrics.h"
#include "ui/popover/list/PopoverListMetrics.h"

#include <algorithm>

PopoverState::PopoverState(const WindowEnvironment &environment,
                           const std::optional<PopoverPreviewState> &preview, QObject *parent)
    : QObject(parent), m_environment(environment) {
    // Q_ASSERT checks nothing in a release build, so the caller must supply the store; the rows,
    // the folder panel and the heights are all read through it.
    Q_ASSERT(m_environment.store);
    if (preview)
        applyPreview(*preview);
}

// Writes the members directly instead of through the setters. It runs inside the constructor, when
// no one can be connected yet, so no signal is missed.
void PopoverState::applyPreview(const PopoverPreviewState &preview) {
    switch (preview.kind) {
    case PopoverPreviewState::Kind::hover:
        m_hoveredCommandID = preview.id;
        m_selectedCommandID = preview.id;
        break;
    case PopoverPreviewState::Kind::deletion:
        m_pendingDeleteID = preview.id;
        m_selectedCommandID = preview.id;
        break;
    case PopoverPreviewState::Kind::confirm:
        m_pendingConfirmRun = PendingConfirmRun{preview.id, {}, CommandRunKind::single};
        break;
    case PopoverPreviewState::Kind::variables: {
        QStringList names = preview.variables.keys();
        // A hash returns its keys in no fixed order; sorting gives the prompt the same field order
        // each time.
        std::sort(names.begin(), names.end());
        m_variableInputs = preview.variables;
        m_pendingVariablePrompt = PendingVariablePrompt{preview.id, {}, CommandRunKind::single, names};
        m_selectedCommandID = preview.id;
        break;
    }
    case PopoverPreviewState::Kind::chainChoice:
        m_pendingChainChoiceID = preview.id;
        m_selectedCommandID = preview.id;
        break;
    }
}

void PopoverState::setSearchFocused(bool value) {
    assignAndNotify(this, m_isSearchFocused, value, &PopoverState::searchFocusedChanged);
}
void PopoverState::setFocusedVariable(const std::optional<QString> &name) {
    assignAndNotify(this, m_focusedVariable, name, &PopoverState::focusedVariableChanged);
}
void PopoverState::setHoveredCommandID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_hoveredCommandID, id, &PopoverState::hoveredCommandIDChanged);
}
void PopoverState::setSelectedCommandID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_selectedCommandID, id, &PopoverState::selectedCommandIDChanged);
}
void PopoverState::setDropTargetCommandID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_dropTargetCommandID, id, &PopoverState::dropTargetCommandIDChanged);
}
void PopoverState::setPendingChainChoiceID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_pendingChainChoiceID, id, &PopoverState::pendingChainChoiceIDChanged);
}
void PopoverState::setPendingDeleteID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_pendingDeleteID, id, &PopoverState::pendingDeleteIDChanged);
}
void PopoverState::setPendingConfirmRun(const std::optional<PendingConfirmRun> &run) {
    assignAndNotify(this, m_pendingConfirmRun, run, &PopoverState::pendingConfirmRunChanged);
}
void PopoverState::setPendingVariablePrompt(const std::optional<PendingVariablePrompt> &prompt) {
    assignAndNotify(this, m_pendingVariablePrompt, prompt, &PopoverState::pendingVariablePromptChanged);
}
void PopoverState::closeQuestion(Question question) {
    // Each case goes through the setter, so closing a question also reports it. A new question
    // needs a case here and a place in the list in closeQuestions, or it would stay open.
    switch (question) {
    case Question::deletion:
        setPendingDeleteID(std::nullopt);
        break;
    case Question::confirmation:
        setPendingConfirmRun(std::nullopt);
        break;
    case Question::variables:
        setPendingVariablePrompt(std::nullopt);
        break;
    case Question::chainChoice:
        setPendingChainChoiceID(std::nullopt);
        break;
    }
}

// The argument names what stays: passing confirmation and variables clears only the chain choice
// and the deletion. Each close reports on its own, so listeners run between the steps and can see
// some questions closed and others still open.
void PopoverState::closeQuestions(Questions except) {
    // The deletion goes last: a row shows it before any other, so no question it covers shows for a moment.
    for (const Question question :
         {Question::chainChoice, Question::confirmation, Question::variables, Question::deletion}) {
        if (!except.testFlag(question))
            closeQuestion(question);
    }
}

void PopoverState::askToDelete(const QUuid &id) {
    // The deletion is left out of the closing, so moving the question from one row to another is a
    // single change with no moment in between without a deletion pending.
    closeQuestions(Question::deletion);
    setPendingDeleteID(id);
}

void PopoverState::setVariableInputs(const QHash<QString, QString> &inputs) {
    assignAndNotify(this, m_variableInputs, inputs, &PopoverState::variableInputsChanged);
}
void PopoverState::setPendingExternalRun(const std::optional<ExternalRun> &run) {
    assignAndNotify(this, m_pendingExternalRun, run, &PopoverState::pendingExternalRunChanged);
}
void PopoverState::setSelectionChangedByHover(bool value) {
    assignAndNotify(this, m_selectionChangedByHover, value, &PopoverState::selectionChangedByHoverChanged);
}
void PopoverState::setSearchText(const QString &text) {
    assignAndNotify(this, m_searchText, text, &PopoverState::searchTextChanged);
}
void PopoverState::setCopiedBackgroundOutput(bool value) {
    assignAndNotify(this, m_copiedBackgroundOutput, value, &PopoverState::copiedBackgroundOutputChanged);
}

QList<CommandItem> PopoverState::levelItems() const {
    return store().items(store().navigationPath());
}

QString PopoverState::trimmedSearchText() const {
    // Text of spaces only counts as no search, so visibleItems returns the whole level; the stored
    // text keeps its spaces for the field.
    return m_searchText.trimmed();
}

QList<CommandItem> PopoverState::visibleItems() const {
    const QList<CommandItem> items = levelItems();
    const QString query = trimmedSearchText();
    if (query.isEmpty())
        return items;
    return m_search.search(items, query);
}

ListFace PopoverState::listFace(qsizetype levelCount, qsizetype visibleCount) {
    // The level is tested first, so a search in an empty folder still shows the empty face: (0, 0)
    // gives emptyLevel, (5, 0) gives noSearchResults and (5, 2) gives rows.
    if (levelCount == 0)
        return ListFace::emptyLevel;
    return visibleCount == 0 ? ListFace::noSearchResults : ListFace::rows;
}

bool PopoverState::isQuestionOpen() const {
    // A pending chain choice does not count here, although it has a panel and takes room in
    // listHeight.
    return m_pendingDeleteID || m_pendingConfirmRun || m_pendingVariablePrompt;
}

bool PopoverState::isConfirmationPending(const CommandItem &item) const {
    // Only the ID is compared, not the folder path or the run kind in the record, so the answer is
    // the same for a single run and a chain.
    return m_pendingConfirmRun && m_pendingConfirmRun->commandID == item.id;
}

bool PopoverState::isVariablePromptPending(const CommandItem &item) const {
    return m_pendingVariablePrompt && m_pendingVariablePrompt->commandID == item.id;
}

InlinePanel PopoverState::panelFor(const QUuid &id) const {
    // The order of these tests is the priority when several records name the same command: with a
    // confirmation and a variable prompt both pending, the confirmation shows. An empty optional
    // never equals an ID, so the bare comparisons need no check first.
    if (m_pendingDeleteID == id)
        return InlinePanel::deletion;
    if (m_pendingConfirmRun && m_pendingConfirmRun->commandID == id)
        return InlinePanel::confirmation;
    if (m_pendingVariablePrompt && m_pendingVariablePrompt->commandID == id)
        return InlinePanel::variables;
    if (m_pendingChainChoiceID == id)
        return InlinePanel::chainChoice;
    return InlinePanel::none;
}

qreal PopoverState::panelExtraHeight(InlinePanel panel, qsizetype variableCount) {
    using namespace PopoverListMetrics;
    switch (panel) {
    case InlinePanel::none:
        return 0;
    case InlinePanel::deletion:
    case InlinePanel::confirmation:
        return oneLinePanelHeight + spacing;
    case InlinePanel::variables:
        // Three variables take three field heights plus the frame and one spacing. A prompt
        // without variables still gets the room of one field.
        return static_cast<qreal>(std::max<qsizetype>(1, variableCount)) * variableFieldHeight +
               variablePromptFrameHeight + spacing;
    case InlinePanel::chainChoice:
        return chainChoiceHeight + spacing;
    }
    // Reached only by a value outside the enumerators; the function must return something on that
    // path too.
    return 0;
}

qreal PopoverState::listHeight() const {
    // Runs the search again; a caller that already has the visible rows should pass them to the
    // overload.
    return listHeight(visibleItems());
}

qreal PopoverState::listHeight(const QList<CommandItem> &visible) const {
    // No rows means no height at all, not even the padding, and it keeps the gap count below from
    // starting at minus one.
    if (visible.isEmpty())
        return 0;
    using namespace PopoverListMetrics;
    // Rows past the limit add no height of their own. Three rows take three row heights, two gaps
    // between them and the padding twice; a single row has no gap.
    const qsizetype rows = std::min(visible.size(), plainListLimit);
    qreal height = rowHeight(store().uiScale()) * static_cast<qreal>(rows) +
                   static_cast<qreal>(spacing * (rows - 1) + 2 * padding);
    // Several rows can show a panel at once (one question each), so each open panel gets its room; without
    // a question there is nothing to look for among thousands of rows.
    if (!m_pendingDeleteID && !m_pendingConfirmRun && !m_pendingVariablePrompt && !m_pendingChainChoiceID)
        return height;
    const qsizetype variableCount = m_pendingVariablePrompt ? m_pendingVariablePrompt->variables.size() : 0;
    // Goes through all visible rows, not just the counted ones, so an open panel on a row past the
    // limit adds its height as well. A question about a row the search hides adds nothing.
    for (const CommandItem &item : visible)
        height += panelExtraHeight(panelFor(item.id), variableCount);
    return height;
}

InlinePanel PopoverState::folderPanel() const {
    const std::optional<CommandItem> folder = store().item(store().navigationPath());
    if (!folder)
        return InlinePanel::none;
    // The same priority as in panelFor, but a deletion or chain choice naming the browsed folder
    // yields no panel here.
    if (isConfirmationPending(*folder))
        return InlinePanel::confirmation;
    if (isVariablePromptPending(*folder))
        return InlinePanel::variables;
    return InlinePanel::none;
}
