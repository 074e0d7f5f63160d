/*
 * Builds the questions that open under a command row: delete, confirm a run, single or chain, and
 * fill in variables. make() picks the builder from the panel kind and reads the pending question
 * from the popover's state. The buttons do not close their panel themselves; they change the state
 * or call the run flow or controller. The variable prompt goes further and works both ways: typing
 * and focus are written to the state, and the state's change signals bring fields, focus and the
 * run button back in line.
 */
#include "ui/popover/InlinePanels.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/HoverButtonStyle.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"
#include "ui/popover/ElidedLabel.h"
#include "ui/popover/InlinePanelRules.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverListMetrics.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QCryptographicHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// Which question is shown for which command, at debug level, for the end-to-end tests. Values are named
// only by a digest: they may hold what must not be written to a log.
Q_LOGGING_CATEGORY(panelLog, "zorvane.popover.panels", QtInfoMsg)

namespace {

constexpr int variableNameMinimumWidth = 68;

QString text(const char *key) {
    return L10n::string(QString::fromLatin1(key));
}

HoverButton *button(const HoverButtonStyle &style, const QString &title, UIScale scale,
                    const char *objectName, QWidget *parent) {
    auto *result = new HoverButton(style, parent);
    result->setText(title);
    result->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
    result->setObjectName(QString::fromLatin1(objectName));
    return result;
}

HoverButton *plainPillButton(const char *textKey, UIScale scale, const char *objectName, QWidget *parent) {
    return button(HoverPillButtonStyle{}, L10n::string(QString::fromLatin1(textKey)), scale, objectName,
                  parent);
}

// The symbol, the one-line message cut at its end, then the buttons on the right.
QHBoxLayout *messageRow(QWidget *panel, const QString &symbol, Theme::NamedColor color,
                        const QString &message, UIScale scale, int sideMargin) {
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(12);
    auto *icon = new SymbolView(symbol, bodyFontSize(scale), ThemeColor::named(color), panel);
    icon->setSlotWidth(iconFrameSize(scale));
    row->addWidget(icon);
    auto *label = new ElidedLabel(ThemeColor::primary(), panel);
    label->setObjectName(QStringLiteral("message"));
    label->setFont(Theme::font(bodyFontSize(scale)));
    label->setText(message);
    label->setMinimumWidth(0);
    // The stretch gives the label the spare width, which pushes the buttons added later to the
    // right edge. When they leave too little room, the label cuts its text instead of widening the
    // panel.
    row->addWidget(label, 1);
    return row;
}

QWidget *deletionPanel(PopoverController &controller, const CommandItem &item, QWidget *parent) {
    const UIScale scale = controller.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.deletePanel"));
    panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
    QHBoxLayout *row = messageRow(panel, QStringLiteral("trash"), Theme::NamedColor::red,
                                  InlinePanelRules::deleteMessage(item), scale, 8);
    HoverButton *cancel = plainPillButton(L10n::key("popover.delete_confirm.cancel"), scale,
                                          "popover.deleteCancelButton", panel);
    HoverPillButtonStyle destructive{ThemeColor::named(Theme::NamedColor::red), 0.14, 0.24, 0, 12, 4, 6};
    HoverButton *remove = button(destructive, text("popover.delete_confirm.confirm"), scale,
                                 "popover.deleteConfirmButton", panel);
    remove->setForeground(ThemeColor::named(Theme::NamedColor::red));
    row->addWidget(cancel);
    row->addWidget(remove);

    PopoverState &state = controller.state();
    // A copy of the path at the time the panel is built, so the deletion refers to the folder in
    // which the question was asked even if the user has navigated since.
    const QList<QUuid> parentPath = controller.store().navigationPath();
    // Withdrawing the pending id is the whole answer; the panel is not deleted here.
    QObject::connect(cancel, &QAbstractButton::clicked, panel,
                     [&state] { state.setPendingDeleteID(std::nullopt); });
    // The command is captured by value because the reference passed in may not last until the
    // click. The state is captured by reference and must outlive the panel.
    QObject::connect(remove, &QAbstractButton::clicked, panel, [&state, item, parentPath] {
        InlinePanelRules::confirmDelete(state, item, parentPath);
    });
    return panel;
}

// Offers two answers and no cancel button; clicking the row again withdraws the question, as
// CommandRowController::rowTapped() toggles the pending id. Both buttons report through
// answerChainChoice() and differ only in the run kind.
QWidget *chainChoicePanel(PopoverController &controller, const CommandItem &item, QWidget *parent) {
    const UIScale scale = controller.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.chainChoicePanel"));
    panel->setFixedHeight(PopoverListMetrics::chainChoiceHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    HoverPillButtonStyle pill;
    pill.verticalPadding = 6;
    HoverButton *single =
        button(pill, text("popover.chain_choice.single"), scale, "popover.chainSingleButton", panel);
    single->setSymbol(QStringLiteral("play.fill"));
    HoverButton *full = button(HoverProminentButtonStyle{8, 6, 6}, text("popover.chain_choice.full"), scale,
                               "popover.chainFullButton", panel);
    full->setSymbol(QStringLiteral("link"));
    // Both stretch, so they share the width equally.
    for (HoverButton *choice : {single, full}) {
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setMinimumWidth(0);
        row->addWidget(choice, 1);
    }

    QObject::connect(single, &QAbstractButton::clicked, panel,
                     [&controller, item] { controller.answerChainChoice(item, CommandRunKind::single); });
    QObject::connect(full, &QAbstractButton::clicked, panel,
                     [&controller, item] { controller.answerChainChoice(item, CommandRunKind::chain); });
    return panel;
}

} // namespace

PanelFrame::PanelFrame(QWidget *parent) : QWidget(parent) {}

void PanelFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that the 1-pixel outline, centred on the path, is not cut off at
    // the widget's edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::subtleFillColor(palette()));
    // The painter's brush is left at its default of none, so drawPath() adds only the outline and
    // does not paint over the fill.
    painter.setPen(QPen(Theme::hairlineStrokeColor(palette()), 1));
    painter.drawPath(shape);
}

namespace InlinePanels {

// Builds the question without a frame, height or side margins, so whoever places it must supply
// them, as make() does with a PanelFrame.
QWidget *confirmRunContent(PopoverController &controller, const CommandItem &item,
                           const PendingConfirmRun &pending, QWidget *parent) {
    const UIScale scale = controller.store().uiScale();
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("popover.confirmRunContent"));
    QHBoxLayout *row =
        messageRow(content, QStringLiteral("exclamationmark.shield.fill"), Theme::NamedColor::orange,
                   InlinePanelRules::confirmRunTitle(item, pending.kind), scale, 0);
    qCDebug(panelLog).noquote() << "confirmation shown for" << item.name;
    HoverButton *cancel = plainPillButton(L10n::key("popover.confirm_run.cancel"), scale,
                                          "popover.confirmCancelButton", content);
    HoverButton *confirm = button(HoverProminentButtonStyle{12, 4, 6}, text("popover.confirm_run.confirm"),
                                  scale, "popover.confirmRunButton", content);
    row->addWidget(cancel);
    row->addWidget(confirm);

    PopoverRunFlow &flow = controller.runFlow();
    QObject::connect(cancel, &QAbstractButton::clicked, content, [&flow] { flow.cancelPendingRun(); });
    // The pending run is copied into the lambda. make() passes a reference into the state's
    // optional, which may be reset or replaced before or during the click.
    QObject::connect(confirm, &QAbstractButton::clicked, content,
                     [&flow, item, pending] { flow.confirmPendingRun(item, pending); });
    return content;
}

// Returns a panel owned by the parent, or null when there is nothing to ask, so the caller must
// check. Confirmation and variables also need their pending value in the state: if it was
// withdrawn before the panel is built, the result is null.
QWidget *make(PopoverController &controller, const CommandItem &item, InlinePanel kind, QWidget *parent) {
    PopoverState &state = controller.state();
    qCDebug(panelLog).noquote() << "panel" << int(kind) << "under" << item.name;
    switch (kind) {
    case InlinePanel::none:
        return nullptr;
    case InlinePanel::deletion:
        return deletionPanel(controller, item, parent);
    case InlinePanel::confirmation: {
        // Guards the dereference below, where the pending run is handed to confirmRunContent().
        if (!state.pendingConfirmRun())
            return nullptr;
        auto *panel = new PanelFrame(parent);
        panel->setObjectName(QStringLiteral("popover.confirmRunPanel"));
        panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(confirmRunContent(controller, item, *state.pendingConfirmRun(), panel));
        return panel;
    }
    case InlinePanel::variables:
        if (!state.pendingVariablePrompt())
            return nullptr;
        return new VariablePromptPanel(controller, item, *state.pendingVariablePrompt(), parent);
    case InlinePanel::chainChoice:
        return chainChoicePanel(controller, item, parent);
    }
    // Reached only for a value that matches none of the cases.
    return nullptr;
}

} // namespace InlinePanels

VariablePromptPanel::VariablePromptPanel(PopoverController &controller, const CommandItem &item,
                                         const PendingVariablePrompt &prompt, QWidget *parent)
    : PanelFrame(parent), m_controller(controller), m_item(item), m_prompt(prompt),
      m_rows(new QWidget(this)) {
    setObjectName(QStringLiteral("popover.variablePanel"));
    const UIScale scale = controller.store().uiScale();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    auto *title = new QLabel(text("popover.variables.title"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::font(smallFontSize(scale)));
    QPalette secondary = title->palette();
    // QLabel draws its text in the WindowText role, so changing that one role is enough to dim the
    // title.
    secondary.setColor(QPalette::WindowText, Theme::foreground(palette(), Theme::Foreground::secondary));
    title->setPalette(secondary);
    column->addWidget(title);
    column->addWidget(m_rows);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel =
        plainPillButton(L10n::key("popover.variables.cancel"), scale, "popover.variablesCancelButton", this);
    m_run = button(HoverProminentButtonStyle{12, 4, 6}, text("popover.variables.run"), scale,
                   "popover.variablesRunButton", this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_run);
    column->addLayout(buttons);
    // Takes up whatever the fixed height leaves over, so the title, fields and buttons stay
    // together at the top.
    column->addStretch(1);

    connect(m_cancel, &QAbstractButton::clicked, this,
            [this] { m_controller.runFlow().cancelVariablePrompt(); });
    connect(m_run, &QAbstractButton::clicked, this, [this] {
        // applyInputs() already disables the button while a value is missing; the click checks
        // once more against the inputs held by the state at that moment.
        if (InlinePanelRules::allFilled(m_prompt, m_controller.state().variableInputs()))
            m_controller.runFlow().submitVariablePrompt(m_item, m_prompt);
    });
    PopoverState &state = controller.state();
    // With the panel as receiver, Qt drops these connections when it is destroyed, so a later
    // state change cannot reach a deleted panel.
    connect(&state, &PopoverState::pendingVariablePromptChanged, this, &VariablePromptPanel::follow);
    connect(&state, &PopoverState::variableInputsChanged, this, &VariablePromptPanel::applyInputs);
    connect(&state, &PopoverState::focusedVariableChanged, this, &VariablePromptPanel::applyFocus);
    // Comes last because it needs both buttons: it puts them at the end of the tab order and sets
    // whether the run button is enabled.
    rebuild();
}

// Takes over a changed prompt for the same command, for instance one with another list of
// variables. A withdrawn prompt, one for a different command or an identical one is ignored, so
// the fields are not rebuilt under the user's hands for nothing.
void VariablePromptPanel::follow() {
    const std::optional<PendingVariablePrompt> &prompt = m_controller.state().pendingVariablePrompt();
    if (!prompt || prompt->commandID != m_prompt.commandID || *prompt == m_prompt)
        return;
    // Stored first, because rebuild() reads the variables and the height from it.
    m_prompt = *prompt;
    rebuild();
}

void VariablePromptPanel::rebuild() {
    // Only direct children are deleted, as each takes its own children with it. A recursive search
    // would also list those inner widgets and delete them a second time.
    qDeleteAll(m_rows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget holds one layout at a time, so the old one must go before a new one is installed on
    // m_rows. On the first call there is none, and deleting null does nothing.
    delete m_rows->layout();
    // The map still points at the deleted fields; it must be empty before anything looks a field
    // up again.
    m_fields.clear();
    const UIScale scale = m_controller.store().uiScale();
    // The height depends on the number of variables, so it is set anew whenever the prompt
    // changes.
    setFixedHeight(qRound(PopoverState::panelExtraHeight(InlinePanel::variables, m_prompt.variables.size())) -
                   PopoverListMetrics::spacing);

    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    // Start of the tab chain. For variables A and B the order becomes m_rows, A, B, cancel, run;
    // with no variables the cancel button follows m_rows directly.
    QWidget *previous = m_rows;
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QString &name : std::as_const(m_prompt.variables)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *label = new QLabel(name, m_rows);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::font(smallFontSize(scale), QFont::Medium, true));
        label->setMinimumWidth(variableNameMinimumWidth);
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, Theme::foreground(palette(), Theme::Foreground::secondary));
        label->setPalette(secondary);
        auto *field = new QLineEdit(m_rows);
        field->setObjectName(QStringLiteral("popover.variableField.") + name);
        field->setAccessibleName(name);
        field->setPlaceholderText(name);
        field->setFont(Theme::font(bodyFontSize(scale), QFont::Normal, true));
        label->setBuddy(field);
        // Focus changes in the field reach the state through eventFilter().
        field->installEventFilter(this);
        // textEdited fires for the user's typing but not for setText(), so the values written by
        // applyInputs() do not come back here as input. The name is captured by value, as the
        // loop's reference ends with the loop.
        connect(field, &QLineEdit::textEdited, this, [this, name](const QString &value) {
            // Changes a copy and hands the whole table back through the setter, so that the state
            // can announce the change; applyInputs() listens for it and updates the run button.
            QHash<QString, QString> inputs = m_controller.state().variableInputs();
            inputs.insert(name, value);
            m_controller.state().setVariableInputs(inputs);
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
    // The new fields start empty; this fills them from the values the state already holds, so what
    // was typed before a rebuild is kept.
    applyInputs();
    applyFocus();
}

void VariablePromptPanel::applyInputs() {
    // A variable without an entry yields an empty string from value() below, which clears its
    // field.
    const QHash<QString, QString> &inputs = m_controller.state().variableInputs();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString value = inputs.value(it.key());
        // Writing the same text again would move the caret to the end while the user types in the middle.
        if (it.value()->text() != value)
            it.value()->setText(value);
    }
    m_run->setEnabled(InlinePanelRules::allFilled(m_prompt, inputs));
    // Spares hashing each field on every keystroke: the category's default level is info, so this
    // is skipped unless debug output is switched on.
    if (panelLog().isDebugEnabled()) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            qCDebug(panelLog).noquote()
                << "prompt for" << m_item.name << "field" << it.key() << "sha256"
                << QCryptographicHash::hash(it.value()->text().toUtf8(), QCryptographicHash::Sha256).toHex();
    }
}

void VariablePromptPanel::applyFocus() {
    const std::optional<QString> &name = m_controller.state().focusedVariable();
    // A name that has no field here gives null and is ignored. The hasFocus() test ends the round
    // trip: when a click focuses a field, eventFilter() records it in the state, the state's
    // signal leads back here, and there is nothing left to do.
    if (QLineEdit *field = name ? m_fields.value(*name) : nullptr; field && !field->hasFocus()) {
        field->setFocus(Qt::OtherFocusReason);
        qCDebug(panelLog).noquote() << "prompt for" << m_item.name << "focus in" << *name;
    }
}

bool VariablePromptPanel::eventFilter(QObject *watched, QEvent *event) {
    // A reverse lookup from field to name. For an object that is not one of the fields it returns
    // an empty name, and the event passes through untouched.
    const QString name = m_fields.key(qobject_cast<QLineEdit *>(watched));
    if (!name.isEmpty()) {
        PopoverState &state = m_controller.state();
        if (event->type() == QEvent::FocusIn) {
            state.setSearchFocused(false);
            state.setFocusedVariable(name);
        } else if (event->type() == QEvent::FocusOut && state.focusedVariable() == name) {
            // Cleared only if the state still names the field losing focus. When the state asks
            // for B while A has the focus, A's focus-out finds B there and leaves it. When the
            // user tabs from A to B, A is cleared first and B's focus-in then sets B.
            state.setFocusedVariable(std::nullopt);
        }
    }
    // The event is only observed, so the line edit still handles it as usual.
    return PanelFrame::eventFilter(watched, event);
}
