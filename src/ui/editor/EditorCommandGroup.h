#pragma once

#include "ui/editor/CommandTextEdit.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

class CommandEditorModel;
class FlowLayout;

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
    // Says that NUL characters were taken out of the command.
    QLabel *m_nulNote;
    QStringList m_shownNames;
};
