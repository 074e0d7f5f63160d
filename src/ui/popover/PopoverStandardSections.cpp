// The sections the application's popover is made of.
#include "core/store/CommandStore.h"
#include "ui/popover/BreadcrumbBar.h"
#include "ui/popover/CommandListWiring.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverFooterBar.h"
#include "ui/popover/PopoverHeaderBar.h"
#include "ui/popover/PopoverSections.h"
#include "ui/popover/SearchBar.h"
#include "ui/popover/list/CommandListSection.h"
#include "ui/popover/panels/InlinePanels.h"
#include "ui/popover/panels/VariablePromptPanel.h"

namespace {

// Gives a plain bar the signature a Factory expects. Bar must be constructible from the controller
// and a parent, and its parent owns it.
template <typename Bar> QWidget *bar(PopoverController &popover, QWidget *parent) {
    return new Bar(popover, parent);
}

QWidget *makeBreadcrumbBar(PopoverController &popover, QWidget *parent) {
    auto *trail = new BreadcrumbBar(popover, parent);
    // The trail is also the context object, so these connections end with it. The lambdas hold the
    // controller by reference, so it must outlive the widget.
    QObject::connect(trail, &BreadcrumbBar::backChosen, trail, [&popover] { popover.store().goBack(); });
    QObject::connect(trail, &BreadcrumbBar::rootChosen, trail, [&popover] { popover.goToTopLevel(); });
    QObject::connect(trail, &BreadcrumbBar::crumbChosen, trail,
                     [&popover](qsizetype depth) { popover.store().navigateToBreadcrumb(depth); });
    QObject::connect(trail, &BreadcrumbBar::runAllChosen, trail,
                     [&popover] { popover.runAllOfBrowsedFolder(); });
    return trail;
}

QWidget *makeCommandList(PopoverController &popover, QWidget *parent) {
    auto *section = new CommandListSection(popover, parent);
    CommandListWiring::install(*section, popover);
    return section;
}

// The browsed folder's own question, asked by the trail's run-all button.
QWidget *makeFolderConfirmation(PopoverController &popover, QWidget *parent) {
    const PopoverState &state = popover.state();
    const std::optional<CommandItem> folder = state.store().item(state.store().navigationPath());
    // With no folder or no record the caller still gets an empty widget, never null. The record is
    // not matched against the folder here; PopoverState::folderPanel is what tells whether the
    // question belongs to it.
    if (!folder || !state.pendingConfirmRun())
        return new QWidget(parent);
    return InlinePanels::confirmRunContent(popover, *folder, *state.pendingConfirmRun(), parent);
}

QWidget *makeFolderVariablePrompt(PopoverController &popover, QWidget *parent) {
    const PopoverState &state = popover.state();
    const std::optional<CommandItem> folder = state.store().item(state.store().navigationPath());
    // The same fallback as for the confirmation. The panel is built from the prompt as it stands
    // at this call, so a prompt renewed with other variables needs a new panel.
    if (!folder || !state.pendingVariablePrompt())
        return new QWidget(parent);
    return new VariablePromptPanel(popover, *folder, *state.pendingVariablePrompt(), parent);
}

} // namespace

PopoverSectionFactories PopoverSectionFactories::standard() {
    // Each member needs its line here: calling an empty std::function throws, so a factory added
    // to the struct and forgotten here would fail only when the popover is composed.
    PopoverSectionFactories factories;
    factories.header = &bar<PopoverHeaderBar>;
    factories.breadcrumbBar = &makeBreadcrumbBar;
    factories.searchBar = &bar<SearchBar>;
    factories.commandList = &makeCommandList;
    factories.footer = &bar<PopoverFooterBar>;
    factories.folderConfirmation = &makeFolderConfirmation;
    factories.folderVariablePrompt = &makeFolderVariablePrompt;
    return factories;
}
