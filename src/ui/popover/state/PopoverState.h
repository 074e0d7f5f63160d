#pragma once

#include "app/PopoverKeyboardBridge.h"
#include "app/WindowRouter.h"
#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"
#include "ui/popover/state/SearchIndex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>

class CommandStore;

// A run that waits for the user to confirm it.
struct PendingConfirmRun {
    QUuid commandID;
    QList<QUuid> parentPath;
    CommandRunKind kind = CommandRunKind::single;

    friend bool operator==(const PendingConfirmRun &, const PendingConfirmRun &) = default;
};

// A run that waits for the values of its template variables.
struct PendingVariablePrompt {
    QUuid commandID;
    QList<QUuid> parentPath;
    CommandRunKind kind = CommandRunKind::single;
    // The names to ask for, in prompt order.
    QStringList variables;

    friend bool operator==(const PendingVariablePrompt &, const PendingVariablePrompt &) = default;
};

// A deletion that waits under the row of `commandID`.
struct PendingDeletion {
    QUuid commandID;
};

// The choice between running alone or with the chain, offered under the row of `commandID`.
struct PendingChainChoice {
    QUuid commandID;
};

// Seeds the state to show one situation, for screenshots and interface tests.
struct PopoverPreviewState {
    enum class Kind { hover, deletion, confirm, variables, chainChoice };
    Kind kind = Kind::hover;
    QUuid id;
    QHash<QString, QString> variables;

    static PopoverPreviewState hover(const QUuid &id) { return {Kind::hover, id, {}}; }
    static PopoverPreviewState deletion(const QUuid &id) { return {Kind::deletion, id, {}}; }
    static PopoverPreviewState confirm(const QUuid &id) { return {Kind::confirm, id, {}}; }
    static PopoverPreviewState chainChoice(const QUuid &id) { return {Kind::chainChoice, id, {}}; }
};

// The panel shown under one row; a row shows at most one, the first that applies in this order.
enum class InlinePanel { none, deletion, confirmation, variables, chainChoice };

// What the list region shows: the empty state of a level without commands, the face of a search without
// hits, or the rows.
enum class ListFace { emptyLevel, noSearchResults, rows };

// Everything the popover shows beyond the store: selection, search, hover and drop targets, the four
// independent pending questions, the external run that waits for its folder, and focus. Widget-free, so
// that every rule built on it can be tested headless; the popover's widgets only draw it and forward input.
// Main thread only. Nothing here is persisted, and closing the popover resets none of it.
class PopoverState : public QObject {
    Q_OBJECT

public:
    using ExternalRun = PopoverKeyboardBridge::ExternalRun;
    // The questions that wait under a row or the browsed folder, to name which of them close together.
    enum class Question { deletion = 0x1, confirmation = 0x2, variables = 0x4, chainChoice = 0x8 };
    Q_DECLARE_FLAGS(Questions, Question)

    // Every pointer of `environment` that the popover uses must be set and outlive the state; tests may leave
    // out what their rules do not reach, but never the store.
    explicit PopoverState(const WindowEnvironment &environment,
                          const std::optional<PopoverPreviewState> &preview = std::nullopt,
                          QObject *parent = nullptr);

    const WindowEnvironment &environment() const { return m_environment; }
    CommandStore &store() const { return *m_environment.store; }

    // --- Focus ---
    bool isSearchFocused() const { return m_isSearchFocused; }
    void setSearchFocused(bool value);
    const std::optional<QString> &focusedVariable() const { return m_focusedVariable; }
    void setFocusedVariable(const std::optional<QString> &name);

    // --- View state ---
    const std::optional<QUuid> &hoveredCommandID() const { return m_hoveredCommandID; }
    void setHoveredCommandID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &selectedCommandID() const { return m_selectedCommandID; }
    void setSelectedCommandID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &dropTargetCommandID() const { return m_dropTargetCommandID; }
    void setDropTargetCommandID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &pendingChainChoiceID() const { return m_pendingChainChoiceID; }
    void setPendingChainChoiceID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &pendingDeleteID() const { return m_pendingDeleteID; }
    void setPendingDeleteID(const std::optional<QUuid> &id);
    const std::optional<PendingConfirmRun> &pendingConfirmRun() const { return m_pendingConfirmRun; }
    void setPendingConfirmRun(const std::optional<PendingConfirmRun> &run);
    const std::optional<PendingVariablePrompt> &pendingVariablePrompt() const {
        return m_pendingVariablePrompt;
    }
    void setPendingVariablePrompt(const std::optional<PendingVariablePrompt> &prompt);
    using Asked = std::variant<PendingDeletion, PendingConfirmRun, PendingVariablePrompt, PendingChainChoice>;
    // Opens `question` in place of its earlier self and of every other question but those named in `keep`;
    // listeners hear of the whole change once, when it is complete.
    void ask(const Asked &question, Questions keep = {});
    // Closes the one question, as its answer or Escape does.
    void closeQuestion(Question question);
    // Closes every question but those named in `except`, as a run, a new question or a move elsewhere does.
    void closeQuestions(Questions except = {});
    const QHash<QString, QString> &variableInputs() const { return m_variableInputs; }
    void setVariableInputs(const QHash<QString, QString> &inputs);
    const std::optional<ExternalRun> &pendingExternalRun() const { return m_pendingExternalRun; }
    void setPendingExternalRun(const std::optional<ExternalRun> &run);
    bool selectionChangedByHover() const { return m_selectionChangedByHover; }
    void setSelectionChangedByHover(bool value);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool copiedBackgroundOutput() const { return m_copiedBackgroundOutput; }
    void setCopiedBackgroundOutput(bool value);

    // --- What the list shows ---
    // The items of the current level, unfiltered; empty when the navigation path does not resolve.
    QList<CommandItem> levelItems() const;
    // The level's items that match the search, in stored order. Every call gives the answer for the tree and
    // the search as they are now; the folded texts and the last answers behind it are kept between calls.
    QList<CommandItem> visibleItems() const;
    // The search text trimmed of white space and line breaks.
    QString trimmedSearchText() const;
    bool isSearchEmpty() const { return trimmedSearchText().isEmpty(); }

    // A deletion, a run to confirm or a variable prompt waits for its answer; the chain choice does not
    // count. The key handler and the footer's hints both go by it.
    bool isQuestionOpen() const;
    // The face for a level of `levelCount` commands of which `visibleCount` match the search.
    static ListFace listFace(qsizetype levelCount, qsizetype visibleCount);
    bool isConfirmationPending(const CommandItem &item) const;
    bool isVariablePromptPending(const CommandItem &item) const;
    InlinePanel panelFor(const QUuid &id) const;
    // Whether any row has a question under it: without one, no row needs looking at for its panel.
    bool isAnyRowPanelOpen() const;

    // The browsed folder's own question, asked by its run-all button: none, confirmation or variables.
    InlinePanel folderPanel() const;

Q_SIGNALS:
    void searchFocusedChanged();
    void focusedVariableChanged();
    void hoveredCommandIDChanged();
    void selectedCommandIDChanged();
    void dropTargetCommandIDChanged();
    // One or more questions opened or closed; `changed` names them.
    void questionsChanged(PopoverState::Questions changed);
    void variableInputsChanged();
    void pendingExternalRunChanged();
    void selectionChangedByHoverChanged();
    void searchTextChanged();
    void copiedBackgroundOutputChanged();

private:
    class QuestionBatch;

    void applyPreview(const PopoverPreviewState &preview);
    template <typename T>
    void assignQuestion(std::optional<T> &field, const std::optional<T> &value, Question question);

    WindowEnvironment m_environment;
    bool m_isSearchFocused = false;
    std::optional<QString> m_focusedVariable;
    std::optional<QUuid> m_hoveredCommandID;
    std::optional<QUuid> m_selectedCommandID;
    std::optional<QUuid> m_dropTargetCommandID;
    std::optional<QUuid> m_pendingChainChoiceID;
    std::optional<QUuid> m_pendingDeleteID;
    std::optional<PendingConfirmRun> m_pendingConfirmRun;
    std::optional<PendingVariablePrompt> m_pendingVariablePrompt;
    QHash<QString, QString> m_variableInputs;
    std::optional<ExternalRun> m_pendingExternalRun;
    bool m_selectionChangedByHover = false;
    QString m_searchText;
    bool m_copiedBackgroundOutput = false;
    mutable SearchIndex m_search;
    // Open while a batch of question changes is made; they are told once, when the outermost one ends.
    int m_questionBatches = 0;
    Questions m_changedQuestions;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PopoverState::Questions)
