#pragma once

#include "ui/popover/PopoverKeyHandler.h"
#include "ui/popover/PopoverReactions.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/RunFlowStore.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/PopoverState.h"

#include <QObject>
#include <QStringList>

#include <memory>

// What the popover decides besides its state: the run flow, the key handler, the reactions that keep the
// state in step, and the operations its bars, rows and panels call in one line each, all without a widget.
// Every section of the popover is handed it; the list and the panels, which lie below it, see only the
// operations they need. Main thread only.
class PopoverController : public QObject, public PopoverOperations {
    Q_OBJECT

public:
    // The state must outlive the controller; runs go to `runTarget`, or to the state's store without one.
    explicit PopoverController(PopoverState &state, std::unique_ptr<RunFlowStore> runTarget = nullptr,
                               QObject *parent = nullptr);
    ~PopoverController() override;

    PopoverState &state() const override { return m_state; }
    PopoverRunFlow &runFlow() { return m_runFlow; }
    PopoverKeyHandler &keyHandler() { return m_keyHandler; }
    PopoverReactions &reactions() { return m_reactions; }

    // Leaves every folder for the top level, as the trail's root crumb does.
    void goToTopLevel();
    // The browsed folder offers Run All as a row's menu does for its command.
    bool offersRunAll() const;
    // Runs every sub-command of the browsed folder; the delete and chain questions close first.
    void runAllOfBrowsedFolder();
    void requestRun(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind) override;
    void confirmPendingRun(const CommandItem &item, const PendingConfirmRun &pending) override;
    void cancelPendingRun() override;
    void submitVariablePrompt(const CommandItem &item, const PendingVariablePrompt &prompt) override;
    void cancelVariablePrompt() override;
    void answerChainChoice(const CommandItem &item, CommandRunKind kind) override;
    void editCommand(const CommandItem &item) override;
    void addCommand(const QList<QUuid> &parentPath) override;
    void addCommandHere() override;
    void importProject() override;
    void loadExamples() override;
    // A drag carrying text entered (true) or left (false) the row of `item`: the row shows the drop outline
    // while it could take the drop.
    void markDropTarget(const CommandItem &item, bool targeted);
    // A drop of `texts` onto the row of `item`, which takes the dragged row's place: true when it is taken.
    // The outline goes either way.
    bool dropOnto(const QStringList &texts, const CommandItem &item);

private:
    // Shows the editor window on the store's editing session.
    void showEditor();

    PopoverState &m_state;
    std::unique_ptr<RunFlowStore> m_runTarget;
    PopoverRunFlow m_runFlow;
    PopoverKeyHandler m_keyHandler;
    PopoverReactions m_reactions;
};
