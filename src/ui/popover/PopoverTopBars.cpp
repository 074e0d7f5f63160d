/*
 * Builds the three bars at the top of the popover: the header, the folder trail and the search
 * field. Each constructor makes the lasting widgets, connects the signals that matter to that bar,
 * and ends by filling it in from the current state, scale and language. Clicks and typing do not
 * change the bars directly: they go to the controller, the store or PopoverState, and the change
 * signals bring the result back. The trail is the exception to lasting widgets, since its crumbs
 * and the run-all button are made anew on every refresh.
 */
#include "ui/popover/PopoverTopBars.h"

#include "app/PopoverKeyboardBridge.h"
#include "app/WindowRouter.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButtonStyle.h"
#include "ui/common/Symbols.h"
#include "ui/common/TextBounds.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr qreal crumbSeparatorSize = 10;
constexpr int clearButtonSize = 20;

QString text(const char *key) {
    return L10n::string(QString::fromLatin1(key));
}

// The new layout installs itself on the widget, which Qt accepts only while the widget has no
// layout yet. A caller that lays out the same widget again must delete the old layout first, as
// BreadcrumbBar::refresh() does.
QHBoxLayout *rowOf(QWidget *widget, int spacing) {
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// Texts and sizes are read again whenever the language or the scale changes.
void followLanguageAndScale(PopoverController &controller, QWidget *widget,
                            const std::function<void()> &refresh) {
    // The widget is the context of both connections, so they end when it is destroyed and the
    // callback cannot run on a dead bar. Connecting does not call the callback, hence the
    // constructors also refresh once themselves. Without a localization manager only the scale is
    // followed.
    QObject::connect(&controller.store(), &CommandStore::uiScaleChanged, widget, refresh);
    if (LocalizationManager *localization = controller.state().environment().localization)
        QObject::connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, widget, refresh);
}

} // namespace

PopoverHeaderBar::PopoverHeaderBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_icon(new QLabel(this)), m_title(new QLabel(this)),
      m_settings(new HoverButton(HoverIconButtonStyle::standard(26), this)) {
    setObjectName(QStringLiteral("popover.header"));
    QHBoxLayout *row = rowOf(this, 12);
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setAccessibleName(QString());
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);
    // The product's name as written; it has no translation.
    m_title->setText(QStringLiteral("Zorvane"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title);
    // The stretch takes up the spare width and so pushes the settings button to the far end.
    row->addStretch(1);
    m_settings->setObjectName(QStringLiteral("popover.settingsButton"));
    m_settings->setSymbol(QStringLiteral("gearshape"));
    m_settings->setForeground(ThemeColor::secondary());
    row->addWidget(m_settings);
    // The router is looked up at each click; while there is none, the click does nothing.
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (WindowRouter *router = m_controller.state().environment().router)
            router->openWindow(QString::fromLatin1(WindowRouter::settingsWindowID));
    });
    followLanguageAndScale(controller, this, [this] { refresh(); });
    refresh();
}

void PopoverHeaderBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    // The icon is drawn a little larger than its slot, so it overhangs the slot on every side.
    const int side = qRound(appIconSize(scale));
    m_icon->setFixedSize(side, side);
    // The side is in logical pixels, and the device ratio asks for enough detail on dense screens:
    // a side of 32 at ratio 2 requests 64 by 64 physical pixels.
    m_icon->setPixmap(Symbols::appIcon().pixmap(QSize(side, side), devicePixelRatioF()));
    // Half of the extra icon size lies on the title's side, so it is taken off the gap to keep the
    // title 12 from the slot's edge. With an icon of 32 and a slot of 26, the spacing would be 12
    // - 3 = 9.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()))
        row->setSpacing(12 - qRound((appIconSize(scale) - iconFrameSize(scale)) / 2));
    m_title->setFont(Theme::font(titleFontSize(scale), QFont::DemiBold));
    m_settings->setButtonStyle(HoverIconButtonStyle::standard(barButtonSize(scale)));
    m_settings->setFont(Theme::font(iconFontSize(scale)));
    m_settings->setSymbolSize(iconFontSize(scale));
    setHint(m_settings, text("popover.settings.help"));
}

// The back button is a child of the slot, so m_backSlot must stay declared before m_back in the
// class. The trail is made without a parent and gets its owner only when it is handed to the
// scroll area.
BreadcrumbBar::BreadcrumbBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_backSlot(new QWidget(this)),
      m_back(new HoverButton(HoverIconButtonStyle::standard(26), m_backSlot)),
      m_scroll(new QScrollArea(this)), m_trail(new QWidget), m_row(rowOf(this, 6)) {
    setObjectName(QStringLiteral("popover.breadcrumbs"));
    auto *slot = rowOf(m_backSlot, 0);
    slot->addWidget(m_back, 0, Qt::AlignCenter);
    m_back->setObjectName(QStringLiteral("popover.breadcrumbBack"));
    m_back->setSymbol(QStringLiteral("chevron.left"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_controller.store().goBack(); });
    m_row->addWidget(m_backSlot);

    // A long trail scrolls sideways rather than wrapping; the pointer or the trackpad moves it.
    m_scroll->setObjectName(QStringLiteral("popover.breadcrumbTrail"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The trail keeps its own width instead of being squeezed into the viewport, which is what
    // lets it scroll. In return, refresh() has to size it by hand.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_trail->setAutoFillBackground(false);
    // From here on the scroll area owns the trail and deletes it.
    m_scroll->setWidget(m_trail);
    // The trail takes all spare width, so the run-all button that refresh() appends sits at the
    // far end.
    m_row->addWidget(m_scroll, 1);

    CommandStore &store = controller.store();
    connect(&store, &CommandStore::navigationPathChanged, this, &BreadcrumbBar::refresh);
    // A changed command can alter a crumb's name or whether run-all is offered even when the path
    // stays the same.
    connect(&store, &CommandStore::commandsChanged, this, &BreadcrumbBar::refresh);
    followLanguageAndScale(controller, this, [this] { refresh(); });
    refresh();
}

// Relies on children being listed in the order refresh() creates them. The separators are not
// HoverButtons and drop out. The pointers hold only until the next refresh, which deletes these
// buttons.
QList<HoverButton *> BreadcrumbBar::crumbs() const {
    return m_trail->findChildren<HoverButton *>(QString(), Qt::FindDirectChildrenOnly);
}

// Brings sizes and texts up to date, then rebuilds the trail and the run-all button from scratch.
// The order matters: old layout, old widgets, new crumbs, showing them, measuring, and last the
// scroll position.
void BreadcrumbBar::refresh() {
    CommandStore &store = m_controller.store();
    const UIScale scale = store.uiScale();
    m_backSlot->setFixedWidth(qRound(iconFrameSize(scale)));
    m_back->setButtonStyle(HoverIconButtonStyle::standard(rowButtonSize(scale)));
    m_back->setFont(Theme::font(rowButtonGlyphSize(scale), QFont::Medium));
    m_back->setSymbolSize(rowButtonGlyphSize(scale));
    setHint(m_back, text("popover.breadcrumbs.back"));

    // Deleting a layout leaves its widgets alive, so the crumbs and separators are deleted
    // separately on the next line. The layout has to go first in any case, because rowOf() needs a
    // widget without one.
    delete m_trail->layout();
    qDeleteAll(m_trail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    QHBoxLayout *trail = rowOf(m_trail, 4);
    const HoverPillButtonStyle crumbStyle{ThemeColor::primary(), 0, 0.12, 0, 6, 4, 6};
    // Adds one button at the end of the trail. The last folder gets the heavier font and the
    // primary colour; the root is always passed as not last and so keeps the quieter look.
    const auto addCrumb = [&](const QString &title, bool last, const QString &objectName) {
        auto *crumb = new HoverButton(crumbStyle, m_trail);
        crumb->setObjectName(objectName);
        // A name of any length: Qt reads a button's whole title for its shortcut letter.
        crumb->setText(TextBounds::head(title, TextBounds::hintLimit));
        crumb->setFont(Theme::font(bodyFontSize(scale), last ? QFont::Medium : QFont::Normal));
        crumb->setForeground(last ? ThemeColor::primary() : ThemeColor::secondary());
        trail->addWidget(crumb);
        return crumb;
    };
    HoverButton *root =
        addCrumb(text("popover.breadcrumbs.root"), false, QStringLiteral("popover.breadcrumbRoot"));
    connect(root, &QAbstractButton::clicked, this, [this] { m_controller.goToTopLevel(); });
    const QList<CommandItem> along = store.itemsAlong(store.navigationPath());
    // For folders A, B and C this adds a separator and a crumb for each, at indexes 0, 1 and 2.
    // Only C, at 3 - 1 = 2, is marked as last.
    for (qsizetype i = 0; i < along.size(); ++i) {
        auto *separator = new SymbolView(QStringLiteral("chevron.right"), crumbSeparatorSize,
                                         ThemeColor::tertiary(), m_trail);
        trail->addWidget(separator);
        HoverButton *crumb = addCrumb(along.at(i).name, i == along.size() - 1,
                                      QStringLiteral("popover.crumb.") + along.at(i).name);
        // The index is captured by value and counts folders only, so the first folder below the
        // root is 0. The root has its own handler above.
        connect(crumb, &QAbstractButton::clicked, this,
                [this, i] { m_controller.store().navigateToBreadcrumb(i); });
    }
    // Made while the bar may already be on screen: shown now, so the trail is measured with them.
    for (QWidget *child : m_trail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // Sizes the trail to its new contents, since the scroll area will not; the bar's height then
    // follows the crumbs' height.
    m_trail->adjustSize();
    m_scroll->setFixedHeight(m_trail->sizeHint().height());
    // The folder shown is the end of the trail: keep it in view.
    m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->maximum());

    // Deleting null is harmless on the first pass. The QPointer clears itself when the button
    // dies, so runAllButton() returns null if no new one is made below.
    delete m_runAll;
    if (m_controller.offersRunAll()) {
        m_runAll = new HoverButton(HoverPillButtonStyle{}, this);
        m_runAll->setObjectName(QStringLiteral("popover.runAllButton"));
        m_runAll->setText(text("popover.run_all"));
        m_runAll->setSymbol(QStringLiteral("play.square.stack"));
        m_runAll->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
        connect(m_runAll, &QAbstractButton::clicked, this, &BreadcrumbBar::runAll);
        m_row->addWidget(m_runAll);
    }
}

void BreadcrumbBar::runAll() {
    m_controller.runAllOfBrowsedFolder();
}

SearchBar::SearchBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_glyph(new SymbolView(QStringLiteral("magnifyingglass"), 12, ThemeColor::secondary(), this)),
      m_field(new QLineEdit(this)),
      m_clear(new HoverButton(HoverIconButtonStyle::standard(clearButtonSize), this)) {
    setObjectName(QStringLiteral("popover.searchBar"));
    QHBoxLayout *row = rowOf(this, 12);
    row->addWidget(m_glyph);
    m_field->setObjectName(QStringLiteral("popover.searchField"));
    m_field->setFrame(false);
    QPalette plain = m_field->palette();
    // A transparent base lets whatever lies behind the field show through.
    plain.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(plain);
    // The filter lets the bar see the field's focus events and report them to the state.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_clear->setObjectName(QStringLiteral("popover.searchClearButton"));
    m_clear->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_clear->setForeground(ThemeColor::secondary());
    row->addWidget(m_clear);

    PopoverState &state = controller.state();
    // textEdited is emitted for the user's edits but not for setText(), so text put in by
    // followText() is not written back to the state.
    connect(m_field, &QLineEdit::textEdited, this,
            [this](const QString &value) { m_controller.state().setSearchText(value); });
    // The field is emptied by way of the state, whose change signal leads to followText(), which
    // also hides this button.
    connect(m_clear, &QAbstractButton::clicked, this,
            [this] { m_controller.state().setSearchText(QString()); });
    connect(&state, &PopoverState::searchTextChanged, this, &SearchBar::followText);
    connect(&state, &PopoverState::searchFocusedChanged, this, &SearchBar::applyFocus);
    // Each opening asks for the focus again, even when the state already says the field has it.
    if (PopoverKeyboardBridge *bridge = state.environment().keyboardBridge)
        connect(bridge, &PopoverKeyboardBridge::openCountChanged, this, &SearchBar::applyFocus);
    followLanguageAndScale(controller, this, [this] { refresh(); });
    refresh();
    // The state may already hold a text, and refresh() sets neither the field's text nor the clear
    // button's visibility.
    followText();
}

void SearchBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    // The member is declared as a plain QWidget, but the constructor always stores a SymbolView in
    // it, which makes this cast valid.
    auto *glyph = static_cast<SymbolView *>(m_glyph);
    glyph->setGlyphSize(bodyFontSize(scale));
    glyph->setSlotWidth(iconFrameSize(scale));
    m_field->setFont(Theme::font(bodyFontSize(scale)));
    m_field->setPlaceholderText(text("popover.search.placeholder"));
    m_field->setAccessibleName(text("popover.search.placeholder"));
    m_clear->setFont(Theme::font(smallFontSize(scale)));
    m_clear->setSymbolSize(smallFontSize(scale));
    m_clear->setAccessibleName(text("popover.search.clear"));
}

void SearchBar::followText() {
    // The comparison keeps the cursor in place while typing, because setText() would move it to
    // the end. Inserting b into "ac" sends "abc" to the state, which echoes "abc"; the field
    // already holds it and is left alone.
    const QString &searchText = m_controller.state().searchText();
    if (m_field->text() != searchText)
        m_field->setText(searchText);
    // Shown for any text at all, spaces included: they are what the list ignores, not what the field holds.
    m_clear->setVisible(!searchText.isEmpty());
}

// Only ever gives focus to the field; a state that turns to false does not take it away. A request
// made while the field is hidden is passed over here and picked up by showEvent().
void SearchBar::applyFocus() {
    if (m_controller.state().isSearchFocused() && !m_field->hasFocus() && m_field->isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
}

void SearchBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    applyFocus();
}

// Mirrors the field's real focus into the state. On gaining focus the focused variable is cleared
// first, so the state does not name two focused inputs. The applyFocus() this may set off stops at
// once, as the field already has the focus. The events are only observed: the base class's result
// lets them go on to the field.
bool SearchBar::eventFilter(QObject *watched, QEvent *event) {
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
