#include "ui/popover/PopoverReactions.h"

#include "core/model/CommandRuns.h"
#include "core/store/CommandStore.h"
#include "ui/popover/PopoverKeyHandler.h"
#include "ui/popover/state/PopoverSelection.h"
#include "ui/popover/state/PopoverState.h"

#include <QPointer>

#include <algorithm>

PopoverReactions::PopoverReactions(PopoverState &state, PopoverRunFlow &runFlow,
                                   PopoverKeyHandler &keyHandler, QObject *parent)
    : QObject(parent), m_state(state), m_runFlow(runFlow), m_keyHandler(keyHandler) {
    PopoverKeyboardBridge &bridge = *m_state.environment().keyboardBridge;
    connect(&bridge, &PopoverKeyboardBridge::externalRunChanged, this,
            &PopoverReactions::consumeExternalRequests);
    connect(&bridge, &PopoverKeyboardBridge::externalSearchChanged, this,
            &PopoverReactions::consumeExternalRequests);
    connect(&m_state, &PopoverState::questionsChanged, this, [this](PopoverState::Questions changed) {
        if (changed.testFlag(PopoverState::Question::variables))
            variablePromptChanged();
    });
    connect(&bridge, &PopoverKeyboardBridge::openCountChanged, this, &PopoverReactions::popoverDidOpen);
    connect(&m_state, &PopoverState::searchTextChanged, this, &PopoverReactions::searchTextChanged);
    connect(&m_state.store(), &CommandStore::navigationPathChanged, this,
            &PopoverReactions::navigationPathChanged);
    connect(&m_state.store(), &CommandStore::commandsChanged, this, &PopoverReactions::commandsChanged);
    m_levelHadItems = !m_state.levelItems().isEmpty();
}

void PopoverReactions::commandsChanged() {
    // A level that gets its first rows (examples loaded, a project imported) gets a search field: it takes
    // the keyboard at once, as on opening, so the first letters typed are not lost.
    const bool hasItems = !m_state.levelItems().isEmpty();
    if (hasItems && !m_levelHadItems && !m_state.focusedVariable())
        m_state.setSearchFocused(true);
    m_levelHadItems = hasItems;
}

void PopoverReactions::handleAppear() {
    QPointer<PopoverReactions> self(this);
    m_state.environment().keyboardBridge->setOnAction([self](const PopoverKeyboardBridge::Action &action) {
        return self && self->m_keyHandler.handleKeyboardAction(action);
    });
    m_state.setSelectedCommandID(
        PopoverSelection::fillIfEmpty(m_state.selectedCommandID(), m_state.visibleItems()));
    consumeExternalRequests();
}

void PopoverReactions::consumeExternalRequests() {
    // Taking a request resets the bridge, which reports a change that lands here again; that inner call
    // must not carry out a later step before this one has finished.
    if (m_consuming)
        return;
    m_consuming = true;
    PopoverKeyboardBridge &bridge = *m_state.environment().keyboardBridge;
    CommandStore &store = m_state.store();
    // A request handed over while one was being carried out is taken in the next round, not lost.
    for (;;) {
        const std::optional<QString> search = bridge.takeExternalSearch();
        if (search) {
            if (!store.navigationPath().isEmpty())
                store.goToTopLevel();
            m_state.setSearchText(*search);
        }
        const std::optional<ExternalRun> run = bridge.takeExternalRun();
        if (run) {
            if (store.navigationPath() == run->parentPath) {
                performExternalRun(*run);
            } else {
                m_state.setPendingExternalRun(run);
                store.navigate(run->parentPath);
            }
        }
        if (!search && !run)
            break;
    }
    m_consuming = false;
}

void PopoverReactions::performExternalRun(const ExternalRun &run) {
    const std::optional<CommandItem> item = m_state.store().item(run.parentPath + QList{run.itemID});
    if (!item)
        return;
    m_state.setSearchText(QString());
    m_state.setSelectedCommandID(item->id);
    m_state.closeQuestions(PopoverState::Question::confirmation);
    // The request's own values start the prompt that may follow, and serve only that request.
    m_runFlow.seedRequestValues(item->id, run.parentPath, run.kind, run.variables);

    // A request that must be confirmed shows the confirmation first, whatever the command needs; one the
    // command itself wants confirmed goes through the ordinary request, which asks.
    if (run.requireConfirmation) {
        m_state.ask(PendingConfirmRun{item->id, run.parentPath, run.kind});
        return;
    }
    const QList<CommandItem> commands = m_runFlow.commandsToRun(*item, run.parentPath, run.kind);
    if (!CommandRuns::needsConfirmation(*item, commands) && !run.variables.isEmpty()) {
        if (const std::optional<CommandStore::VariableValues> values =
                m_state.store().resolveVariableValues(commands, run.variables)) {
            m_runFlow.runTask(*item, run.parentPath, run.kind, *values);
            m_state.setVariableInputs({});
            return;
        }
    }
    m_runFlow.requestRun(*item, run.parentPath, run.kind, false);
}

void PopoverReactions::variablePromptChanged() {
    // After the change has been drawn: the prompt's fields exist only then.
    QPointer<PopoverReactions> self(this);
    const std::optional<PendingVariablePrompt> prompt = m_state.pendingVariablePrompt();
    QMetaObject::invokeMethod(
        this,
        [self, prompt] {
            if (self)
                self->focusForVariablePrompt(prompt);
        },
        Qt::QueuedConnection);
}

void PopoverReactions::focusForVariablePrompt(const std::optional<PendingVariablePrompt> &prompt) {
    if (prompt && !prompt->variables.isEmpty()) {
        m_state.setSearchFocused(false);
        m_state.setFocusedVariable(prompt->variables.first());
        return;
    }
    if (m_state.levelItems().isEmpty())
        return;
    m_state.setFocusedVariable(std::nullopt);
    m_state.setSearchFocused(true);
}

void PopoverReactions::popoverDidOpen() {
    m_state.store().reloadIfStorageChanged();
    m_state.setCopiedBackgroundOutput(false);
    if (!m_state.levelItems().isEmpty())
        m_state.setSearchFocused(true);
    m_state.setSelectedCommandID(
        PopoverSelection::keepOrFirst(m_state.selectedCommandID(), m_state.visibleItems()));
}

void PopoverReactions::searchTextChanged() {
    m_state.setSelectedCommandID(
        PopoverSelection::keepOrFirst(m_state.selectedCommandID(), m_state.visibleItems()));
}

void PopoverReactions::navigationPathChanged() {
    m_levelHadItems = !m_state.levelItems().isEmpty();
    // The run flow closes the run questions itself, with the values it kept for them.
    m_state.closeQuestions(PopoverState::Question::confirmation | PopoverState::Question::variables);
    m_runFlow.clearPendingRuns();
    m_state.setSearchText(QString());
    m_state.setSelectedCommandID(PopoverSelection::firstVisible(m_state.visibleItems()));

    const std::optional<ExternalRun> waiting = m_state.pendingExternalRun();
    if (waiting && waiting->parentPath == m_state.store().navigationPath()) {
        m_state.setPendingExternalRun(std::nullopt);
        performExternalRun(*waiting);
    }
}
