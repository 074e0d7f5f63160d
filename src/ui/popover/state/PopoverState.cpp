/*
 * Holds what the popover shows and asks, and signals its changes. Plain values go through
 * `assignAndNotify`, each with a signal of its own. The four questions go through `assignQuestion`
 * instead and share `questionsChanged`, whose flags a `QuestionBatch` gathers so that closing one
 * question and opening another is heard as one change. The queries at the end combine these fields
 * with the store's current level at each call.
 */
#include "ui/popover/state/PopoverState.h"

#include "core/model/AssignAndNotify.h"
#include "core/store/CommandStore.h"

#include <algorithm>
#include <type_traits>
#include <utility>

// Holds back `questionsChanged` while it lives. Batches nest through a counter in the state, and
// only the end of the outermost one emits, once, with the flags of all questions changed
// meanwhile; without a change it emits nothing.
class PopoverState::QuestionBatch {
public:
    explicit QuestionBatch(PopoverState &state) : m_state(state) { ++m_state.m_questionBatches; }
    ~QuestionBatch() {
        if (--m_state.m_questionBatches > 0 || !m_state.m_changedQuestions)
            return;
        // The counter is at zero and the flags are emptied before the signal goes out, so a
        // listener that changes a question in response opens a batch of its own and gets its own
        // signal.
        const Questions changed = std::exchange(m_state.m_changedQuestions, {});
        Q_EMIT m_state.questionsChanged(changed);
    }
    // A copy would lower the counter a second time for a single increase.
    QuestionBatch(const QuestionBatch &) = delete;
    QuestionBatch &operator=(const QuestionBatch &) = delete;

private:
    PopoverState &m_state;
};

// Writes one question's field and marks its kind as changed. Called alone, its batch is the
// outermost and emits on return, after the field is written; inside `ask` or `closeQuestions` the
// signal waits for theirs. A flag once set stays set, even if the field gets its old value back
// within the batch.
template <typename T>
void PopoverState::assignQuestion(std::optional<T> &field, const std::optional<T> &value, Question question) {
    if (field == value)
        return;
    const QuestionBatch batch(*this);
    field = value;
    m_changedQuestions |= question;
}

PopoverState::PopoverState(const WindowEnvironment &environment,
                           const std::optional<PopoverPreviewState> &preview, QObject *parent)
    : QObject(parent), m_environment(environment) {
    // `Q_ASSERT` does nothing in release builds, so the caller has to make sure there is a store.
    Q_ASSERT(m_environment.store);
    if (preview)
        applyPreview(*preview);
}

// Writes the fields directly, without signals: it runs in the constructor, before anything can be
// connected to this object.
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
        // A hash gives its keys in no fixed order; sorting puts the prompt's fields in the same
        // order every time.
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
    assignQuestion(m_pendingChainChoiceID, id, Question::chainChoice);
}
void PopoverState::setPendingDeleteID(const std::optional<QUuid> &id) {
    assignQuestion(m_pendingDeleteID, id, Question::deletion);
}
void PopoverState::setPendingConfirmRun(const std::optional<PendingConfirmRun> &run) {
    assignQuestion(m_pendingConfirmRun, run, Question::confirmation);
}
void PopoverState::setPendingVariablePrompt(const std::optional<PendingVariablePrompt> &prompt) {
    assignQuestion(m_pendingVariablePrompt, prompt, Question::variables);
}

// Opens one question and closes the others, except those in `keep`. With a deletion open, asking
// for a confirmation emits `questionsChanged` once, carrying both flags, and listeners never see
// the moment between the two.
void PopoverState::ask(const Asked &question, Questions keep) {
    const QuestionBatch batch(*this);
    const auto open = [&](Question kind, auto &&set) {
        // The kind being asked is spared as well, so asking the same question again with equal
        // values changes nothing and emits nothing. Closing it first would mark it as changed.
        closeQuestions(keep | kind);
        set();
    };
    // The last branch takes whatever is not named above it, which is the chain choice; a new kind
    // of question needs a branch of its own before it.
    std::visit(
        [&](const auto &asked) {
            using T = std::decay_t<decltype(asked)>;
            if constexpr (std::is_same_v<T, PendingDeletion>)
                open(Question::deletion, [&] { setPendingDeleteID(asked.commandID); });
            else if constexpr (std::is_same_v<T, PendingConfirmRun>)
                open(Question::confirmation, [&] { setPendingConfirmRun(asked); });
            else if constexpr (std::is_same_v<T, PendingVariablePrompt>)
                open(Question::variables, [&] { setPendingVariablePrompt(asked); });
            else
                open(Question::chainChoice, [&] { setPendingChainChoiceID(asked.commandID); });
        },
        question);
}

void PopoverState::closeQuestion(Question question) {
    switch (question) {
    case Question::deletion:
        setPendingDeleteID(std::nullopt);
        break;
    case Question::confirmation:
        setPendingConfirmRun(std::nullopt);
        break;
    case Question::variables:
        // Only the prompt is cleared here; `m_variableInputs` and `m_focusedVariable` are separate
        // fields that this does not touch.
        setPendingVariablePrompt(std::nullopt);
        break;
    case Question::chainChoice:
        setPendingChainChoiceID(std::nullopt);
        break;
    }
}

void PopoverState::closeQuestions(Questions except) {
    const QuestionBatch batch(*this);
    // The list has to name every kind, since one left out would stay open. Kinds already closed
    // add no flag, because `assignQuestion` skips equal values.
    for (const Question question :
         {Question::deletion, Question::confirmation, Question::variables, Question::chainChoice}) {
        if (!except.testFlag(question))
            closeQuestion(question);
    }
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
    return m_searchText.trimmed();
}

QList<CommandItem> PopoverState::visibleItems() const {
    const QList<CommandItem> items = levelItems();
    const QString query = trimmedSearchText();
    // A search of nothing but white space counts as no search and shows the whole level.
    if (query.isEmpty())
        return items;
    return m_search.search(items, query);
}

ListFace PopoverState::listFace(qsizetype levelCount, qsizetype visibleCount) {
    // The level is tested first, so an empty one is reported as such even with a search typed:
    // counts 0 and 0 give `emptyLevel`, 5 and 0 `noSearchResults`, 5 and 2 `rows`.
    if (levelCount == 0)
        return ListFace::emptyLevel;
    return visibleCount == 0 ? ListFace::noSearchResults : ListFace::rows;
}

bool PopoverState::isQuestionOpen() const {
    // The chain choice is not counted here, unlike in `isAnyRowPanelOpen`.
    return m_pendingDeleteID || m_pendingConfirmRun || m_pendingVariablePrompt;
}

bool PopoverState::isConfirmationPending(const CommandItem &item) const {
    return m_pendingConfirmRun && m_pendingConfirmRun->commandID == item.id;
}

bool PopoverState::isVariablePromptPending(const CommandItem &item) const {
    return m_pendingVariablePrompt && m_pendingVariablePrompt->commandID == item.id;
}

// A row shows one panel at most, so when several questions name the same id the order of these
// tests decides, deletion first. An absent id equals no row's id, so closed questions fall
// through.
InlinePanel PopoverState::panelFor(const QUuid &id) const {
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

bool PopoverState::isAnyRowPanelOpen() const {
    // `listHeight` skips its walk over the rows when this is false, so it must cover every
    // question `panelFor` can report; one missing here would get no room in the list.
    return m_pendingDeleteID || m_pendingConfirmRun || m_pendingVariablePrompt || m_pendingChainChoiceID;
}

// The question shown for the browsed folder itself rather than for a row. Only a confirmation or a
// variable prompt can appear there; a deletion or chain choice naming the folder gives `none`, as
// does a path without an item.
InlinePanel PopoverState::folderPanel() const {
    const std::optional<CommandItem> folder = store().item(store().navigationPath());
    if (!folder)
        return InlinePanel::none;
    if (isConfirmationPending(*folder))
        return InlinePanel::confirmation;
    if (isVariablePromptPending(*folder))
        return InlinePanel::variables;
    return InlinePanel::none;
}
