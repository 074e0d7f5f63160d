/*
 * Works out what a row shows from a command, its position and the current popover state and store,
 * as plain values without widgets. Nothing is cached, so a row has to ask again after a change.
 * RowAccessories compares the badges and buttons it gets with the last ones to skip needless
 * layout.
 */
#include "ui/popover/list/RowContent.h"

#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "core/runner/ShellText.h"
#include "core/store/CommandStore.h"
#include "ui/common/PathText.h"
#include "ui/popover/state/PopoverState.h"

#include <QKeySequence>

RowContent::RowContent(const PopoverState &state) : m_state(state) {}

CommandStore &RowContent::store() const {
    return m_state.store();
}

const QList<QUuid> &RowContent::parentPath() const {
    return store().navigationPath();
}

QString RowContent::defaultSymbol(TargetTerminal terminal) {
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
    // Every case above returns; this covers a value outside the enumeration.
    return QStringLiteral("terminal");
}

QString RowContent::modeSymbol(ExecutionMode mode) {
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

// Qt's digit keys follow each other, so index 0 gives Key_1 and index 8 gives Key_9. A larger
// index leaves the digits, so the caller checks the range first, as badges does. On macOS Qt's
// ControlModifier stands for the Command key.
QString RowContent::keycapText(qsizetype index) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + int(index))))
        .toString(QKeySequence::NativeText);
}

// The command's own icon wins as soon as it is set, even to an empty name; otherwise the terminal
// decides.
QString RowContent::statusSymbol(const CommandItem &item) {
    return item.iconName.value_or(defaultSymbol(item.targetTerminal));
}

// Each line break becomes one space, so cd src and make on two lines read as cd src make.
QString RowContent::commandLine(const CommandItem &item) {
    QString line = item.command;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

RowContent::Flags RowContent::flags(const CommandItem &item) const {
    Flags flags;
    flags.hovered = m_state.hoveredCommandID() == item.id;
    // Two rows can be highlighted at once, when the pointer rests on one and another is selected.
    flags.highlighted = flags.hovered || m_state.selectedCommandID() == item.id;
    flags.dropTarget = m_state.dropTargetCommandID() == item.id;
    flags.running = store().runningCommandID() == item.id;
    flags.succeeded = store().lastRunSucceededID() == item.id;
    return flags;
}

RowContent::Badges RowContent::badges(const CommandItem &item, qsizetype index) const {
    Badges badges;
    badges.confirmation = item.requiresConfirmation;
    // A count of zero leaves the value unset, which hides the badge instead of showing {0}.
    if (const qsizetype count = ShellText::templateVariableNames(item.command).size(); count > 0)
        badges.variableCount = count;
    if (!item.subcommands.isEmpty())
        badges.subcommandCount = item.subcommands.size();
    badges.terminalName = displayName(item.targetTerminal);
    // A background command gets neither mode symbol nor help text. For the others the mode is
    // normalised for the terminal first, so the badge shows that result and not the raw setting.
    if (item.targetTerminal != TargetTerminal::background) {
        const ExecutionMode mode = normalizedExecutionMode(item.targetTerminal, item.executionMode);
        badges.modeSymbol = modeSymbol(mode);
        badges.modeHelp = displayName(mode);
    }
    // Positions count from 0. A row not yet given a position holds -1 and gets no keycap, like the
    // rows from keycapRowLimit on.
    if (index >= 0 && index < keycapRowLimit)
        badges.keycap = keycapText(index);
    return badges;
}

RowContent::Buttons RowContent::buttons(const CommandItem &item) const {
    Buttons buttons;
    buttons.browse = !item.subcommands.isEmpty();
    // Moving a row among search hits would move it among rows the user cannot see.
    if (m_state.isSearchEmpty()) {
        buttons.moveUp = store().canMoveUp(item.id, parentPath());
        buttons.moveDown = store().canMoveDown(item.id, parentPath());
    }
    return buttons;
}

// The directory is resolved from the command, the one inherited on the current level and the
// store's setting for an empty directory. The source then decides the wording: the current session
// is named by a text, own and inherited paths are abbreviated, and a path from the setting is
// returned as it is.
QString RowContent::directoryLine(const CommandItem &item) const {
    const ShellText::RunDirectory directory = ShellText::runDirectory(
        item, store().inheritedWorkingDirectory(parentPath()), store().emptyDirectoryBehavior());
    switch (directory.source) {
    case ShellText::RunDirectory::Source::currentSession:
        return L10n::string(QStringLiteral("popover.directory.current"));
    case ShellText::RunDirectory::Source::own:
    case ShellText::RunDirectory::Source::inherited:
        return abbreviatedPath(directory.path);
    case ShellText::RunDirectory::Source::emptyDirectoryBehavior:
        break;
    }
    return directory.path;
}
