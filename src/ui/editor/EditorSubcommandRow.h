#pragma once

#include <QLabel>
#include <QWidget>

class CommandEditorModel;
class QPushButton;
class SymbolView;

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
