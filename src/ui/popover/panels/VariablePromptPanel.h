#pragma once

#include "core/model/CommandItem.h"
#include "ui/common/Appearance.h"
#include "ui/popover/panels/PanelFrame.h"
#include "ui/popover/state/PopoverState.h"

#include <QHash>
#include <QString>

class HoverButton;
class PopoverOperations;
class QLabel;
class QLineEdit;

// The fields for a run's template values, with Cancel and Run. Run is offered only while every field holds
// more than white space. A field has the keyboard focus exactly while the state's focused variable names
// it, in both directions. It keeps its fields, their values and the keyboard through a change of appearance.
class VariablePromptPanel : public PanelFrame, public AppearanceFollower {
    Q_OBJECT

public:
    VariablePromptPanel(PopoverOperations &popover, const CommandItem &item,
                        const PendingVariablePrompt &prompt, QWidget *parent = nullptr);

    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    HoverButton *runButton() const { return m_run; }
    HoverButton *cancelButton() const { return m_cancel; }
    void applyAppearance(const Appearance &appearance) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the rows again when the prompt asks for other names; otherwise only the texts follow the inputs.
    void follow();
    void rebuild();
    // Every text and its size, for the language and the scale in force.
    void restyle(UIScale scale);
    void applyInputs();
    void applyFocus();

    PopoverOperations &m_popover;
    CommandItem m_item;
    PendingVariablePrompt m_prompt;
    QLabel *m_title;
    QWidget *m_rows;
    QHash<QString, QLineEdit *> m_fields;
    HoverButton *m_cancel;
    HoverButton *m_run;
};
