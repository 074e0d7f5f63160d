#pragma once

#include "core/model/CommandItem.h"
#include "core/model/ModelEnums.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class CommandStore;

// What the editor asks of its surroundings. An empty member takes the system's own (the terminal
// catalogue, the runner's permissions); the folder dialog and closing belong to the window, and without
// them choosing a folder answers nothing and closing does nothing.
struct CommandEditorServices {
    std::function<bool(TargetTerminal)> isInstalled;
    std::function<TargetTerminal()> preferredDefault;
    // Never prompts.
    std::function<bool()> isAccessibilityTrusted;
    // Asks the system for the permission (prompting) and opens its settings.
    std::function<void()> requestAccessibility;
    // Asks for one folder, starting in `startDirectory` when it is not empty; absent when cancelled.
    std::function<std::optional<QString>(const QString &startDirectory)> chooseFolder;
    // Hides the editor window; with `reopenPopover` the popover is shown again afterwards.
    std::function<void(bool reopenPopover)> closeWindow;
};

// The command editor without widgets: the form's own copy of every field, loaded from the store's editor
// session, every rule that shows, hides or words a part of the form, and saving. The window only draws it
// and forwards what the user does. Main thread only.
//
// The setters are the user's edits; loadState() is the only programmatic change, and it never runs a rule
// meant for the user (such as fitting the mode to a newly chosen terminal).
class CommandEditorModel : public QObject {
    Q_OBJECT

public:
    enum class Warning { none, terminalMissing, accessibility };

    // The twelve symbols the icon picker offers, in order.
    static const QStringList &iconChoices();

    // The store must outlive the model. The form holds the initial values until the first load.
    explicit CommandEditorModel(CommandStore &store, CommandEditorServices services = {},
                                QObject *parent = nullptr);

    CommandStore &store() const { return m_store; }
    void setServices(CommandEditorServices services);

    // Copies the store's editor session into the form. Runs by itself at every new session.
    void loadState();

    // --- The form ---
    const QString &name() const { return m_name; }
    const QString &command() const { return m_command; }
    const QString &workingDirectory() const { return m_workingDirectory; }
    TargetTerminal targetTerminal() const { return m_targetTerminal; }
    ExecutionMode executionMode() const { return m_executionMode; }
    bool keepCurrentDirectory() const { return m_keepCurrentDirectory; }
    bool requiresConfirmation() const { return m_requiresConfirmation; }
    const std::optional<QString> &selectedIconName() const { return m_selectedIconName; }
    const std::optional<CommandColorTag> &selectedColorTag() const { return m_selectedColorTag; }
    const QString &tmuxTarget() const { return m_tmuxTarget; }

    void setName(const QString &value);
    void setCommand(const QString &value);
    void setWorkingDirectory(const QString &value);
    // The user picked a terminal: the mode is fitted to what it supports.
    void terminalDidChange(TargetTerminal terminal);
    void setExecutionMode(ExecutionMode value);
    void setKeepCurrentDirectory(bool value);
    void setRequiresConfirmation(bool value);
    void setSelectedIconName(const std::optional<QString> &value);
    void setSelectedColorTag(const std::optional<CommandColorTag> &value);
    void setTmuxTarget(const QString &value);

    void clearDirectory();
    void chooseDirectory();
    void requestAccessibility();

    // --- What the form shows ---
    bool isEditingExisting() const;
    QString title() const;
    // "Sub-command of …" while the session's parent path finds an item.
    std::optional<QString> parentLabel() const;
    bool showsTmuxTarget() const;
    bool showsKeepDirectory() const;
    bool showsModePicker() const;
    bool showsClearDirectory() const;
    // Whether NUL characters were taken out of a text field (name, command, directory, tmux target) since
    // the form was loaded: a shell and the file system cannot take them, so the form drops them as they
    // arrive, from the keyboard, the clipboard or the stored command.
    bool removedNulCharacters() const { return m_removedNulCharacters; }
    // The "npm run dev" hint over an empty command.
    bool showsCommandPlaceholder() const;
    QList<ExecutionMode> offeredModes() const;
    QString modeLabel(ExecutionMode mode) const;
    QString directoryPlaceholder() const;
    QString helperText() const;
    Warning warning() const;
    QString warningText() const;
    QStringList variableNames() const;
    // The number of direct sub-commands of the edited command as the tree holds them now; absent while a
    // new command is edited.
    std::optional<QString> subcommandCountText() const;

    // --- Save, cancel, sub-commands, preview ---
    bool canSave() const;
    // A copy of `item` carrying the form's values; its id and sub-commands stay.
    CommandItem updatedItem(const CommandItem &item) const;
    // Stores the form and closes the window with the popover reopened; a new command whose parent is gone
    // or too deep is not stored and the window stays.
    void save();
    void cancel();
    // Stores the edited command and turns the form into a new child of it.
    void addSubcommand();
    // The shell line the stored command would run, built from the values save stores; "" for a blank
    // command.
    QString previewCommand() const;

Q_SIGNALS:
    // Anything the form shows may have changed: a field, the session, the tree, a setting.
    void changed();

private:
    // Whether save stores the keep-directory flag: only where its switch is shown and the stored mode is
    // the active window.
    bool storesKeepCurrentDirectory() const;
    // The form's values as save stores them, on a copy of `base`.
    CommandItem formItem(CommandItem base) const;
    std::optional<CommandItem> parentItem() const;
    // The edited command as the tree holds it now, else as the session took it.
    std::optional<CommandItem> currentEditedItem() const;
    QList<QUuid> editedItemPath() const;
    void storeEditedItem();
    template <typename T> void assign(T &field, const T &value);
    // `value` without NUL characters, noting when there were any.
    QString withoutNul(const QString &value);
    void assignText(QString &field, const QString &value);

    CommandStore &m_store;
    CommandEditorServices m_services;

    QString m_name;
    QString m_command;
    QString m_workingDirectory;
    TargetTerminal m_targetTerminal;
    ExecutionMode m_executionMode = ExecutionMode::newTab;
    bool m_keepCurrentDirectory = false;
    bool m_requiresConfirmation = false;
    std::optional<QString> m_selectedIconName;
    std::optional<CommandColorTag> m_selectedColorTag;
    QString m_tmuxTarget;
    bool m_removedNulCharacters = false;
};
