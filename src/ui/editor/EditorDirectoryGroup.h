#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class CommandEditorModel;
class HoverButton;
class QPushButton;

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
