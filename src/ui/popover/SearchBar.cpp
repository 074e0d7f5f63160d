/*
 * Runs the popover's search field and keeps it in step with PopoverState, which holds the text and
 * the wanted focus. Typing and the clear button write to the state, and its signals come back
 * through followText() and applyFocus(). The event filter reports the field's real focus the other
 * way. Fonts, sizes and texts are set by refresh(), once at construction and again whenever
 * applyAppearance() is told that they changed.
 */
#include "ui/popover/SearchBar.h"

#include "app/PopoverKeyboardBridge.h"
#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/BareRow.h"
#include "ui/common/Symbols.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {

constexpr int clearButtonSize = 20;

} // namespace

SearchBar::SearchBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_glyph(new SymbolView(QStringLiteral("magnifyingglass"), 12, ThemeColor::secondary(), this)),
      m_field(new SearchField(this)),
      m_clear(new HoverButton(HoverIconButtonStyle::standard(clearButtonSize), this)) {
    setObjectName(QStringLiteral("popover.searchBar"));
    QHBoxLayout *row = bareRow(this, 12);
    row->addWidget(m_glyph);
    m_field->setObjectName(QStringLiteral("popover.searchField"));
    m_field->setFrame(false);
    QPalette plain = m_field->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(plain);
    // Focus events go to the field and not to the bar, so the bar has to watch them from outside.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_clear->setObjectName(QStringLiteral("popover.searchClearButton"));
    m_clear->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_clear->setForeground(ThemeColor::secondary());
    row->addWidget(m_clear);

    PopoverState &state = controller.state();
    // Listens to the user's edits only. setText() does not emit textEdited, which keeps
    // followText() from feeding its own text back into the state.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_controller.state().setSearchText(value); });
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { m_controller.state().setSearchText(QString()); });
    connect(&state, &PopoverState::searchTextChanged, this, &SearchBar::followText);
    connect(&state, &PopoverState::searchFocusedChanged, this, &SearchBar::applyFocus);
    // Each opening asks for the focus again, even when the state already says the field has it.
    if (PopoverKeyboardBridge *bridge = state.environment().keyboardBridge)
        connect(bridge, &PopoverKeyboardBridge::openCountChanged, this, &SearchBar::applyFocus);
    refresh();
    // Picks up a text the state already holds and gives the clear button its first visibility; no
    // signal has been sent for either yet.
    followText();
}

void SearchBar::applyAppearance(const Appearance &appearance) {
    // The flags are tested as a bit mask: one matching bit is enough to refresh, and a change with
    // none of them leaves the bar as it is.
    if (appearance.changed & Appearance::sizesOrTexts)
        refresh();
}

void SearchBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    // Valid because the constructor stores nothing but a SymbolView in this QWidget pointer.
    auto *glyph = static_cast<SymbolView *>(m_glyph);
    glyph->setGlyphSize(bodyFontSize(scale));
    glyph->setSlotWidth(iconFrameSize(scale));
    m_field->setFont(Theme::font(bodyFontSize(scale)));
    m_field->setHint(L10n::string(QStringLiteral("popover.search.placeholder")));
    m_field->setAccessibleName(L10n::string(QStringLiteral("popover.search.placeholder")));
    m_clear->setFont(Theme::font(smallFontSize(scale)));
    m_clear->setSymbolSize(smallFontSize(scale));
    m_clear->setAccessibleName(L10n::string(QStringLiteral("popover.search.clear")));
}

void SearchBar::followText() {
    const QString &searchText = m_controller.state().searchText();
    // Setting an equal text would still send the cursor to the end, which would disturb typing in
    // the middle of a word.
    if (m_field->text() != searchText)
        m_field->setText(searchText);
    // Shown for any text at all, spaces included: they are what the list ignores, not what the field holds.
    m_clear->setVisible(!searchText.isEmpty());
}

void SearchBar::applyFocus() {
    // Focus is given only when the state wants it, the field lacks it and the field is on screen.
    // The state turning to false takes nothing away.
    if (m_controller.state().isSearchFocused() && !m_field->hasFocus() && m_field->isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
}

void SearchBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Catches up on a focus request that came while the bar was hidden, when applyFocus() had to
    // pass it over.
    applyFocus();
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event) {
    // Gaining the focus first clears the focused variable, then marks the search as focused, so
    // the two are not set together. Losing it resets the mark, after which applyFocus() does not
    // pull the focus back. The field still receives both events through the base class's result.
    if (watched == m_field) {
        PopoverState &state = m_controller.state();
        if (event->type() == QEvent::FocusIn) {
            state.setFocusedVariable(std::nullopt);
            state.setSearchFocused(true);
        } else if (event->type() == QEvent::FocusOut) {
            state.setSearchFocused(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}
