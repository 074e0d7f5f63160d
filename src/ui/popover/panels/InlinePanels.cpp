/*
 * Builds the question panels that appear under a row. `make` picks the panel for the requested
 * kind and, for a confirmation or a variable prompt, first checks that the pending request still
 * exists. The panels share `MessageRow` and `PanelButtons` for their looks, and their buttons pass
 * the answer to the popover's operations or, for a deletion, to the state and `InlinePanelRules`.
 * The handlers hold the popover or its state by reference, so these must outlive the panels, but
 * keep copies of the command and of any pending request.
 */
#include "ui/popover/panels/InlinePanels.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/Appearance.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"
#include "ui/popover/panels/InlinePanelRules.h"
#include "ui/popover/panels/PanelButtons.h"
#include "ui/popover/panels/PanelFrame.h"
#include "ui/popover/panels/VariablePromptPanel.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QHBoxLayout>

namespace {

// The symbol, the one-line message cut at its end, then the buttons on the right.
struct MessageRow {
    // Plain pointers: the widgets and the layout belong to the panel, so a `MessageRow` may be a
    // short-lived local without taking them along.
    QHBoxLayout *row;
    SymbolView *icon;
    ElidedLabel *label;

    // Installs the layout on `panel`, which must not have one yet. The glyph size given here is
    // provisional, and the label has no text: `restyle` has to follow to set both for the real
    // scale.
    MessageRow(QWidget *panel, const QString &symbol, Theme::NamedColor color, int sideMargin)
        : row(new QHBoxLayout(panel)),
          icon(new SymbolView(symbol, bodyFontSize(UIScale::comfortable), ThemeColor::named(color), panel)),
          label(new ElidedLabel(ThemeColor::primary(), panel)) {
        row->setContentsMargins(sideMargin, 0, sideMargin, 0);
        row->setSpacing(12);
        row->addWidget(icon);
        label->setObjectName(QStringLiteral("message"));
        label->setMinimumWidth(0);
        // The label takes all spare width, which pushes the buttons added afterwards to the right
        // edge.
        row->addWidget(label, 1);
    }

    // Const because it changes the widgets pointed to, not the pointers; it can be called again at
    // any time.
    void restyle(const QString &message, UIScale scale) const {
        icon->setGlyphSize(bodyFontSize(scale));
        icon->setSlotWidth(iconFrameSize(scale));
        label->setFont(Theme::font(bodyFontSize(scale)));
        label->setText(message);
    }
};

// The run confirmation's content, which keeps its widgets through a change of scale or language.
class ConfirmRunContent : public QWidget, public AppearanceFollower {
public:
    // The side margin is 0 because whoever frames this content adds the 8 on each side, both in
    // `make` and in the folder panel. `pending` may refer to the popover's own state, which can
    // change while the question is open, so the click handler works on a copy.
    ConfirmRunContent(PopoverOperations &popover, const CommandItem &item, const PendingConfirmRun &pending,
                      QWidget *parent)
        : QWidget(parent), m_item(item), m_kind(pending.kind),
          m_message(this, QStringLiteral("exclamationmark.shield.fill"), Theme::NamedColor::orange, 0) {
        const UIScale scale = popover.store().uiScale();
        setObjectName(QStringLiteral("popover.confirmRunContent"));
        qCDebug(panelLog).noquote() << "confirmation shown for" << item.name;
        // Both buttons start without a label; `restyle` fills in the texts, so creation and a
        // later language change share one path.
        m_cancel =
            PanelButtons::make(HoverPillButtonStyle{}, QString(), scale, "popover.confirmCancelButton", this);
        m_confirm = PanelButtons::make(HoverProminentButtonStyle{12, 4, 6}, QString(), scale,
                                       "popover.confirmRunButton", this);
        m_message.row->addWidget(m_cancel);
        m_message.row->addWidget(m_confirm);
        // Needs the buttons to exist already, since it restyles them along with the message.
        restyle(scale);

        connect(m_cancel, &QAbstractButton::clicked, this, [&popover] { popover.cancelPendingRun(); });
        connect(m_confirm, &QAbstractButton::clicked, this,
                [&popover, item, pending] { popover.confirmPendingRun(item, pending); });
    }

    void applyAppearance(const Appearance &appearance) override {
        // `changed` is a set of flags, so this reacts if sizes or texts are among the changes and
        // ignores the rest.
        if (appearance.changed & Appearance::sizesOrTexts)
            restyle(appearance.scale);
    }

private:
    // Looks the texts up anew each time instead of keeping them, which is how a change of language
    // reaches the title and both buttons. The title is rebuilt from the stored command and run
    // kind.
    void restyle(UIScale scale) {
        m_message.restyle(InlinePanelRules::confirmRunTitle(m_item, m_kind), scale);
        PanelButtons::restyle(m_cancel, L10n::string(QStringLiteral("popover.confirm_run.cancel")), scale);
        PanelButtons::restyle(m_confirm, L10n::string(QStringLiteral("popover.confirm_run.confirm")), scale);
    }

    CommandItem m_item;
    CommandRunKind m_kind;
    MessageRow m_message;
    HoverButton *m_cancel = nullptr;
    HoverButton *m_confirm = nullptr;
};

// Asks before deleting a command. Unlike the run confirmation it has no frame added from outside,
// so the message row gets the margin of 8 itself.
QWidget *deletionPanel(PopoverOperations &popover, const CommandItem &item, QWidget *parent) {
    const UIScale scale = popover.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.deletePanel"));
    panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
    const MessageRow message(panel, QStringLiteral("trash"), Theme::NamedColor::red, 8);
    message.restyle(InlinePanelRules::deleteMessage(item), scale);
    QHBoxLayout *row = message.row;
    HoverButton *cancel = PanelButtons::plainPill(L10n::key("popover.delete_confirm.cancel"), scale,
                                                  "popover.deleteCancelButton", panel);
    HoverPillButtonStyle destructive{ThemeColor::named(Theme::NamedColor::red), 0.14, 0.24, 0, 12, 4, 6};
    HoverButton *remove =
        PanelButtons::make(destructive, L10n::string(QStringLiteral("popover.delete_confirm.confirm")), scale,
                           "popover.deleteConfirmButton", panel);
    remove->setForeground(ThemeColor::named(Theme::NamedColor::red));
    row->addWidget(cancel);
    row->addWidget(remove);

    PopoverState &state = popover.state();
    // Taken when the question is asked, so the deletion is aimed at the level the row was on then,
    // whatever the navigation path is at the time of the click.
    const QList<QUuid> parentPath = popover.store().navigationPath();
    // The panel is the context object, so the connection ends with it. Cancelling only closes the
    // question; nothing is deleted and the selection is not touched here.
    QObject::connect(cancel, &QAbstractButton::clicked, panel,
                     [&state] { state.closeQuestion(PopoverState::Question::deletion); });
    QObject::connect(remove, &QAbstractButton::clicked, panel, [&state, item, parentPath] {
        InlinePanelRules::confirmDelete(state, item, parentPath);
    });
    return panel;
}

// Offers two ways to run a command and passes the chosen kind to `answerChainChoice`. It has no
// cancel button and reads no pending request.
QWidget *chainChoicePanel(PopoverOperations &popover, const CommandItem &item, QWidget *parent) {
    const UIScale scale = popover.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.chainChoicePanel"));
    panel->setFixedHeight(PopoverListMetrics::chainChoiceHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    HoverPillButtonStyle pill;
    // Matches the second value of the prominent style below, so that the two buttons get the same
    // height.
    pill.verticalPadding = 6;
    HoverButton *single =
        PanelButtons::make(pill, L10n::string(QStringLiteral("popover.chain_choice.single")), scale,
                           "popover.chainSingleButton", panel);
    single->setSymbol(QStringLiteral("play.fill"));
    HoverButton *full = PanelButtons::make(HoverProminentButtonStyle{8, 6, 6},
                                           L10n::string(QStringLiteral("popover.chain_choice.full")), scale,
                                           "popover.chainFullButton", panel);
    full->setSymbol(QStringLiteral("link"));
    // Both stretch, so they share the width equally.
    for (HoverButton *choice : {single, full}) {
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setMinimumWidth(0);
        row->addWidget(choice, 1);
    }

    // `item` is copied into each handler, because the reference passed in need not live as long as
    // the panel.
    QObject::connect(single, &QAbstractButton::clicked, panel,
                     [&popover, item] { popover.answerChainChoice(item, CommandRunKind::single); });
    QObject::connect(full, &QAbstractButton::clicked, panel,
                     [&popover, item] { popover.answerChainChoice(item, CommandRunKind::chain); });
    return panel;
}

} // namespace

namespace InlinePanels {

QWidget *confirmRunContent(PopoverOperations &popover, const CommandItem &item,
                           const PendingConfirmRun &pending, QWidget *parent) {
    return new ConfirmRunContent(popover, item, pending, parent);
}

// A null result means there is nothing to show, so the caller must check for it before using the
// panel. This also happens for a confirmation or a prompt whose pending request is already gone.
QWidget *make(PopoverOperations &popover, const CommandItem &item, InlinePanel kind, QWidget *parent) {
    PopoverState &state = popover.state();
    qCDebug(panelLog).noquote() << "panel" << int(kind) << "under" << item.name;
    switch (kind) {
    case InlinePanel::none:
        return nullptr;
    case InlinePanel::deletion:
        return deletionPanel(popover, item, parent);
    case InlinePanel::confirmation: {
        // The request is dereferenced below, so an empty one has to be turned away before a frame
        // is made for it.
        if (!state.pendingConfirmRun())
            return nullptr;
        auto *panel = new PanelFrame(parent);
        panel->setObjectName(QStringLiteral("popover.confirmRunPanel"));
        panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(8, 0, 8, 0);
        // The content is created with the panel as its parent and receives the request by
        // reference, copying what it needs in its constructor.
        layout->addWidget(confirmRunContent(popover, item, *state.pendingConfirmRun(), panel));
        return panel;
    }
    case InlinePanel::variables:
        if (!state.pendingVariablePrompt())
            return nullptr;
        return new VariablePromptPanel(popover, item, *state.pendingVariablePrompt(), parent);
    case InlinePanel::chainChoice:
        return chainChoicePanel(popover, item, parent);
    }
    // Every case above returns, so this is reached only by a value that none of them names.
    return nullptr;
}

} // namespace InlinePanels
