#include "ui/popover/PopoverController.h"

#include "core/store/CommandStore.h"

namespace {

std::unique_ptr<RunFlowStore> orStoreTarget(std::unique_ptr<RunFlowStore> target, CommandStore &store) {
    if (target)
        return target;
    return std::make_unique<CommandStoreRunTarget>(store);
}

} // namespace

PopoverController::PopoverController(const WindowEnvironment &environment,
                                     std::unique_ptr<RunFlowStore> runTarget,
                                     const std::optional<PopoverPreviewState> &preview, QObject *parent)
    : QObject(parent), m_runTarget(orStoreTarget(std::move(runTarget), *environment.store)),
      m_state(environment, preview), m_runFlow(m_state, *m_runTarget), m_keyHandler(m_state, m_runFlow),
      m_reactions(m_state, m_runFlow, m_keyHandler) {}

PopoverController::~PopoverController() = default;
