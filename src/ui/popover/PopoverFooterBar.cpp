#include "ui/popover/PopoverFooterBar.h"

#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButtonStyle.h"
#include "ui/common/Keycap.h"
#include "ui/common/Theme.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverSelection.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

KeyboardHintsView::KeyboardHintsView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popover.keyboardHints"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KeyboardHintsView::setHints(const QList<PopoverKeyboardHints::Hint> &hints, qreal fontSize) {
    if (hints == m_hints && fontSize == m_fontSize)
        return;
    m_hints = hints;
    m_fontSize = fontSize;
    rebuild();
}

void KeyboardHintsView::rebuild() {
    qDeleteAll(m_hintWidgets);
    m_hintWidgets.clear();
    for (const PopoverKeyboardHints::Hint &hint : std::as_const(m_hints)) {
        auto *widget = new QWidget(this);
        auto *row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(capSpacing);
        row->addWidget(new Keycap(hint.key, m_fontSize, widget), 0, Qt::AlignVCenter);
        auto *label = new QLabel(hint.label, widget);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::font(m_fontSize));
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, Theme::foreground(palette(), Theme::Foreground::secondary));
        label->setPalette(secondary);
        row->addWidget(label, 0, Qt::AlignVCenter);
        widget->adjustSize();
        m_hintWidgets.append(widget);
    }
    updateGeometry();
    fit();
}

QSize KeyboardHintsView::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QWidget *widget : m_hintWidgets) {
        width += widget->sizeHint().width() + (width > 0 ? hintSpacing : 0);
        height = std::max(height, widget->sizeHint().height());
    }
    return {width, height};
}

void KeyboardHintsView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void KeyboardHintsView::fit() {
    // All of them, else the first alone, else none: never a hint cut in half.
    const int all = sizeHint().width();
    const int first = m_hintWidgets.isEmpty() ? 0 : m_hintWidgets.first()->sizeHint().width();
    m_shown = all <= width() ? int(m_hintWidgets.size()) : (first <= width() && first > 0 ? 1 : 0);
    // Right-aligned, so the hints stand beside the quit button.
    int used = 0;
    for (int i = 0; i < m_shown; ++i)
        used += m_hintWidgets.at(i)->sizeHint().width() + (i > 0 ? hintSpacing : 0);
    int x = width() - used;
    for (int i = 0; i < m_hintWidgets.size(); ++i) {
        QWidget *widget = m_hintWidgets.at(i);
        widget->setVisible(i < m_shown);
        if (i < m_shown) {
            const QSize size = widget->sizeHint();
            widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width() + hintSpacing;
        }
    }
}

PopoverFooterBar::PopoverFooterBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_add(new HoverButton(HoverProminentButtonStyle{12, 6, 6}, this)), m_hints(new KeyboardHintsView(this)),
      m_quit(new HoverButton(HoverIconButtonStyle::standard(28), this)) {
    setObjectName(QStringLiteral("popover.footer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_add->setObjectName(QStringLiteral("popover.addButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    row->addWidget(m_add);
    row->addSpacing(8);
    row->addWidget(m_hints, 1);
    m_quit->setObjectName(QStringLiteral("popover.quitButton"));
    m_quit->setSymbol(QStringLiteral("power"));
    m_quit->setForeground(ThemeColor::secondary());
    row->addWidget(m_quit);

    connect(m_add, &QAbstractButton::clicked, this, [this] { m_controller.addCommandHere(); });
    // Nothing to save or stop first: every change is saved as it is made, and background runs go on.
    connect(m_quit, &QAbstractButton::clicked, this,
            [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    PopoverState &state = controller.state();
    CommandStore &store = controller.store();
    for (auto changed : {&PopoverState::selectedCommandIDChanged, &PopoverState::pendingDeleteIDChanged,
                         &PopoverState::pendingConfirmRunChanged, &PopoverState::pendingVariablePromptChanged,
                         &PopoverState::searchTextChanged})
        connect(&state, changed, this, &PopoverFooterBar::refreshHints);
    connect(&store, &CommandStore::commandsChanged, this, &PopoverFooterBar::refreshHints);
    connect(&store, &CommandStore::navigationPathChanged, this, &PopoverFooterBar::refresh);
    connect(&store, &CommandStore::uiScaleChanged, this, &PopoverFooterBar::refresh);
    if (LocalizationManager *localization = state.environment().localization)
        connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, this,
                &PopoverFooterBar::refresh);
    refresh();
}

QList<PopoverKeyboardHints::Hint> PopoverFooterBar::keyboardHints(PopoverController &controller) {
    PopoverState &state = controller.state();
    const QList<CommandItem> visible = state.visibleItems();
    const qsizetype index = PopoverSelection::indexOf(state.selectedCommandID(), visible);
    return PopoverKeyboardHints::hints(state.isQuestionOpen(),
                                       index >= 0 ? std::optional(visible.at(index)) : std::nullopt,
                                       !controller.store().navigationPath().isEmpty(), state.isSearchEmpty());
}

void PopoverFooterBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    const bool isRoot = m_controller.store().navigationPath().isEmpty();
    m_add->setText(isRoot ? L10n::string(QStringLiteral("popover.add_command"))
                          : L10n::string(QStringLiteral("popover.add_subcommand")));
    m_add->setFont(Theme::font(bodyFontSize(scale), QFont::Medium));
    m_quit->setButtonStyle(HoverIconButtonStyle::standard(barButtonSize(scale)));
    m_quit->setFont(Theme::font(powerGlyphSize(scale), QFont::Medium));
    m_quit->setSymbolSize(powerGlyphSize(scale));
    setHint(m_quit, L10n::string(QStringLiteral("popover.quit")));
    refreshHints();
}

void PopoverFooterBar::refreshHints() {
    m_hints->setHints(keyboardHints(m_controller), smallFontSize(m_controller.store().uiScale()));
}
