#pragma once

#include "core/model/CommandItem.h"
#include "ui/popover/PopoverState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

class ElidedLabel;
class HoverButton;
class PopoverController;
class QLineEdit;

// The rounded, faintly filled frame every question under a row is drawn on.
class PanelFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 8;

    explicit PanelFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The questions asked inside the list, under the row they are about: delete it, confirm its run, run it alone
// or with its chain, fill in its values. Each reads the controller's state when made and acts through it.
namespace InlinePanels {

// The panel of `kind` for the row of `item`, framed and at its fixed height; null for none.
QWidget *make(PopoverController &controller, const CommandItem &item, InlinePanel kind, QWidget *parent);

// The run confirmation's content without its frame, for the folder panel, which frames it itself.
QWidget *confirmRunContent(PopoverController &controller, const CommandItem &item,
                           const PendingConfirmRun &pending, QWidget *parent);

} // namespace InlinePanels

// The fields for a run's template values, with Cancel and Run. Run is offered only while every field holds
// more than white space. A field has the keyboard focus exactly while the state's focused variable names
// it, in both directions.
class VariablePromptPanel : public PanelFrame {
    Q_OBJECT

public:
    VariablePromptPanel(PopoverController &controller, const CommandItem &item,
                        const PendingVariablePrompt &prompt, QWidget *parent = nullptr);

    QLineEdit *field(const QString &name) const { return m_fields.value(name); }
    HoverButton *runButton() const { return m_run; }
    HoverButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the rows again when the prompt asks for other names; otherwise only the texts follow the inputs.
    void follow();
    void rebuild();
    void applyInputs();
    void applyFocus();

    PopoverController &m_controller;
    CommandItem m_item;
    PendingVariablePrompt m_prompt;
    QWidget *m_rows;
    QHash<QString, QLineEdit *> m_fields;
    HoverButton *m_cancel;
    HoverButton *m_run;
};
