/*
 * Lays two layers over each other in one slot, badges and hover buttons, and shows one of them at
 * a time. showBadges and showButtons compare their input with what was last shown and lay out
 * again only on a difference, while setHovered merely swaps which layer is visible. Changes of
 * scale or content end in updateGeometry, which has the parent layout ask for the size again, and
 * placeLayers, which sets both layers against the right edge. Clicks leave as signals that carry
 * no command, so the receiver must know which row it is connected to.
 */
#include "ui/popover/list/RowAccessories.h"

#include "core/l10n/L10n.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Keycap.h"
#include "ui/common/Symbols.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

constexpr qreal buttonCornerRadius = 6;
constexpr qreal buttonHoverOpacity = 0.14;
constexpr qreal deleteHoverOpacity = 0.18;

// Takes every click that lands between its buttons, so such a click neither runs nor selects the row.
class ButtonStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // QWidget's own handlers ignore mouse events, which passes them on to the parent; accepting
    // them ends the trip here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
};

// Fixed in both directions, so the badge layout neither stretches nor shrinks the text from its
// size hint.
ElidedLabel *badgeText(const QString &objectName, QWidget *parent) {
    auto *label = new ElidedLabel(ThemeColor::secondary(), parent);
    label->setObjectName(objectName);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

// The two layers sit in no layout of this widget, since a layout would put them side by side;
// placeLayers gives them their geometry instead. The calls at the end touch every badge and
// button, so they have to come after all of them are built.
RowAccessories::RowAccessories(QWidget *parent)
    : QWidget(parent), m_badges(new QWidget(this)), m_buttons(new ButtonStrip(this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_badges->setObjectName(QStringLiteral("badges"));
    m_buttons->setObjectName(QStringLiteral("buttons"));

    auto *badges = new QHBoxLayout(m_badges);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(8);
    m_confirmation = new SymbolView(QStringLiteral("exclamationmark.shield"), 11,
                                    ThemeColor::named(Theme::NamedColor::orange), m_badges);
    m_confirmation->setObjectName(QStringLiteral("badge.confirmation"));
    m_variables = badgeText(QStringLiteral("badge.variables"), m_badges);
    // Symbol and count share a widget of their own, so one call hides both, and they sit 2 pixels
    // apart while the badges sit 8 apart.
    m_subcommands = new QWidget(m_badges);
    m_subcommands->setObjectName(QStringLiteral("badge.subcommands"));
    auto *subcommands = new QHBoxLayout(m_subcommands);
    subcommands->setContentsMargins(0, 0, 0, 0);
    subcommands->setSpacing(2);
    m_subcommandSymbol =
        new SymbolView(QStringLiteral("arrow.triangle.branch"), 10, ThemeColor::secondary(), m_subcommands);
    m_subcommandCount = badgeText(QStringLiteral("badge.subcommandCount"), m_subcommands);
    subcommands->addWidget(m_subcommandSymbol);
    subcommands->addWidget(m_subcommandCount);
    m_terminal = badgeText(QStringLiteral("badge.terminal"), m_badges);
    // The symbol given here is only a start value; showBadges puts in the mode's own whenever the
    // badge is to show.
    m_mode = new SymbolView(QStringLiteral("macwindow"), 11, ThemeColor::secondary(), m_badges);
    m_mode->setObjectName(QStringLiteral("badge.mode"));
    m_keycap = new Keycap(QString(), 11, m_badges);
    m_keycap->setObjectName(QStringLiteral("badge.keycap"));
    for (QWidget *badge : std::initializer_list<QWidget *>{m_confirmation, m_variables, m_subcommands,
                                                           m_terminal, m_mode, m_keycap})
        badges->addWidget(badge, 0, Qt::AlignVCenter);

    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    // The buttons have no object names yet; showButtons supplies them once it knows the row's
    // name.
    m_browse = makeButton(QStringLiteral("chevron.right"), false, &RowAccessories::browseClicked);
    m_moveUp = makeButton(QStringLiteral("chevron.up"), false, &RowAccessories::moveUpClicked);
    m_moveDown = makeButton(QStringLiteral("chevron.down"), false, &RowAccessories::moveDownClicked);
    m_edit = makeButton(QStringLiteral("pencil"), false, &RowAccessories::editClicked);
    m_delete = makeButton(QStringLiteral("trash"), true, &RowAccessories::deleteClicked);
    for (HoverButton *button : {m_browse, m_moveUp, m_moveDown, m_edit, m_delete})
        buttons->addWidget(button);
    retranslate();
    setScale(UIScale::comfortable);
    setHovered(false);
}

// Builds a button inside the strip and connects its click straight to the signal passed as
// `clicked`. The destructive kind is red with a stronger hover opacity, 0.18 in place of 0.14. The
// size is whatever m_buttonSize holds at the time, and setScale replaces it later.
HoverButton *RowAccessories::makeButton(const QString &symbol, bool destructive,
                                        void (RowAccessories::*clicked)()) {
    const HoverIconButtonStyle style{
        m_buttonSize, destructive ? ThemeColor::named(Theme::NamedColor::red) : ThemeColor::primary(),
        destructive ? deleteHoverOpacity : buttonHoverOpacity, buttonCornerRadius};
    auto *button = new HoverButton(style, m_buttons);
    button->setSymbol(symbol);
    connect(button, &HoverButton::clicked, this, clicked);
    return button;
}

void RowAccessories::retranslate() {
    setHint(m_browse, L10n::string(QStringLiteral("popover.hover.open_subcommands")));
    setHint(m_moveUp, L10n::string(QStringLiteral("popover.context.move_up")));
    setHint(m_moveDown, L10n::string(QStringLiteral("popover.context.move_down")));
    setHint(m_edit, L10n::string(QStringLiteral("popover.hover.edit")));
    setHint(m_delete, L10n::string(QStringLiteral("popover.hover.delete")));
}

void RowAccessories::setScale(UIScale scale) {
    // Kept in a member because sizeHint takes the slot's height from it.
    m_buttonSize = rowButtonSize(scale);
    const QFont small = Theme::font(smallFontSize(scale));
    const QFont smallFixed = Theme::font(smallFontSize(scale), QFont::Normal, true);
    m_confirmation->setGlyphSize(smallFontSize(scale));
    m_variables->setFont(smallFixed);
    m_subcommandSymbol->setGlyphSize(countFontSize(scale));
    m_subcommandCount->setFont(smallFixed);
    m_terminal->setFont(small);
    m_mode->setGlyphSize(smallFontSize(scale));
    m_keycap->setFontSize(shortcutFontSize(scale));
    for (HoverButton *button : {m_browse, m_moveUp, m_moveDown, m_edit, m_delete}) {
        // Only the size is replaced in the style read back from the button, so the colour, hover
        // opacity and corner radius from makeButton stay, the red of the delete button included.
        auto style = std::get<HoverIconButtonStyle>(button->buttonStyle());
        style.size = m_buttonSize;
        button->setButtonStyle(style);
        button->setSymbolSize(rowButtonGlyphSize(scale));
        button->setFont(Theme::font(rowButtonGlyphSize(scale), QFont::Medium));
    }
    // This only tells the parent layout that the hint may have changed. If the slot keeps its
    // size, no resize event follows, so the layers are placed directly as well.
    updateGeometry();
    placeLayers();
}

void RowAccessories::showBadges(const RowContent::Badges &badges) {
    // A row given another command mostly shows the same badges: only a change lays the row out again.
    if (m_shownBadges == badges)
        return;
    m_shownBadges = badges;
    m_confirmation->setVisible(badges.confirmation);
    // A badge without a value is hidden and keeps its old text, which is written again before it
    // next matters. Three variables read as {3}.
    m_variables->setVisible(badges.variableCount.has_value());
    if (badges.variableCount)
        m_variables->setText(QStringLiteral("{%1}").arg(*badges.variableCount));
    m_subcommands->setVisible(badges.subcommandCount.has_value());
    if (badges.subcommandCount)
        m_subcommandCount->setText(QString::number(*badges.subcommandCount));
    // This badge has no visibility switch, as RowContent fills in a terminal name for every
    // command.
    m_terminal->setText(badges.terminalName);
    m_mode->setVisible(badges.modeSymbol.has_value());
    if (badges.modeSymbol) {
        m_mode->setName(*badges.modeSymbol);
        m_mode->setToolTip(badges.modeHelp);
        m_mode->setAccessibleName(badges.modeHelp);
    }
    m_keycap->setVisible(badges.keycap.has_value());
    if (badges.keycap)
        m_keycap->setLabel(*badges.keycap);
    updateGeometry();
    placeLayers();
}

// There are three outcomes: the same name and buttons return at once, a new name alone only
// renames the buttons, and different buttons are shown or hidden and laid out anew.
void RowAccessories::showButtons(const QString &name, const RowContent::Buttons &buttons) {
    // Every row is shown again at each key, mostly as it was: only a change lays the row out again.
    const bool sameButtons = m_buttonsName && m_shownButtons == buttons;
    // Before the first call m_buttonsName is empty, so the default value in m_shownButtons is not
    // mistaken for something already laid out.
    if (sameButtons && m_buttonsName == name)
        return;
    // The names end in the row's name: a row called build gets popover.editButton.build.
    if (m_buttonsName != name) {
        m_browse->setObjectName(QStringLiteral("popover.browseButton.") + name);
        m_moveUp->setObjectName(QStringLiteral("popover.moveUpButton.") + name);
        m_moveDown->setObjectName(QStringLiteral("popover.moveDownButton.") + name);
        m_edit->setObjectName(QStringLiteral("popover.editButton.") + name);
        m_delete->setObjectName(QStringLiteral("popover.deleteButton.") + name);
    }
    m_buttonsName = name;
    m_shownButtons = buttons;
    // Another command with the same buttons keeps the strip as it is laid out.
    if (sameButtons)
        return;
    // Edit and delete are not switched here, since every row offers them.
    m_browse->setVisible(buttons.browse);
    m_moveUp->setVisible(buttons.moveUp);
    m_moveDown->setVisible(buttons.moveDown);
    updateGeometry();
    placeLayers();
}

// No layout call is needed: only the layer itself is hidden, not its children, so its size hint
// stays the same and both layers keep their place.
void RowAccessories::setHovered(bool hovered) {
    // A hidden layer takes no pointer input, so only the buttons of a hovered row can be clicked.
    m_badges->setVisible(!hovered);
    m_buttons->setVisible(hovered);
}

// The wider layer decides the width, hidden or not. Five buttons 26 wide with gaps of 2 take 138,
// so badges 90 wide still ask for 138.
QSize RowAccessories::sizeHint() const {
    const int width = std::max(m_badges->sizeHint().width(), m_buttons->sizeHint().width());
    return {width, qRound(m_buttonSize)};
}

void RowAccessories::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeLayers();
}

// Aligns both layers to the right edge. In a slot 138 wide, a layer that wants 90 starts at 48;
// one that wants more than the slot has is cut to the slot's width and starts at 0.
void RowAccessories::placeLayers() {
    for (QWidget *layer : {m_badges, m_buttons}) {
        const int width = std::min(layer->sizeHint().width(), this->width());
        layer->setGeometry(this->width() - width, 0, width, height());
    }
}
