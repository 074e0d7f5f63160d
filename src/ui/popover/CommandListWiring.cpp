/*
 * Fills the list section's callbacks with lambdas that hand row events to the popover's controller
 * or to the builders of menus and panels. They capture the controller, and for the menu the
 * section too, by reference, so none may be called once what it refers to is gone.
 */
#include "ui/popover/CommandListWiring.h"

#include "ui/popover/PopoverController.h"
#include "ui/popover/list/CommandListSection.h"
#include "ui/popover/list/RowContextMenu.h"
#include "ui/popover/panels/InlinePanels.h"

namespace CommandListWiring {

void install(CommandListSection &section, PopoverController &controller) {
    section.setContextMenuHandler([&controller, &section](const CommandItem &item, const QPoint &at) {
        RowContextMenu::popUp(item, at, controller, &section);
    });
    section.setDropTargetHandler([&controller](const CommandItem &item, bool isTargeted) {
        controller.markDropTarget(item, isTargeted);
    });
    section.model().setDropHandler([&controller](const QStringList &texts, const CommandItem &onto) {
        return controller.dropOnto(texts, onto);
    });
    section.setPanelFactory([&controller](const CommandItem &item, InlinePanel kind, QWidget *parent) {
        return InlinePanels::make(controller, item, kind, parent);
    });
}

} // namespace CommandListWiring
