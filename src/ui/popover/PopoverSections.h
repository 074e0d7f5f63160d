#pragma once

#include <QWidget>

#include <functional>

class PopoverController;

// The pieces the popover's composition places but does not build itself. Each makes one long-lived widget
// that follows the state and the store on its own; the composition shows, hides and sizes it, and pushes a
// new scale, language or palette to it when it is an AppearanceFollower.
struct PopoverSectionFactories {
    using Factory = std::function<QWidget *(PopoverController &popover, QWidget *parent)>;

    Factory header;
    Factory breadcrumbBar;
    Factory searchBar;
    // The list of the visible rows, or the empty and no-hits faces. With visible rows the composition gives
    // it exactly the list height; otherwise it takes its own height.
    Factory commandList;
    Factory footer;
    // The questions about the browsed folder itself, shown in the folder panel under the breadcrumbs.
    Factory folderConfirmation;
    Factory folderVariablePrompt;

    // The sections the application uses.
    static PopoverSectionFactories standard();
};
