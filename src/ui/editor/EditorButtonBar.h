/*
 * Declares the row of buttons that passes save and cancel clicks to the model and takes its texts
 * and enabled state from it in refresh().
 */
#pragma once

#include <QWidget>

class CommandEditorModel;
class HoverButton;
class QPushButton;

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
