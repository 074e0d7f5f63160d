#include "ui/popover/PopoverController.h"

#include "core/store/CommandStore.h"

namespace {

std::unique_ptr<RunFlowStore> orStoreTarget(std::unique_ptr<RunFlowStore> target, CommandStore &store) {
    if (target)
        return target;
    return std::make_unique<CommandStoreRunTarget>(store);
}

} // namespace

PopoverController::PopoverController(PopoverState &state, std::unique_ptr<RunFlowStore> runTarget,
                                     QObject *parent)
    : QObject(parent), m_state(state), m_runTarget(orStoreTarget(std::move(runTarget), state.store())),
      m_runFlow(state, *m_runTarget), m_keyHandler(state, m_runFlow),
      m_reactions(state, m_runFlow, m_keyHandler) {}

PopoverController::~PopoverController() = default;
