/*
 * Shows the path to the open folder as a row of buttons, with a back button before it and, when
 * the controller offers it, a run-all button after it. Clicks leave as signals, and the bar does
 * not navigate by itself. When the store reports a new path or changed commands, refresh() throws
 * the trail away and builds it again from the store, so buttons in it live only until the next
 * refresh.
 */
#include "ui/popover/BreadcrumbBar.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/BareRow.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/Symbols.h"
#include "ui/common/TextBounds.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr qreal crumbSeparatorSize = 10;

} // namespace

// The trail is made without a parent because the scroll area takes ownership of it in setWidget
// below.
BreadcrumbBar::BreadcrumbBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_backSlot(new QWidget(this)),
      m_back(new HoverButton(HoverIconButtonStyle::standard(26), m_backSlot)),
      m_scroll(new QScrollArea(this)), m_trail(new QWidget), m_row(bareRow(this, 6)) {
    setObjectName(QStringLiteral("popover.breadcrumbs"));
    auto *slot = bareRow(m_backSlot, 0);
    slot->addWidget(m_back, 0, Qt::AlignCenter);
    m_back->setObjectName(QStringLiteral("popover.breadcrumbBack"));
    m_back->setSymbol(QStringLiteral("chevron.left"));
    connect(m_back, &QAbstractButton::clicked, this, &BreadcrumbBar::backChosen);
    m_row->addWidget(m_backSlot);

    // A long trail scrolls sideways rather than wrapping; the pointer or the trackpad moves it.
    m_scroll->setObjectName(QStringLiteral("popover.breadcrumbTrail"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The trail keeps its own size instead of being squeezed into the view, which is what lets it
    // scroll; in return refresh() has to size it by hand.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_trail->setAutoFillBackground(false);
    m_scroll->setWidget(m_trail);
    m_row->addWidget(m_scroll, 1);

    CommandStore &store = controller.store();
    connect(&store, &CommandStore::navigationPathChanged, this, &BreadcrumbBar::refresh);
    connect(&store, &CommandStore::commandsChanged, this, &BreadcrumbBar::refresh);
    // Neither signal need have fired yet, so the first trail is built here.
    refresh();
}

void BreadcrumbBar::applyAppearance(const Appearance &appearance) {
    // changed is a set of flags: sizes or texts need a rebuild, while a palette change alone only
    // needs the restyling below.
    if (appearance.changed & Appearance::sizesOrTexts)
        refresh();
    // The trail's style sheet gave every widget in it the palette in force when it was polished: polished
    // again, they take the new one.
    if (appearance.changed & Appearance::Aspect::palette)
        m_scroll->setStyleSheet(m_scroll->styleSheet());
}

QList<HoverButton *> BreadcrumbBar::crumbs() const {
    // Separators are left out by type. Children come in the order they were made, so the root is
    // first and the open folder last. The pointers go stale at the next refresh.
    return m_trail->findChildren<HoverButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void BreadcrumbBar::refresh() {
    CommandStore &store = m_controller.store();
    const UIScale scale = store.uiScale();
    // The slot has the width of the icon frame, not of the button, and the button is centred in
    // it.
    m_backSlot->setFixedWidth(qRound(iconFrameSize(scale)));
    m_back->setButtonStyle(HoverIconButtonStyle::standard(rowButtonSize(scale)));
    m_back->setFont(Theme::font(rowButtonGlyphSize(scale), QFont::Medium));
    m_back->setSymbolSize(rowButtonGlyphSize(scale));
    setHint(m_back, L10n::string(QStringLiteral("popover.breadcrumbs.back")));

    // The old layout must go first, as a widget accepts no second one while it has a layout.
    // Deleting it leaves the crumbs and separators alive, so they are deleted separately.
    delete m_trail->layout();
    qDeleteAll(m_trail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    QHBoxLayout *trail = bareRow(m_trail, 4);
    const HoverPillButtonStyle crumbStyle{ThemeColor::primary(), 0, 0.12, 0, 6, 4, 6};
    const auto addCrumb = [&](const QString &title, bool last, const QString &objectName) {
        auto *crumb = new HoverButton(crumbStyle, m_trail);
        crumb->setObjectName(objectName);
        // A name of any length: Qt reads a button's whole title for its shortcut letter.
        crumb->setText(TextBounds::head(title, TextBounds::hintLimit));
        crumb->setFont(Theme::font(bodyFontSize(scale), last ? QFont::Medium : QFont::Normal));
        // The last crumb, the folder now open, stands out by weight and colour; those before it
        // are dimmer.
        crumb->setForeground(last ? ThemeColor::primary() : ThemeColor::secondary());
        trail->addWidget(crumb);
        return crumb;
    };
    // The root is passed as not last even when the path is empty, so it keeps the dimmer look.
    HoverButton *root = addCrumb(L10n::string(QStringLiteral("popover.breadcrumbs.root")), false,
                                 QStringLiteral("popover.breadcrumbRoot"));
    connect(root, &QAbstractButton::clicked, this, &BreadcrumbBar::rootChosen);
    const QList<CommandItem> along = store.itemsAlong(store.navigationPath());
    for (qsizetype i = 0; i < along.size(); ++i) {
        auto *separator = new SymbolView(QStringLiteral("chevron.right"), crumbSeparatorSize,
                                         ThemeColor::tertiary(), m_trail);
        trail->addWidget(separator);
        HoverButton *crumb = addCrumb(along.at(i).name, i == along.size() - 1,
                                      QStringLiteral("popover.crumb.") + along.at(i).name);
        // The index is captured by value and counts from the first folder below the root: in root
        // › A › B, A sends 0 and B sends 1. Two folders of the same name are still told apart.
        connect(crumb, &QAbstractButton::clicked, this, [this, i] { Q_EMIT crumbChosen(i); });
    }
    // Made while the bar may already be on screen: shown now, so the trail is measured with them.
    for (QWidget *child : m_trail->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // Needed because the scroll area does not resize the trail; without it new crumbs would be cut
    // off at the old size.
    m_trail->adjustSize();
    // Ties the scroll area's height to the crumbs, so it follows the UI scale and leaves nothing
    // to scroll vertically.
    m_scroll->setFixedHeight(m_trail->sizeHint().height());
    // The folder shown is the end of the trail: keep it in view.
    m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->maximum());

    // Made anew at each refresh, so it picks up the current language and scale and is absent when
    // the controller does not offer it. Being added last puts it at the end of the row.
    delete m_runAll;
    if (m_controller.offersRunAll()) {
        m_runAll = new HoverButton(HoverPillButtonStyle{}, this);
        m_runAll->setObjectName(QStringLiteral("popover.runAllButton"));
        m_runAll->setText(L10n::string(QStringLiteral("popover.run_all")));
        m_runAll->setSymbol(QStringLiteral("play.square.stack"));
        m_runAll->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
        connect(m_runAll, &QAbstractButton::clicked, this, &BreadcrumbBar::runAllChosen);
        m_row->addWidget(m_runAll);
    }
}
