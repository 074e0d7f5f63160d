#pragma once

#include "ui/popover/PopoverKeyHandler.h"
#include "ui/popover/PopoverReactions.h"
#include "ui/popover/PopoverRunFlow.h"
#include "ui/popover/PopoverState.h"
#include "ui/popover/RunFlowStore.h"

#include <QObject>

#include <memory>
#include <optional>

// Everything the popover knows and decides, without a widget: its state, the run flow, the key handler and
// the reactions that keep them in step. The popover's widgets draw it and forward input to it; tests drive
// it directly or through the keyboard bridge. Main thread only.
class PopoverController : public QObject {
    Q_OBJECT

public:
    // The environment's services must outlive the controller. Without a run target the runs go to the
    // environment's store.
    explicit PopoverController(const WindowEnvironment &environment,
                               std::unique_ptr<RunFlowStore> runTarget = nullptr,
                               const std::optional<PopoverPreviewState> &preview = std::nullopt,
                               QObject *parent = nullptr);
    ~PopoverController() override;

    PopoverState &state() { return m_state; }
    PopoverRunFlow &runFlow() { return m_runFlow; }
    PopoverKeyHandler &keyHandler() { return m_keyHandler; }
    PopoverReactions &reactions() { return m_reactions; }
    CommandStore &store() const { return m_state.store(); }

private:
    std::unique_ptr<RunFlowStore> m_runTarget;
    PopoverState m_state;
    PopoverRunFlow m_runFlow;
    PopoverKeyHandler m_keyHandler;
    PopoverReactions m_reactions;
};
