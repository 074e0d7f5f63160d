/*
 * Takes a run through up to three stages: confirmation, template values, then the store.
 * requestRun stops at the first question it needs and leaves a record in the state;
 * confirmPendingRun enters it again with the confirmation skipped, and submitVariablePrompt goes
 * on to runTask. The prompt inputs are shared by all requests, so m_supplied remembers which of
 * them came from an outside request, and awaitingRequest tells a request still to be made from a
 * cancelled one. Changes to the questions come back through settleSuppliedValues, so that flag
 * must be up before a record is closed ahead of its follow-up request.
 */
#include "ui/popover/PopoverRunFlow.h"

#include "core/model/CommandRuns.h"

#include <QTimer>

#include <algorithm>

namespace {

using Question = PopoverState::Question;

// A prompt for values leaves the other questions open: a confirmation of another command stays.
constexpr PopoverState::Questions otherQuestions =
    PopoverState::Questions(Question::deletion) | Question::confirmation | Question::chainChoice;

QStringList namesOf(const QList<ShellText::TemplateVariable> &variables) {
    QStringList names;
    names.reserve(variables.size());
    for (const ShellText::TemplateVariable &variable : variables)
        names.append(variable.name);
    return names;
}

// The first that applies: what the inputs hold (even blank), the value last used, the default, nothing.
QString seededValue(const ShellText::TemplateVariable &variable, const QHash<QString, QString> &inputs,
                    const RunFlowStore &store) {
    // The key decides, not the text: with an input of "", a last value "b" and a default "a", the
    // result is "".
    if (const auto typed = inputs.constFind(variable.name); typed != inputs.constEnd())
        return *typed;
    if (const std::optional<QString> last = store.lastValue(variable.name))
        return *last;
    return variable.defaultValue.value_or(QString());
}

} // namespace

PopoverRunFlow::PopoverRunFlow(PopoverState &state, RunFlowStore &store, QObject *parent)
    : QObject(parent), m_state(state), m_store(store) {
    // Records cleared anywhere (a click elsewhere, Escape, a change of folder) cancel their request.
    connect(&m_state, &PopoverState::questionsChanged, this, [this](PopoverState::Questions changed) {
        if (changed & (Question::confirmation | Question::variables))
            settleSuppliedValues();
    });
}

QList<CommandItem> PopoverRunFlow::commandsToRun(const CommandItem &item, const QList<QUuid> &parentPath,
                                                 CommandRunKind kind) const {
    return CommandRuns::commandsOf(item, m_store.itemsAlong(parentPath), kind);
}

void PopoverRunFlow::requestRun(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind,
                                bool skipConfirmation) {
    // Matching command, folder and kind are not enough. Once awaitingRequest is down, a plain
    // request for the same run counts as a new one, and only the repeat after a confirmation still
    // owns the supplied values.
    const bool forSuppliedRequest =
        belongsToSupplied(item.id, parentPath, kind) && (m_supplied->awaitingRequest || skipConfirmation);
    if (!forSuppliedRequest)
        settleSuppliedValues();

    const QList<CommandItem> commands = commandsToRun(item, parentPath, kind);
    if (CommandRuns::needsConfirmation(item, commands) && !skipConfirmation) {
        m_state.ask(PendingConfirmRun{item.id, parentPath, kind}, Question::deletion | Question::chainChoice);
        // Lowered only once the question is recorded: a settle that found the flag down and no
        // record yet would drop the values. From here on, closing the question without confirming
        // counts as a cancel.
        if (forSuppliedRequest)
            m_supplied->awaitingRequest = false;
        return;
    }

    const QList<TemplateVariable> variables = ShellText::templateVariables(commands);
    if (!variables.isEmpty()) {
        // Seeded against the inputs as they were, then replacing them whole.
        const Values base = inputsFor(item.id, parentPath, kind);
        Values seeded;
        for (const TemplateVariable &variable : variables)
            seeded.insert(variable.name, seededValue(variable, base, m_store));
        // While a confirmation of the supplied request is still open, its record stays. The shared
        // inputs are overwritten below, but inputsFor puts the supplied values back when that
        // confirmation is accepted.
        if (forSuppliedRequest)
            m_supplied->awaitingRequest = false;
        else if (m_supplied && !confirmationPendingForSupplied())
            m_supplied.reset(); // the new inputs replace theirs whole and were seeded without them
        // Set before the ask, so whatever reacts to the prompt opening already finds a value for
        // each field.
        m_state.setVariableInputs(seeded);
        m_state.ask(PendingVariablePrompt{item.id, parentPath, kind, namesOf(variables)}, otherQuestions);
        return;
    }

    runTask(item, parentPath, kind, {});
}

void PopoverRunFlow::runTask(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind,
                             const Values &values) {
    if (belongsToSupplied(item.id, parentPath, kind))
        dropSuppliedValues();
    // The lambda holds copies of the item, path and values, so the caller may clear or change its
    // own before the run starts.
    QTimer::singleShot(
        0, this, [this, item, parentPath, kind, values] { m_store.run(kind, item, parentPath, values); });
}

void PopoverRunFlow::confirmPendingRun(const CommandItem &item, const PendingConfirmRun &pending) {
    // The request is made again, so values supplied for it must survive the confirmation going away.
    if (belongsToSupplied(pending.commandID, pending.parentPath, pending.kind))
        m_supplied->awaitingRequest = true;
    // The record ends here but `pending` is read again below, so the caller must pass a copy, not
    // a reference into the state.
    m_state.closeQuestion(Question::confirmation);
    // Skipping the confirmation keeps the same question from being asked again; a command with
    // template variables still gets its prompt next.
    requestRun(item, pending.parentPath, pending.kind, true);
}

// Supplied values need no step here: the close reports a change, and settleSuppliedValues then
// finds neither a record nor an awaited request and takes them out.
void PopoverRunFlow::cancelPendingRun() {
    m_state.closeQuestion(Question::confirmation);
}

// Looks the command up again by its path and falls back to the item passed in when the store no
// longer has it. `prompt` is read after its record is closed, so it must be a copy too.
void PopoverRunFlow::submitVariablePrompt(const CommandItem &item, const PendingVariablePrompt &prompt) {
    // The command may have been edited while the prompt was open: ask again rather than run with
    // placeholders that no field filled.
    const CommandItem current =
        m_store.item(prompt.parentPath + QList<QUuid>{prompt.commandID}).value_or(item);
    const QList<TemplateVariable> variables =
        ShellText::templateVariables(commandsToRun(current, prompt.parentPath, prompt.kind));
    const QStringList names = namesOf(variables);
    // The lists are compared in order. If the prompt asked for [host] and the command now needs
    // [host, port], host keeps its typed text and port gets its last value or default. If no
    // variable is left there is nothing to ask, and the run goes ahead.
    if (names != prompt.variables && !names.isEmpty()) {
        Values seeded;
        for (const TemplateVariable &variable : variables)
            seeded.insert(variable.name, seededValue(variable, m_state.variableInputs(), m_store));
        m_state.setVariableInputs(seeded);
        PendingVariablePrompt renewed = prompt;
        renewed.variables = names;
        m_state.ask(renewed, otherQuestions);
        return;
    }

    // Copied first, because the steps below empty the inputs it is read from.
    const Values values = m_state.variableInputs();
    m_supplied.reset();
    m_state.closeQuestion(Question::variables);
    m_state.setVariableInputs({});
    runTask(current, prompt.parentPath, prompt.kind, values);
}

void PopoverRunFlow::cancelVariablePrompt() {
    // Reset before the close, so the settle that follows has nothing to do and the inputs are
    // cleared whole, typed text included.
    m_supplied.reset();
    m_state.closeQuestion(Question::variables);
    m_state.setVariableInputs({});
}

void PopoverRunFlow::seedRequestValues(const QUuid &commandID, const QList<QUuid> &parentPath,
                                       CommandRunKind kind, const Values &values) {
    // The final true marks the request as still to be made, which keeps the values through any
    // question closed in between. A caller that asks for confirmation directly, without
    // requestRun, gets the flag lowered by settleSuppliedValues once the record exists.
    m_supplied = SuppliedValues{commandID, parentPath, kind, values, true};
    m_state.setVariableInputs(values);
}

void PopoverRunFlow::clearPendingRuns() {
    m_supplied.reset();
    // The set names what stays open, so this closes the confirmation and the variable prompt and
    // leaves a deletion or chain choice alone.
    m_state.closeQuestions(Question::deletion | Question::chainChoice);
    m_state.setVariableInputs({});
}

bool PopoverRunFlow::isShown(const QUuid &commandID, const QList<CommandItem> &visibleItems,
                             const QList<QUuid> &navigationPath, bool browsedFolderExists) {
    if (std::ranges::any_of(visibleItems, [&](const CommandItem &item) { return item.id == commandID; }))
        return true;
    // Only the innermost folder counts: with the path [A, B], a question about B is shown and one
    // about A is not. The flag rules out a path whose folder is gone.
    return browsedFolderExists && !navigationPath.isEmpty() && navigationPath.last() == commandID;
}

bool PopoverRunFlow::belongsToSupplied(const QUuid &commandID, const QList<QUuid> &parentPath,
                                       CommandRunKind kind) const {
    // The kind is part of the identity: running one command alone and running it as a chain are
    // two requests, and values supplied for one do not serve the other.
    return m_supplied && m_supplied->commandID == commandID && m_supplied->parentPath == parentPath &&
           m_supplied->kind == kind;
}

bool PopoverRunFlow::confirmationPendingForSupplied() const {
    return m_state.pendingConfirmRun() &&
           belongsToSupplied(m_state.pendingConfirmRun()->commandID, m_state.pendingConfirmRun()->parentPath,
                             m_state.pendingConfirmRun()->kind);
}

void PopoverRunFlow::settleSuppliedValues() {
    if (!m_supplied)
        return;
    const bool promptPending =
        m_state.pendingVariablePrompt() &&
        belongsToSupplied(m_state.pendingVariablePrompt()->commandID,
                          m_state.pendingVariablePrompt()->parentPath, m_state.pendingVariablePrompt()->kind);
    // A record now stands for the request, so the flag has done its work; when that record goes
    // without a follow-up, the next settle drops the values.
    if (confirmationPendingForSupplied() || promptPending) {
        m_supplied->awaitingRequest = false;
        return;
    }
    if (!m_supplied->awaitingRequest)
        dropSuppliedValues();
}

void PopoverRunFlow::dropSuppliedValues() {
    if (!m_supplied)
        return;
    Values inputs = m_state.variableInputs();
    for (auto it = m_supplied->values.cbegin(); it != m_supplied->values.cend(); ++it) {
        // Only inputs still equal to the supplied text are removed. With host supplied as "a", an
        // input "a" goes, while "b" typed over it stays.
        if (const auto found = inputs.constFind(it.key()); found != inputs.constEnd() && *found == it.value())
            inputs.remove(it.key());
    }
    m_supplied.reset();
    m_state.setVariableInputs(inputs);
}

PopoverRunFlow::Values PopoverRunFlow::inputsFor(const QUuid &commandID, const QList<QUuid> &parentPath,
                                                 CommandRunKind kind) const {
    if (!m_supplied)
        return m_state.variableInputs();
    Values inputs = m_state.variableInputs();
    const bool own = belongsToSupplied(commandID, parentPath, kind);
    for (auto it = m_supplied->values.cbegin(); it != m_supplied->values.cend(); ++it) {
        // For its own request the supplied values overwrite the inputs, since another command's
        // prompt may have replaced them meanwhile. For other requests they are stripped, but only
        // where unchanged; a missing key reads as empty text, and removing it does nothing.
        if (own)
            inputs.insert(it.key(), it.value());
        else if (inputs.value(it.key()) == it.value())
            inputs.remove(it.key());
    }
    return inputs;
}
