#include "ui/editor/CommandEditorModel.h"

#include "core/model/TerminalCatalogue.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"

bool CommandEditorModel::canSave() const {
    return !m_name.trimmed().isEmpty() && !m_command.trimmed().isEmpty();
}

bool CommandEditorModel::storesKeepCurrentDirectory() const {
    // Stored only where the switch is shown: a hidden flag, on a background command for one, would make
    // every run ignore the directory without the user being able to see why.
    return m_keepCurrentDirectory && showsKeepDirectory() &&
           normalizedExecutionMode(m_targetTerminal, m_executionMode) == ExecutionMode::activeWindow;
}

CommandItem CommandEditorModel::formItem(CommandItem base) const {
    base.name = m_name.trimmed();
    base.command = m_command.trimmed();
    // The folder the run will use: kept as typed where it exists so, blank around it trimmed otherwise.
    base.workingDirectory = TerminalRunner::effectiveDirectory(m_workingDirectory);
    base.targetTerminal = m_targetTerminal;
    base.executionMode = normalizedExecutionMode(m_targetTerminal, m_executionMode);
    base.keepCurrentDirectory = storesKeepCurrentDirectory();
    base.requiresConfirmation = m_requiresConfirmation;
    base.iconName = m_selectedIconName;
    base.colorTag = m_selectedColorTag;
    const QString target = m_tmuxTarget.trimmed();
    base.tmuxTarget = m_targetTerminal == TargetTerminal::tmux && !target.isEmpty()
                          ? std::optional<QString>(target)
                          : std::nullopt;
    return base;
}

CommandItem CommandEditorModel::updatedItem(const CommandItem &item) const {
    return formItem(item);
}

QList<QUuid> CommandEditorModel::editedItemPath() const {
    const std::optional<CommandItem> &editing = m_store.editingCommand();
    if (!editing)
        return {};
    return m_store.editingParentPath() + QList<QUuid>{editing->id};
}

std::optional<CommandItem> CommandEditorModel::currentEditedItem() const {
    const std::optional<CommandItem> &editing = m_store.editingCommand();
    if (!editing)
        return std::nullopt;
    // The popover may delete or reorder children while the editor is open; the tree has the truth.
    if (std::optional<CommandItem> current = m_store.item(editedItemPath()))
        return current;
    return editing;
}

void CommandEditorModel::storeEditedItem() {
    const std::optional<CommandItem> edited = currentEditedItem();
    if (edited)
        m_store.updateCommand(updatedItem(*edited), m_store.editingParentPath());
}

void CommandEditorModel::save() {
    if (!canSave())
        return;
    if (isEditingExisting()) {
        // A command deleted meanwhile is not brought back: the replacement finds nothing to replace.
        storeEditedItem();
        m_services.closeWindow(true);
        return;
    }
    const QList<QUuid> parentPath = m_store.editingParentPath();
    CommandItem created;
    created.id = QUuid::createUuid();
    created = formItem(created);
    created.subcommands.clear();
    if (!CommandStore::canAddCommand(parentPath) || !m_store.addCommand(created, parentPath))
        return;
    m_services.closeWindow(true);
}

void CommandEditorModel::cancel() {
    m_services.closeWindow(false);
}

void CommandEditorModel::addSubcommand() {
    if (!isEditingExisting() || !canSave())
        return;
    const QList<QUuid> childPath = editedItemPath();
    if (!CommandStore::canAddCommand(childPath))
        return;
    storeEditedItem();
    m_store.beginAddingCommand(childPath);
}

QString CommandEditorModel::previewCommand() const {
    // What save would store, so that the preview is exactly what will run.
    CommandItem preview = formItem(CommandItem());
    preview.requiresConfirmation = false;
    preview.iconName.reset();
    preview.colorTag.reset();
    preview.tmuxTarget.reset();
    return TerminalRunner::shellCommandLine(preview,
                                            m_store.inheritedWorkingDirectory(m_store.editingParentPath()),
                                            m_store.emptyDirectoryBehavior(), {});
}
