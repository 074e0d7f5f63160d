#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/panels/PanelFrame.h"
#include "ui/popover/state/PopoverState.h"

#include <QHash>
#include <QString>

class HoverButton;
class PopoverOperations;
class QLineEdit;

// The fields for a run's template values, with Cancel and Run. Run is offered only while every field holds
// more than white space. A field has the keyboard focus exactly while the state's focused variable names
// it, in both directions.
class VariablePromptPanel : public PanelFrame {
    Q_OBJECT

public:
    VariablePromptPanel(PopoverOperations &popover, const CommandItem &item,
                        const PendingVariablePrompt &prompt, QWidget *parent = nullptr);

    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    HoverButton *runButton() const { return m_run; }
    HoverButton *cancelButton() const { return m_cancel; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the rows again when the prompt asks for other names; otherwise only the texts follow the inputs.
    void follow();
    void rebuild();
    void applyInputs();
    void applyFocus();

    PopoverOperations &m_popover;
    CommandItem m_item;
    PendingVariablePrompt m_prompt;
    QWidget *m_rows;
    QHash<QString, QLineEdit *> m_fields;
    HoverButton *m_cancel;
    HoverButton *m_run;
};
