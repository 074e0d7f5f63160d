/*
 * Asks for the values of a command's variables, with the popover's state as the one place that
 * holds them. Typing writes the value into the state, whose signal comes back through
 * `applyInputs` to update the fields and Run. Focus goes the same round: `eventFilter` reports it
 * to the state and `applyFocus` carries the state's choice to a field. The constructor makes the
 * title and buttons once, while `rebuild` makes the rows, again whenever `follow` sees a changed
 * prompt for the same command.
 */
#include "ui/popover/panels/VariablePromptPanel.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/Theme.h"
#include "ui/popover/panels/InlinePanelRules.h"
#include "ui/popover/panels/PanelButtons.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A minimum rather than a fixed width: short names give the fields a common left edge, and a
// longer name pushes only its own field.
constexpr int variableNameMinimumWidth = 68;

// Whether the value a field loses the keyboard from still holds it in the state. It does when the keyboard
// went to another window (the settings, where the language or size is changed) or to a menu over this one,
// and when it went nowhere because the prompt is being made again: the field, or the one made in its
// place, takes the keys again. Only the keyboard moving to another control of the popover moves it away.
bool keepsFocusInItsWindow(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           !QApplication::focusWidget();
}

} // namespace

VariablePromptPanel::VariablePromptPanel(PopoverOperations &popover, const CommandItem &item,
                                         const PendingVariablePrompt &prompt, QWidget *parent)
    : PanelFrame(parent), m_popover(popover), m_item(item), m_prompt(prompt), m_title(new QLabel(this)),
      m_rows(new QWidget(this)) {
    setObjectName(QStringLiteral("popover.variablePanel"));
    const UIScale scale = popover.store().uiScale();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    Theme::tintSecondary(m_title, palette());
    column->addWidget(m_title);
    column->addWidget(m_rows);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = PanelButtons::plainPill(L10n::key("popover.variables.cancel"), scale,
                                       "popover.variablesCancelButton", this);
    m_run = PanelButtons::make(HoverProminentButtonStyle{12, 4, 6},
                               L10n::string(QStringLiteral("popover.variables.run")), scale,
                               "popover.variablesRunButton", this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_run);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_popover.cancelVariablePrompt(); });
    connect(m_run, &QAbstractButton::clicked, this, [this] {
        // The same test that enables Run, made again on the state's inputs at the moment of the
        // click.
        if (InlinePanelRules::allFilled(m_prompt, m_popover.state().variableInputs()))
            m_popover.submitVariablePrompt(m_item, m_prompt);
    });
    PopoverState &state = popover.state();
    // One signal serves all four kinds of question, so changes that leave the prompt alone are
    // dropped here.
    connect(&state, &PopoverState::questionsChanged, this, [this](PopoverState::Questions changed) {
        if (changed.testFlag(PopoverState::Question::variables))
            follow();
    });
    connect(&state, &PopoverState::variableInputsChanged, this, &VariablePromptPanel::applyInputs);
    connect(&state, &PopoverState::focusedVariableChanged, this, &VariablePromptPanel::applyFocus);
    // Comes last because `rebuild` puts `m_cancel` and `m_run` into the tab order and sets their
    // texts, so both must exist.
    rebuild();
}

void VariablePromptPanel::follow() {
    const std::optional<PendingVariablePrompt> &prompt = m_popover.state().pendingVariablePrompt();
    // A closed prompt, or one for another command, leaves this panel as it is; an equal one keeps
    // the fields with their caret.
    if (!prompt || prompt->commandID != m_prompt.commandID || *prompt == m_prompt)
        return;
    // Stored before the rebuild, which reads the names from it; Run submits this copy too.
    m_prompt = *prompt;
    rebuild();
}

void VariablePromptPanel::rebuild() {
    // The labels and fields are children of `m_rows`, not of its layout, so they are deleted on
    // their own. The layout must go as well, because a widget that still has one does not accept
    // another. On the first call there are neither, and deleting a null layout does nothing.
    qDeleteAll(m_rows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_rows->layout();
    m_fields.clear();
    // `panelExtraHeight` includes the gap above the panel, which belongs to the list and is taken
    // off again. Two variables give 2 * 32 + 72 + 4 = 140, so the panel is 136 high; no variables
    // count as one row and give 104.
    setFixedHeight(
        qRound(PopoverListMetrics::panelExtraHeight(InlinePanel::variables, m_prompt.variables.size())) -
        PopoverListMetrics::spacing);

    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // The Tab key follows the prompt's order of names, then Cancel, then Run; `previous` is the
    // link each new field is hung on.
    QWidget *previous = m_rows;
    for (const QString &name : std::as_const(m_prompt.variables)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *label = new QLabel(name, m_rows);
        // Shown literally, so a name that looks like markup is not rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(variableNameMinimumWidth);
        Theme::tintSecondary(label, palette());
        auto *field = new QLineEdit(m_rows);
        // `PanelFocus` finds a control again by its object name, so the name must come out the
        // same when the panel is made anew.
        field->setObjectName(QStringLiteral("popover.variableField.") + name);
        field->setAccessibleName(name);
        field->setPlaceholderText(name);
        label->setBuddy(field);
        field->installEventFilter(this);
        // `textEdited` fires for the user's edits but not for `setText`, so values written by
        // `applyInputs` are not sent back to the state. The handler changes a copy of the inputs
        // and hands it over whole, which keeps the other fields' values.
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString &value) {
            QHash<QString, QString> inputs = m_popover.state().variableInputs();
            inputs.insert(name, value);
            m_popover.state().setVariableInputs(inputs);
        });
        row->addWidget(label);
        row->addWidget(field, 1);
        rows->addLayout(row);
        setTabOrder(previous, field);
        previous = field;
        m_fields.insert(name, field);
    }
    setTabOrder(previous, m_cancel);
    setTabOrder(m_cancel, m_run);
    // These three walk `m_fields`, so they follow the loop: fonts first, then the values the state
    // already holds, then the keyboard if the state names one of the fields.
    restyle(m_popover.store().uiScale());
    applyInputs();
    applyFocus();
}

// Leaves the fields' text alone, so it can run while the user is typing. The height needs no
// update either, as `panelExtraHeight` does not depend on the scale.
void VariablePromptPanel::restyle(UIScale scale) {
    m_title->setText(L10n::string(QStringLiteral("popover.variables.title")));
    m_title->setFont(Theme::font(smallFontSize(scale)));
    PanelButtons::restyle(m_cancel, L10n::string(QStringLiteral("popover.variables.cancel")), scale);
    PanelButtons::restyle(m_run, L10n::string(QStringLiteral("popover.variables.run")), scale);
    for (QLineEdit *field : std::as_const(m_fields))
        field->setFont(Theme::font(bodyFontSize(scale), QFont::Normal, true));
    // The values' names: the only labels beside the fields.
    for (QLabel *name : m_rows->findChildren<QLabel *>())
        name->setFont(Theme::font(smallFontSize(scale), QFont::Medium, true));
}

void VariablePromptPanel::applyAppearance(const Appearance &appearance) {
    if (appearance.changed & Appearance::sizesOrTexts)
        restyle(appearance.scale);
    // The search for labels is recursive, so it reaches the title and the names inside `m_rows`.
    if (appearance.changed & Appearance::Aspect::palette)
        for (QLabel *label : findChildren<QLabel *>())
            Theme::tintSecondary(label, palette());
}

void VariablePromptPanel::applyInputs() {
    const QHash<QString, QString> &inputs = m_popover.state().variableInputs();
    // Goes by the fields, not the inputs: a field without an input is emptied, and inputs for
    // other names are passed over.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString value = inputs.value(it.key());
        // Writing the same text again would move the caret to the end while the user types in the middle.
        if (it.value()->text() != value)
            it.value()->setText(value);
    }
    m_run->setEnabled(InlinePanelRules::allFilled(m_prompt, inputs));
    if (panelLog().isDebugEnabled()) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            qCDebug(panelLog).noquote()
                << "prompt for" << m_item.name << "field" << it.key() << "sha256"
                << QCryptographicHash::hash(it.value()->text().toUtf8(), QCryptographicHash::Sha256).toHex();
    }
}

void VariablePromptPanel::applyFocus() {
    const std::optional<QString> &name = m_popover.state().focusedVariable();
    // Without a name, or with one that has no field here, the keyboard stays where it is. The
    // `hasFocus` test ends the round trip when the state's change came from the field's own focus
    // event.
    if (QLineEdit *field = name ? m_fields.value(*name) : nullptr; field && !field->hasFocus()) {
        field->setFocus(Qt::OtherFocusReason);
        qCDebug(panelLog).noquote() << "prompt for" << m_item.name << "focus in" << *name;
    }
}

bool VariablePromptPanel::eventFilter(QObject *watched, QEvent *event) {
    // A reverse lookup from widget to name; for an object that is not one of the fields it gives
    // an empty name, and the event just passes on.
    const QString name = m_fields.key(qobject_cast<QLineEdit *>(watched));
    if (!name.isEmpty()) {
        PopoverState &state = m_popover.state();
        if (event->type() == QEvent::FocusIn) {
            // Released first, so listeners told of the new variable from here already find the
            // search unfocused.
            state.setSearchFocused(false);
            state.setFocusedVariable(name);
        } else if (event->type() == QEvent::FocusOut && state.focusedVariable() == name &&
                   !keepsFocusInItsWindow(static_cast<QFocusEvent *>(event)->reason())) {
            // Cleared only while the state still names this field. If the state has already moved
            // from field A to B, `applyFocus` focuses B and A then loses the keyboard; clearing at
            // that point would wipe out B.
            state.setFocusedVariable(std::nullopt);
        }
    }
    return PanelFrame::eventFilter(watched, event);
}
