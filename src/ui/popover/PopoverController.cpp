/*
 * Carries out what the bars, rows and panels ask for by passing it to the run flow, the store or
 * the window router. Runs go through the run flow, which sends them to the run target. Adding and
 * editing first open a session in the store and then show the editor window. Drops are judged by
 * the RowDrop rules, and only a decision to move changes the store.
 */
#include "ui/popover/PopoverController.h"

#include "app/WindowRouter.h"
#include "core/model/CommandRuns.h"
#include "core/store/CommandStore.h"
#include "ui/popover/CommandStoreRunTarget.h"
#include "ui/popover/list/RowDrop.h"

namespace {

// Makes sure there is a target: the constructor dereferences the result, so it must not be null. A
// target that was passed in is kept and owned as it is.
std::unique_ptr<RunFlowStore> orStoreTarget(std::unique_ptr<RunFlowStore> target, CommandStore &store) {
    if (target)
        return target;
    return std::make_unique<CommandStoreRunTarget>(store);
}

} // namespace

// The members are built in the order they are declared, and that order matters: the run flow
// refers to the target, and the reactions refer to both the run flow and the key handler. The key
// handler receives a controller that is still under construction, which works because its
// constructor only stores the reference.
PopoverController::PopoverController(PopoverState &state, std::unique_ptr<RunFlowStore> runTarget,
                                     QObject *parent)
    : QObject(parent), m_state(state), m_runTarget(orStoreTarget(std::move(runTarget), state.store())),
      m_runFlow(state, *m_runTarget), m_keyHandler(*this), m_reactions(state, m_runFlow, m_keyHandler) {}

PopoverController::~PopoverController() = default;

void PopoverController::goToTopLevel() {
    store().goToTopLevel();
}

// False when the store finds no item at the current path.
bool PopoverController::offersRunAll() const {
    const std::optional<CommandItem> folder = store().item(store().navigationPath());
    return folder && CommandRuns::offersRunAll(*folder);
}

void PopoverController::runAllOfBrowsedFolder() {
    const QList<QUuid> path = store().navigationPath();
    const std::optional<CommandItem> folder = store().item(path);
    if (!folder)
        return;
    // The run asks what it needs itself, in place of any run question still open.
    m_state.closeQuestions(PopoverState::Question::confirmation | PopoverState::Question::variables);
    // The folder is the last id of the path and its parents are the rest: browsing [A, B] runs B
    // with the parent path [A].
    m_runFlow.requestRun(*folder, path.first(path.size() - 1), CommandRunKind::all, false);
}

void PopoverController::requestRun(const CommandItem &item, const QList<QUuid> &parentPath,
                                   CommandRunKind kind) {
    m_runFlow.requestRun(item, parentPath, kind, false);
}

void PopoverController::confirmPendingRun(const CommandItem &item, const PendingConfirmRun &pending) {
    m_runFlow.confirmPendingRun(item, pending);
}

void PopoverController::cancelPendingRun() {
    m_runFlow.cancelPendingRun();
}

void PopoverController::submitVariablePrompt(const CommandItem &item, const PendingVariablePrompt &prompt) {
    m_runFlow.submitVariablePrompt(item, prompt);
}

void PopoverController::cancelVariablePrompt() {
    m_runFlow.cancelVariablePrompt();
}

void PopoverController::answerChainChoice(const CommandItem &item, CommandRunKind kind) {
    // Closed before the request, so the choice is gone by the time the run puts up a question of
    // its own.
    m_state.closeQuestion(PopoverState::Question::chainChoice);
    m_runFlow.requestRun(item, store().navigationPath(), kind, false);
}

void PopoverController::showEditor() {
    if (WindowRouter *router = m_state.environment().router)
        router->openWindow(QString::fromLatin1(WindowRouter::editorWindowID));
}

void PopoverController::editCommand(const CommandItem &item) {
    // The session comes first, because the editor window shows whatever session the store has.
    store().beginEditing(item, store().navigationPath());
    showEditor();
}

void PopoverController::addCommand(const QList<QUuid> &parentPath) {
    // A path that cannot take a command opens neither a session nor the window.
    if (!CommandStore::canAddCommand(parentPath))
        return;
    store().beginAddingCommand(parentPath);
    showEditor();
}

void PopoverController::addCommandHere() {
    addCommand(store().navigationPath());
}

void PopoverController::importProject() {
    if (WindowRouter *router = m_state.environment().router)
        router->importProjectFromFolder();
}

void PopoverController::loadExamples() {
    store().loadExamples();
}

void PopoverController::markDropTarget(const CommandItem &item, bool targeted) {
    m_state.setDropTargetCommandID(
        RowDrop::dropTargetAfter(targeted, item.id, m_state.dropTargetCommandID(), m_state.isSearchEmpty()));
}

bool PopoverController::dropOnto(const QStringList &texts, const CommandItem &item) {
    const RowDrop::Decision decision = RowDrop::decide(texts, item.id, m_state.isSearchEmpty());
    // Clears the outline only if it is on this row; a mark that has already moved to another row
    // stays.
    if (m_state.dropTargetCommandID() == item.id)
        m_state.setDropTargetCommandID(std::nullopt);
    switch (decision.kind) {
    case RowDrop::Decision::Kind::refuse:
        return false;
    case RowDrop::Decision::Kind::acceptUnchanged:
        // The drop counts as taken although nothing moves, which keeps it apart from a refused
        // one.
        return true;
    case RowDrop::Decision::Kind::move:
        // The move happens within the browsed folder: the dragged row and the target are both
        // looked up under the current path.
        store().moveCommand(decision.dragged, item.id, store().navigationPath());
        return true;
    }
    return false;
}
