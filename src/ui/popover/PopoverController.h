#pragma once

#include "ui/popover/PopoverKeyHandler.h"
#include "ui/popover/PopoverReactions.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/PopoverState.h"
#include "ui/popover/RunFlowStore.h"

#include <QObject>

#include <memory>

// What the popover decides besides its state: the run flow, the key handler and the reactions that keep
// the state in step, all without a widget. It lives as a child of the state it works on, so every section of
// the popover finds it from the state alone. Main thread only.
class PopoverController : public QObject {
    Q_OBJECT

public:
    // Made as a child of `state`; runs go to `runTarget`, or to the state's store without one.
    explicit PopoverController(PopoverState &state, std::unique_ptr<RunFlowStore> runTarget = nullptr);
    ~PopoverController() override;

    // The controller of `state`, made on first use.
    static PopoverController &of(PopoverState &state);

    PopoverState &state() const { return m_state; }
    PopoverRunFlow &runFlow() { return m_runFlow; }
    PopoverKeyHandler &keyHandler() { return m_keyHandler; }
    PopoverReactions &reactions() { return m_reactions; }
    CommandStore &store() const { return m_state.store(); }

private:
    PopoverState &m_state;
    std::unique_ptr<RunFlowStore> m_runTarget;
    PopoverRunFlow m_runFlow;
    PopoverKeyHandler m_keyHandler;
    PopoverReactions m_reactions;
};
