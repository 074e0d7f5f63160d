#include "ui/popover/panels/InlinePanels.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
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
    row->addWidget(label, 1);
    return row;
}

QWidget *deletionPanel(PopoverOperations &popover, const CommandItem &item, QWidget *parent) {
    const UIScale scale = popover.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.deletePanel"));
    panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
    QHBoxLayout *row = messageRow(panel, QStringLiteral("trash"), Theme::NamedColor::red,
                                  InlinePanelRules::deleteMessage(item), scale, 8);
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
    const QList<QUuid> parentPath = popover.store().navigationPath();
    QObject::connect(cancel, &QAbstractButton::clicked, panel,
                     [&state] { state.closeQuestion(PopoverState::Question::deletion); });
    QObject::connect(remove, &QAbstractButton::clicked, panel, [&state, item, parentPath] {
        InlinePanelRules::confirmDelete(state, item, parentPath);
    });
    return panel;
}

QWidget *chainChoicePanel(PopoverOperations &popover, const CommandItem &item, QWidget *parent) {
    const UIScale scale = popover.store().uiScale();
    auto *panel = new PanelFrame(parent);
    panel->setObjectName(QStringLiteral("popover.chainChoicePanel"));
    panel->setFixedHeight(PopoverListMetrics::chainChoiceHeight);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);

    HoverPillButtonStyle pill;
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
    const UIScale scale = popover.store().uiScale();
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("popover.confirmRunContent"));
    QHBoxLayout *row =
        messageRow(content, QStringLiteral("exclamationmark.shield.fill"), Theme::NamedColor::orange,
                   InlinePanelRules::confirmRunTitle(item, pending.kind), scale, 0);
    qCDebug(panelLog).noquote() << "confirmation shown for" << item.name;
    HoverButton *cancel = PanelButtons::plainPill(L10n::key("popover.confirm_run.cancel"), scale,
                                                  "popover.confirmCancelButton", content);
    HoverButton *confirm = PanelButtons::make(HoverProminentButtonStyle{12, 4, 6},
                                              L10n::string(QStringLiteral("popover.confirm_run.confirm")),
                                              scale, "popover.confirmRunButton", content);
    row->addWidget(cancel);
    row->addWidget(confirm);

    QObject::connect(cancel, &QAbstractButton::clicked, content, [&popover] { popover.cancelPendingRun(); });
    QObject::connect(confirm, &QAbstractButton::clicked, content,
                     [&popover, item, pending] { popover.confirmPendingRun(item, pending); });
    return content;
}

QWidget *make(PopoverOperations &popover, const CommandItem &item, InlinePanel kind, QWidget *parent) {
    PopoverState &state = popover.state();
    qCDebug(panelLog).noquote() << "panel" << int(kind) << "under" << item.name;
    switch (kind) {
    case InlinePanel::none:
        return nullptr;
    case InlinePanel::deletion:
        return deletionPanel(popover, item, parent);
    case InlinePanel::confirmation: {
        if (!state.pendingConfirmRun())
            return nullptr;
        auto *panel = new PanelFrame(parent);
        panel->setObjectName(QStringLiteral("popover.confirmRunPanel"));
        panel->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(8, 0, 8, 0);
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
    return nullptr;
}

} // namespace InlinePanels
