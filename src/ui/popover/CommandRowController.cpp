/*
 * Works out what a command row displays from the command, the popover's state and the store, and
 * turns the row's input into changes to those two. It keeps no state of its own, so an answer is
 * as fresh as the moment it is asked for. Hover moves the selection, a click either opens the
 * single-or-chain question or asks the run flow for a run, and the questions under rows are opened
 * and closed by setting pending values in the state.
 */
#include "ui/popover/CommandRowController.h"

#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "core/runner/ShellText.h"
#include "core/store/CommandStore.h"
#include "ui/common/PathText.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverListMetrics.h"
#include "ui/popover/PopoverState.h"

#include <QKeySequence>

CommandRowController::CommandRowController(PopoverController &popover)
    : m_popover(popover), m_state(popover.state()) {}

CommandStore &CommandRowController::store() const {
    return m_state.store();
}

const QList<QUuid> &CommandRowController::parentPath() const {
    return store().navigationPath();
}

QString CommandRowController::defaultSymbol(TargetTerminal terminal) {
    switch (terminal) {
    case TargetTerminal::terminalApp:
        return QStringLiteral("terminal");
    case TargetTerminal::iTerm2:
        return QStringLiteral("apple.terminal");
    case TargetTerminal::ghostty:
        return QStringLiteral("flame");
    case TargetTerminal::kitty:
        return QStringLiteral("cat");
    case TargetTerminal::wezterm:
        return QStringLiteral("rectangle.split.3x1");
    case TargetTerminal::tmux:
        return QStringLiteral("rectangle.split.2x2");
    case TargetTerminal::background:
        return QStringLiteral("bolt.fill");
    }
    // Reached only when no case matched; without a default label the compiler can still warn about
    // an enumerator left out above.
    return QStringLiteral("terminal");
}

QString CommandRowController::modeSymbol(ExecutionMode mode) {
    switch (mode) {
    case ExecutionMode::newTab:
        return QStringLiteral("plus.rectangle.on.rectangle");
    case ExecutionMode::newWindow:
        return QStringLiteral("macwindow.badge.plus");
    case ExecutionMode::activeWindow:
        return QStringLiteral("macwindow");
    }
    return QStringLiteral("macwindow");
}

// Counts up from the key 1, so index 0 gives 1 and index 8 gives 9. Larger indices would run into
// the key codes after the digits, which is why badges() checks keycapRowLimit first. On macOS Qt
// maps ControlModifier to the Command key, and the native text shows that.
QString CommandRowController::keycapText(qsizetype index) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + int(index))))
        .toString(QKeySequence::NativeText);
}

QString CommandRowController::statusSymbol(const CommandItem &item) {
    return item.iconName.value_or(defaultSymbol(item.targetTerminal));
}

// Swaps each line break for one space, so a command of two lines, "cd a" and "ls", reads "cd a
// ls". Only the displayed copy changes.
QString CommandRowController::commandLine(const CommandItem &item) {
    QString line = item.command;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

CommandRowController::Flags CommandRowController::flags(const CommandItem &item) const {
    Flags flags;
    flags.hovered = m_state.hoveredCommandID() == item.id;
    // A row can be selected without being under the pointer, so either one highlights it.
    flags.highlighted = flags.hovered || m_state.selectedCommandID() == item.id;
    flags.dropTarget = m_state.dropTargetCommandID() == item.id;
    flags.running = store().runningCommandID() == item.id;
    flags.succeeded = store().lastRunSucceededID() == item.id;
    return flags;
}

CommandRowController::Badges CommandRowController::badges(const CommandItem &item, qsizetype index) const {
    Badges badges;
    badges.confirmation = item.requiresConfirmation;
    if (const qsizetype count = ShellText::templateVariableNames(item.command).size(); count > 0)
        badges.variableCount = count;
    if (!item.subcommands.isEmpty())
        badges.subcommandCount = item.subcommands.size();
    badges.terminalName = displayName(item.targetTerminal);
    // A background run opens no tab or window, so its mode badge stays absent. For the others the
    // stored mode is normalized for the terminal first, and the symbol and help text both come
    // from that result.
    if (item.targetTerminal != TargetTerminal::background) {
        const ExecutionMode mode = normalizedExecutionMode(item.targetTerminal, item.executionMode);
        badges.modeSymbol = modeSymbol(mode);
        badges.modeHelp = displayName(mode);
    }
    // Index 8 still gets a shortcut and index 9 does not; a negative index gets none either.
    if (index >= 0 && index < keycapRowLimit)
        badges.keycap = keycapText(index);
    return badges;
}

CommandRowController::Buttons CommandRowController::buttons(const CommandItem &item) const {
    Buttons buttons;
    buttons.browse = !item.subcommands.isEmpty();
    // Moving a row among search hits would move it among rows the user cannot see.
    if (m_state.isSearchEmpty()) {
        buttons.moveUp = store().canMoveUp(item.id, parentPath());
        buttons.moveDown = store().canMoveDown(item.id, parentPath());
    }
    return buttons;
}

// The first match wins: the command's own directory, then the active window's current one if the
// command keeps it, then one inherited from the folders along the path, and last the store's
// setting for an empty directory.
QString CommandRowController::directoryLine(const CommandItem &item) const {
    if (const std::optional<QString> own = item.trimmedWorkingDirectory())
        return abbreviatedPath(*own);
    if (item.executionMode == ExecutionMode::activeWindow && item.keepCurrentDirectory)
        return L10n::string(QStringLiteral("popover.directory.current"));
    if (const std::optional<QString> inherited = store().inheritedWorkingDirectory(parentPath()))
        return abbreviatedPath(*inherited);
    return store().emptyDirectoryBehavior() == EmptyDirectoryBehavior::root ? QStringLiteral("/")
                                                                            : QStringLiteral("~");
}

void CommandRowController::rowHovered(const CommandItem &item, bool isHovering, qsizetype visibleCount) {
    if (!isHovering) {
        // Cleared only while it still names this row: if the next row's enter arrives before this
        // row's leave, the newer hover must survive.
        if (m_state.hoveredCommandID() == item.id)
            m_state.setHoveredCommandID(std::nullopt);
        return;
    }
    m_state.setHoveredCommandID(item.id);
    if (m_state.selectedCommandID() == item.id)
        return;
    // Set before the selection, so that whatever reacts to the selection change finds the flag
    // already up to date.
    m_state.setSelectionChangedByHover(visibleCount > PopoverListMetrics::plainListLimit);
    m_state.setSelectedCommandID(item.id);
}

void CommandRowController::pointerOver(const std::optional<QUuid> &id) {
    m_state.setHoveredCommandID(id);
}

// Selects the row and drops the other pending questions before it acts, so that an older delete,
// confirm or variable question does not stay open beside the new one.
void CommandRowController::rowTapped(const CommandItem &item) {
    m_state.setSelectedCommandID(item.id);
    m_state.setPendingDeleteID(std::nullopt);
    m_state.setPendingConfirmRun(std::nullopt);
    m_state.setPendingVariablePrompt(std::nullopt);
    if (store().enteredViaBrowse() && !parentPath().isEmpty()) {
        // A second click on the same row closes its question, and a click on another row moves the
        // question there. Nothing runs until the question is answered.
        m_state.setPendingChainChoiceID(m_state.pendingChainChoiceID() == item.id ? std::nullopt
                                                                                  : std::optional(item.id));
        return;
    }
    m_popover.runFlow().requestRun(item, parentPath(), CommandRunKind::single, false);
}

void CommandRowController::browse(const CommandItem &item) {
    store().enter(item.id, true);
}

void CommandRowController::moveUp(const CommandItem &item) {
    store().moveCommandUp(item.id, parentPath());
}

void CommandRowController::moveDown(const CommandItem &item) {
    store().moveCommandDown(item.id, parentPath());
}

void CommandRowController::edit(const CommandItem &item) {
    // The store is given the command and its folder path before the editor is shown.
    store().beginEditing(item, parentPath());
    m_popover.showEditor();
}

void CommandRowController::toggleDeletion(const CommandItem &item) {
    m_state.setPendingChainChoiceID(std::nullopt);
    m_state.setPendingConfirmRun(std::nullopt);
    m_state.setPendingVariablePrompt(std::nullopt);
    // Asking again for the same row withdraws the question; asking for another row moves it there.
    m_state.setPendingDeleteID(m_state.pendingDeleteID() == item.id ? std::nullopt : std::optional(item.id));
}
