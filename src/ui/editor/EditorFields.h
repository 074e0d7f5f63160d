#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>

class CommandEditorModel;
class FlowLayout;
class QPushButton;
class HoverButton;

// The text fields of the editor, one group each: a label tied to its field. Each forwards only the user's
// own edits to the model (textEdited, not textChanged), so a refresh never counts as one.

// A label over a one-line field: the name and the tmux target.
class EditorTextFieldGroup : public QWidget {
    Q_OBJECT

public:
    struct Spec {
        const char *objectName;
        const char *labelKey;
        const char *placeholderKey;
        bool monospaced = false;
        std::function<QString(const CommandEditorModel &)> value;
        std::function<void(CommandEditorModel &, const QString &)> edit;
    };

    EditorTextFieldGroup(CommandEditorModel &model, Spec spec, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QLineEdit *field() const { return m_field; }

private:
    Spec m_spec;
    QLabel *m_label;
    QLineEdit *m_field;
};

// The multi-line command field: Return starts a new line, Tab moves on, and "npm run dev" shows while it
// is empty.
class CommandTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CommandTextEdit(QWidget *parent = nullptr);
};

// The command field with the variables it uses, or the hint how to write one.
class EditorCommandGroup : public QWidget {
    Q_OBJECT

public:
    explicit EditorCommandGroup(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    CommandTextEdit *editor() const { return m_editor; }

private:
    void showVariables(const QStringList &names);

    QLabel *m_label;
    CommandTextEdit *m_editor;
    QLabel *m_hint;
    QWidget *m_detectedRow;
    FlowLayout *m_chipLayout;
    QLabel *m_detected;
    QLabel *m_escapeHint;
    QStringList m_shownNames;
};

// The working directory: its field, the clear button while it holds text, and the folder dialog.
class EditorDirectoryGroup : public QWidget {
    Q_OBJECT

public:
    explicit EditorDirectoryGroup(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QLineEdit *field() const { return m_field; }
    HoverButton *clearButton() const { return m_clear; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    QLabel *m_label;
    QLineEdit *m_field;
    HoverButton *m_clear;
    QPushButton *m_choose;
};

// Puts `text` into a field only when it differs, so that the cursor and the undo history of the user's
// typing stay where they are.
void setFieldText(QLineEdit *field, const QString &text);
