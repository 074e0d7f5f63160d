#pragma once

#include <QLabel>
#include <QWidget>

class CommandEditorModel;
class HoverButton;
class QPushButton;
class SymbolView;
class WrappedText;

// The small pieces of the editor that only show the model and forward one action each. Every piece is
// refreshed from the model as a whole; texts are looked up anew at each refresh, so a change of language
// shows at once.

// The title and, under a parent, "Sub-command of …".
class EditorHeader : public QWidget {
    Q_OBJECT

public:
    explicit EditorHeader(QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);

private:
    QLabel *m_title;
    QWidget *m_parentRow;
    SymbolView *m_parentIcon;
    WrappedText *m_parentLabel;
};

// The missing-terminal warning, or the Accessibility warning with its button.
class EditorWarningRow : public QWidget {
    Q_OBJECT

public:
    explicit EditorWarningRow(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QPushButton *accessibilityButton() const { return m_button; }

private:
    SymbolView *m_icon;
    QLabel *m_text;
    QPushButton *m_button;
};

// The number of sub-commands of the edited command and the button that adds one.
class EditorSubcommandRow : public QWidget {
    Q_OBJECT

public:
    explicit EditorSubcommandRow(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QPushButton *addButton() const { return m_add; }

private:
    SymbolView *m_icon;
    QLabel *m_count;
    QPushButton *m_add;
};

// The shell line the command would run.
class EditorPreviewBlock : public QWidget {
    Q_OBJECT

public:
    explicit EditorPreviewBlock(QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    WrappedText *line() const { return m_line; }

private:
    QLabel *m_title;
    WrappedText *m_line;
};

// Cancel at the left, Save at the right.
class EditorButtonBar : public QWidget {
    Q_OBJECT

public:
    explicit EditorButtonBar(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QPushButton *cancelButton() const { return m_cancel; }
    HoverButton *saveButton() const { return m_save; }

private:
    QPushButton *m_cancel;
    HoverButton *m_save;
};
