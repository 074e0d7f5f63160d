#pragma once

#include "app/PopoverKeyboardBridge.h"
#include "ui/popover/PopoverRunFlow.h"

#include <QObject>

#include <optional>

class PopoverKeyHandler;
class PopoverState;

// Keeps the popover's state in step with what happens around it: its opening, runs and searches handed
// over by links and intents, the search text, the folder shown and the variable prompt. Widget-free.
//
// Qt delivers a change inside the setter that made it, while its caller is still part-way through; every
// reaction here is written to be correct at that moment, and the intake of outside requests never runs
// inside itself. Main thread only.
class PopoverReactions : public QObject {
    Q_OBJECT

public:
    using ExternalRun = PopoverKeyboardBridge::ExternalRun;

    // Everything must outlive the reactions. Connects to the bridge, the state, the run flow and the store.
    PopoverReactions(PopoverState &state, PopoverRunFlow &runFlow, PopoverKeyHandler &keyHandler,
                     QObject *parent = nullptr);

    // The view came on screen: installs the key handler on the bridge, selects the first row if nothing is
    // selected, and takes any request handed over before.
    void handleAppear();
    // Takes a waiting search, then a waiting run, each once.
    void consumeExternalRequests();
    // Carries out a handed-over run whose folder is the one shown.
    void performExternalRun(const ExternalRun &run);
    // Moves the focus into the prompt's first field, or back to the search field when the prompt closed.
    void focusForVariablePrompt(const std::optional<PendingVariablePrompt> &prompt);

private:
    void popoverDidOpen();
    void searchTextChanged();
    void navigationPathChanged();
    void variablePromptChanged();
    void commandsChanged();

    PopoverState &m_state;
    PopoverRunFlow &m_runFlow;
    PopoverKeyHandler &m_keyHandler;
    bool m_consuming = false;
    // Whether the level shown had rows at the last change of the tree or of the folder.
    bool m_levelHadItems = false;
};
