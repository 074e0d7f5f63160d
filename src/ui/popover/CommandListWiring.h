#pragma once

class CommandListSection;
class PopoverController;

// Connects the list region's seams to the rest of the popover: a row's context menu, its drop outline and
// drops, and the questions under rows.
namespace CommandListWiring {

// Both must outlive the section's rows.
void install(CommandListSection &section, PopoverController &controller);

} // namespace CommandListWiring
