#pragma once

#include "ui/editor/CommandEditorModel.h"

#include <QWidget>

class CommandStore;
class EditorAppearanceRow;
class EditorButtonBar;
class EditorCommandGroup;
class EditorDirectoryGroup;
class EditorHeader;
class EditorPreviewBlock;
class EditorSubcommandRow;
class EditorTerminalModeRow;
class EditorTextFieldGroup;
class EditorWarningRow;
class LocalizationManager;
class QCheckBox;
class QLabel;

// The content of the "editor" window: draws the editor model and forwards what the user does. Return saves
// from anywhere but the command field, Ctrl+Return from there too, and Escape cancels unless a list, menu or
// dialog of the application is open (the key is then theirs). The form reloads from
// the store's editor session each time the window is shown and at every new session.
class CommandEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 492;
    static constexpr int height = 660;

    // The store and the localization manager (which may be null) must outlive the view. Services left
    // empty get the system's own; a folder dialog is supplied when none is given.
    CommandEditorView(CommandStore &store, LocalizationManager *localization, CommandEditorServices services,
                      QWidget *parent = nullptr);

    CommandEditorModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm(QWidget *form);
    void setTabOrder();
    void refresh();

    CommandEditorModel m_model;
    EditorHeader *m_header = nullptr;
    EditorTextFieldGroup *m_name = nullptr;
    EditorCommandGroup *m_command = nullptr;
    EditorDirectoryGroup *m_directory = nullptr;
    EditorTerminalModeRow *m_terminalMode = nullptr;
    EditorTextFieldGroup *m_tmuxTarget = nullptr;
    QCheckBox *m_keepDirectory = nullptr;
    EditorWarningRow *m_warning = nullptr;
    QLabel *m_helper = nullptr;
    EditorAppearanceRow *m_appearance = nullptr;
    QCheckBox *m_confirmation = nullptr;
    EditorSubcommandRow *m_subcommands = nullptr;
    EditorPreviewBlock *m_preview = nullptr;
    EditorButtonBar *m_buttons = nullptr;
};
