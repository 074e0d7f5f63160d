/*
 * Builds the popover as one column of sections and keeps its size, notices, focus order and
 * appearance in step with the state. The constructor connects the signals and then runs
 * buildSections(), which makes the sections once; later changes go through the refresh methods,
 * which alter what is already there. Heights are settled centrally in refreshHeights(), which
 * shares the available height between banners and list. m_building and the null check on
 * m_listFrame keep events that arrive early from refreshing a half-built view.
 */
#include "ui/popover/MenuBarPopoverView.h"

#include "app/AvailableHeight.h"
#include "app/HotKeyManager.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/Theme.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverFit.h"
#include "ui/popover/SearchField.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The interface's own texts as the popover shows them, at debug level, so a test driving the running
// application can see a change of language. Only fixed interface texts: never a command, a value or output.
Q_LOGGING_CATEGORY(textsLog, "zorvane.popover.texts", QtInfoMsg)

void logVisibleTexts(const QWidget &popover) {
    // Leaves before the searches below, which would otherwise walk the widget tree at each show
    // for nothing.
    if (!textsLog().isDebugEnabled())
        return;
    const auto log = [&popover](const QWidget *control, const QString &name, const QString &text) {
        // isVisibleTo() asks whether the control would be seen if the popover were, so the answer
        // does not depend on the popover's own window being on screen yet.
        if (control && control->isVisibleTo(&popover))
            qCDebug(textsLog).noquote() << "popover text" << name << '"' + text + '"';
    };
    const auto *search = popover.findChild<SearchField *>(QStringLiteral("popover.searchField"));
    log(search, QStringLiteral("search"), search ? search->hint() : QString());
    const auto *add = popover.findChild<QAbstractButton *>(QStringLiteral("popover.addButton"));
    log(add, QStringLiteral("add"), add ? add->text() : QString());
    const auto *quit = popover.findChild<QWidget *>(QStringLiteral("popover.quitButton"));
    log(quit, QStringLiteral("quit"), quit ? hintText(quit) : QString());
    const auto *empty = popover.findChild<QWidget *>(QStringLiteral("popover.emptyState"));
    const auto *emptyTitle = empty ? empty->findChild<QLabel *>(QStringLiteral("title")) : nullptr;
    log(emptyTitle, QStringLiteral("empty"), emptyTitle ? emptyTitle->text() : QString());
}

// A one-pixel line across the popover between its parts.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The colour is read from the palette at each paint, so a divider needs no part in
    // applyAppearance().
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), Theme::hairlineStrokeColor(palette()));
    }
};

QVBoxLayout *columnOf(QWidget *widget) {
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// A row holding one bar: 16 in from the left, `right` from the right, `vertical` above and below.
QWidget *barRow(QWidget *bar, int right, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, right, 8);
    layout->addWidget(bar);
    return row;
}

// Lets a caller replace some sections and leave the others unset, which then take the standard
// ones.
template <typename T> T orDefault(T given, T fallback) {
    return given ? given : fallback;
}

} // namespace

// The controller and the banner actions are built on *m_state, so the state has to be constructed
// before them.
MenuBarPopoverView::MenuBarPopoverView(const WindowEnvironment &environment, Options options, QWidget *parent)
    : QWidget(parent), m_state(std::make_unique<PopoverState>(environment, options.preview)),
      m_controller(std::make_unique<PopoverController>(*m_state)),
      m_bannerActions(std::make_unique<PopoverBannerActions>(*m_state, std::move(options.bannerServices))) {
    setObjectName(QStringLiteral("popover.content"));
    setAccessibleName(QStringLiteral("Zorvane"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    const PopoverSectionFactories standard = PopoverSectionFactories::standard();
    m_sections.header = orDefault(options.sections.header, standard.header);
    m_sections.breadcrumbBar = orDefault(options.sections.breadcrumbBar, standard.breadcrumbBar);
    m_sections.searchBar = orDefault(options.sections.searchBar, standard.searchBar);
    m_sections.commandList = orDefault(options.sections.commandList, standard.commandList);
    m_sections.footer = orDefault(options.sections.footer, standard.footer);
    m_sections.folderConfirmation =
        orDefault(options.sections.folderConfirmation, standard.folderConfirmation);
    m_sections.folderVariablePrompt =
        orDefault(options.sections.folderVariablePrompt, standard.folderVariablePrompt);
    m_column = columnOf(this);
    m_hintOverlay = new HintOverlay(this, std::move(options.hintScheduler));

    CommandStore &store = m_state->store();
    PopoverState &state = *m_state;
    const auto onNavigation = [this] {
        refreshNavigation();
        refreshHeights();
    };
    connect(&store, &CommandStore::navigationPathChanged, this, onNavigation);
    connect(&store, &CommandStore::commandsChanged, this, onNavigation);
    connect(&store, &CommandStore::showWelcomeNoticeChanged, this, &MenuBarPopoverView::refreshWelcome);
    // The list holds pointers to members of one type, so a signal added here must have the same
    // signature as the others.
    for (auto signal :
         {&CommandStore::lastErrorChanged, &CommandStore::storageErrorMessageChanged,
          &CommandStore::externalErrorMessageChanged, &CommandStore::runningBackgroundJobsChanged,
          &CommandStore::lastBackgroundOutputChanged, &CommandStore::shellProfileEnabledNoticeChanged,
          &CommandStore::accessibilityFallbackNoticeChanged, &CommandStore::tmuxDetachedSessionChanged,
          &CommandStore::loadShellProfileChanged})
        connect(&store, signal, this, &MenuBarPopoverView::refreshBanners);
    connect(&state, &PopoverState::copiedBackgroundOutputChanged, this, &MenuBarPopoverView::refreshBanners);
    connect(&state, &PopoverState::searchTextChanged, this, &MenuBarPopoverView::refreshHeights);
    // Heights follow each change of a question, as those under rows alter the list's height. The
    // folder panel is touched just for the two kinds it can show.
    connect(&state, &PopoverState::questionsChanged, this, [this](PopoverState::Questions changed) {
        refreshHeights();
        if (changed & (PopoverState::Question::confirmation | PopoverState::Question::variables))
            refreshFolderPanel();
    });
    // The questions under rows are made as the list lays itself out.
    connect(&state, &PopoverState::questionsChanged, this, &MenuBarPopoverView::refreshTabOrder,
            Qt::QueuedConnection);
    if (HotKeyManager *hotKeys = environment.hotKeyManager) {
        connect(hotKeys, &HotKeyManager::isRegisteredChanged, this, &MenuBarPopoverView::refreshWelcome);
        connect(hotKeys, &HotKeyManager::selectedPresetChanged, this, &MenuBarPopoverView::refreshWelcome);
    }
    buildSections();
    // Connected once the sections exist, since applyAppearance() uses widgets made in
    // buildSections(). Direct connections run in the order they were made, so a handler that a
    // section connected to this signal while being built runs first.
    connect(&store, &CommandStore::uiScaleChanged, this,
            [this] { applyAppearance(Appearance::Aspect::scale); });
    if (LocalizationManager *localization = environment.localization)
        connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, this,
                [this] { applyAppearance(Appearance::Aspect::language); });
}

MenuBarPopoverView::~MenuBarPopoverView() = default;

void MenuBarPopoverView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // With nothing focused, keys go to the window itself.
    window()->installEventFilter(this);
    // Runs at each show, not just the first. Installing the event filter again above is harmless:
    // Qt moves a filter that is already installed instead of calling it twice.
    m_controller->reactions().handleAppear();
    logVisibleTexts(*this);
}

void MenuBarPopoverView::keyPressEvent(QKeyEvent *event) {
    // Arrives here when the view has the focus itself or when a focused child left the key
    // unhandled.
    if (!typeIntoSearch(event))
        QWidget::keyPressEvent(event);
}

bool MenuBarPopoverView::eventFilter(QObject *watched, QEvent *event) {
    // When the view is its own window, keyPressEvent() already covers this case, so the filter
    // leaves it alone.
    if (watched == window() && watched != this && event->type() == QEvent::KeyPress &&
        typeIntoSearch(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool MenuBarPopoverView::typeIntoSearch(QKeyEvent *event) {
    // Only text: shortcuts and navigation keys keep their own meaning.
    const QString text = event->text();
    // Shift is not in the list, so a capital letter counts as text. Ctrl+A is refused for its
    // modifier, and Tab because its text is a control character.
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // While values are being asked for, typed text belongs to the prompt's fields and must not be
    // moved to the search.
    if (m_state->pendingVariablePrompt())
        return false;
    auto *search = findChild<QLineEdit *>(QStringLiteral("popover.searchField"));
    // The focus test also prevents a loop: a key the search field ignores travels up to this view
    // and would otherwise be sent back to it.
    if (!search || !search->isVisible() || search->hasFocus())
        return false;
    // Focus moves first, then a copy of the key is delivered, so the character that started the
    // search is not lost.
    search->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   ushort(event->count()));
    QCoreApplication::sendEvent(search, &copy);
    return true;
}

bool MenuBarPopoverView::event(QEvent *event) {
    // The base class handles the request first, so the layout is up to date when the heights are
    // measured. Setting heights can cause another request; the cycle ends once they come out the
    // same.
    const bool handled = QWidget::event(event);
    if (m_listFrame && !m_building && event->type() == QEvent::LayoutRequest)
        refreshHeights();
    return handled;
}

void MenuBarPopoverView::setAvailableWidth(int width) {
    // The new width is stored even when no refresh follows, so a value that arrives early is used
    // at the next one. An unchanged width costs nothing.
    if (std::exchange(m_availableWidth, width) != width && m_listFrame && !m_building)
        refreshWidth();
}

void MenuBarPopoverView::setAvailableHeight(int height) {
    if (std::exchange(m_availableHeight, height) != height && m_listFrame && !m_building)
        refreshHeights();
}

void MenuBarPopoverView::refreshWidth() {
    // On a screen narrower than the popover (a small one at a large scale factor) the popover gives up
    // width rather than reach past the screen's edge; its rows shorten their texts.
    const int width = PopoverFit::width(qRound(popoverWidth(m_state->store().uiScale())), m_availableWidth);
    // Both bounds are compared because a fixed width sets both; leaving them alone when they match
    // avoids a needless layout.
    if (width != minimumWidth() || width != maximumWidth())
        setFixedWidth(width);
}

void MenuBarPopoverView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Parts set their text colours from the palette of the widget holding them. Pushed once the new palette
    // has reached every widget under the view, not now: the view hears of it before its children, and a part
    // under a child not yet told would take the old colours.
    if (event->type() == QEvent::PaletteChange && m_listFrame && !m_building && !m_paletteRefreshQueued) {
        // The flag folds several palette changes into one queued refresh.
        m_paletteRefreshQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so a palette change arriving during the refresh queues
                // another one and is not lost.
                m_paletteRefreshQueued = false;
                applyAppearance(Appearance::Aspect::palette);
            },
            Qt::QueuedConnection);
    }
}

void MenuBarPopoverView::applyAppearance(Appearance::Aspects changed) {
    const Appearance appearance{m_state->store().uiScale(), changed};
    // The sections first, each keeping its rows, scroll position and what it remembers: the view measures
    // them only once all have followed.
    for (QWidget *section : std::as_const(m_madeSections))
        pushAppearance(section, appearance);
    // The question keeps its fields, and with them what was typed and the keyboard.
    for (QWidget *part : m_folderPanelSlot->findChildren<QWidget *>())
        pushAppearance(part, appearance);
    // The width comes before the heights, because wrapped banner texts are measured at it. The tab
    // order comes last, as it is read from where the widgets finally stand.
    refreshWidth();
    m_hintOverlay->setFontSize(smallFontSize(appearance.scale));
    restyleNotices();
    refreshHeights();
    refreshTabOrder();
}

void MenuBarPopoverView::buildSections() {
    // Held until the end of the method, so events during the build do not start refreshes on
    // widgets that do not exist yet. The refreshes at the end then run once over the finished
    // column.
    m_building = true;
    refreshWidth();
    m_hintOverlay->setFontSize(smallFontSize(m_state->store().uiScale()));
    QWidget *header = m_sections.header(*m_controller, this);
    m_column->addWidget(barRow(header, 12, this));
    m_welcomeSlot = new QWidget(this);
    columnOf(m_welcomeSlot);
    m_column->addWidget(m_welcomeSlot);

    m_breadcrumbSection = new QWidget(this);
    QVBoxLayout *breadcrumbs = columnOf(m_breadcrumbSection);
    breadcrumbs->addWidget(new Divider(m_breadcrumbSection));
    QWidget *trail = m_sections.breadcrumbBar(*m_controller, m_breadcrumbSection);
    breadcrumbs->addWidget(barRow(trail, 16, m_breadcrumbSection));
    // The folder's question sits inside the breadcrumb section, so hiding that section hides the
    // question as well.
    m_folderPanelSlot = new QWidget(m_breadcrumbSection);
    columnOf(m_folderPanelSlot);
    breadcrumbs->addWidget(m_folderPanelSlot);
    m_column->addWidget(m_breadcrumbSection);

    m_searchSection = new QWidget(this);
    QVBoxLayout *search = columnOf(m_searchSection);
    search->addWidget(new Divider(m_searchSection));
    QWidget *searchBar = m_sections.searchBar(*m_controller, m_searchSection);
    search->addWidget(barRow(searchBar, 12, m_searchSection));
    m_column->addWidget(m_searchSection);

    // Any number of jobs can run at once: past what the screen has room for, the banners scroll.
    m_bannerScroll = new QScrollArea(this);
    m_bannerScroll->setObjectName(QStringLiteral("popover.banners"));
    m_bannerScroll->setFrameShape(QFrame::NoFrame);
    m_bannerScroll->setFocusPolicy(Qt::NoFocus);
    m_bannerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The slot takes the scroll area's width, so banners wrap their texts to it and scroll in one
    // direction.
    m_bannerScroll->setWidgetResizable(true);
    m_bannerScroll->setAutoFillBackground(false);
    m_bannerScroll->viewport()->setAutoFillBackground(false);
    m_bannerSlot = new QWidget(m_bannerScroll);
    columnOf(m_bannerSlot);
    m_bannerScroll->setWidget(m_bannerSlot);
    // Takes no room until refreshHeights() has measured the banners.
    m_bannerScroll->setFixedHeight(0);
    m_column->addWidget(m_bannerScroll);

    m_column->addWidget(new Divider(this));
    m_listFrame = new QWidget(this);
    m_listFrame->setObjectName(QStringLiteral("popover.listSection"));
    m_commandList = m_sections.commandList(*m_controller, m_listFrame);
    columnOf(m_listFrame)->addWidget(m_commandList);
    m_column->addWidget(m_listFrame);
    m_column->addWidget(new Divider(this));
    QWidget *footer = m_sections.footer(*m_controller, this);
    m_column->addWidget(barRow(footer, 12, this));
    // These are the widgets the factories returned, not the rows around them: applyAppearance()
    // passes changes of scale, language and palette to them.
    m_madeSections = {header, trail, searchBar, m_commandList, footer};

    refreshWelcome();
    refreshNavigation();
    refreshBanners();
    refreshHeights();
    refreshTabOrder();
    m_building = false;
}

QList<QWidget *> MenuBarPopoverView::focusChain() const {
    QList<QWidget *> chain;
    for (QWidget *widget : findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this))
            chain.append(widget);
    // Sorts by vertical centre, then by left edge, so controls of different height on one row
    // count as level. A button 28 high at y = 10 and a field 20 high at y = 14 both have their
    // centre at 24, and the one further left comes first.
    const auto place = [this](const QWidget *widget) {
        const QPoint at = widget->mapTo(this, QPoint());
        return std::pair(at.y() + widget->height() / 2, at.x());
    };
    std::stable_sort(chain.begin(), chain.end(),
                     [&](const QWidget *a, const QWidget *b) { return place(a) < place(b); });
    return chain;
}

void MenuBarPopoverView::refreshTabOrder() {
    // Sections come and go in any order; Tab follows where they stand, not when they were made: the parts
    // just added are placed first.
    m_column->activate();
    const QList<QWidget *> chain = focusChain();
    // Links each widget to the one before it; with fewer than two there is nothing to link.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void MenuBarPopoverView::refreshHeights() {
    const QList<CommandItem> visible = m_state->visibleItems();
    const QList<QWidget *> banners =
        m_bannerSlot->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    PopoverFit::Wanted wanted;
    // The empty and no-hits faces take their own height.
    wanted.list = visible.isEmpty() ? 0 : qRound(PopoverListMetrics::listHeight(*m_state, visible));
    // The smallest useful list is one row with the padding above and below it: a row of 44 and a
    // padding of 8 would make 60.
    wanted.oneRow = qRound(rowHeight(m_state->store().uiScale())) + 2 * PopoverListMetrics::padding;
    if (!banners.isEmpty()) {
        // Before the first layout the scroll area may have no width, so the view's own fixed width
        // stands in for it.
        const int width = m_bannerScroll->width() > 0 ? m_bannerScroll->width() : minimumWidth();
        wanted.banners = m_bannerSlot->hasHeightForWidth() ? m_bannerSlot->heightForWidth(width)
                                                           : m_bannerSlot->sizeHint().height();
        // The first banner is measured alone, to tell PopoverFit how much room shows one whole.
        const QWidget *first = banners.constFirst();
        wanted.oneBanner =
            first->hasHeightForWidth() ? first->heightForWidth(width) : first->sizeHint().height();
    }
    const std::optional<int> &available = m_availableHeight;
    if (available) {
        // The height of the other parts is found by subtraction: the whole column less the heights
        // fixed for banners and list by the last pass. With 700 in all, 100 for banners and 300
        // for the list, 300 remains. An empty list is not subtracted, so the message shown in its
        // place counts among the others.
        const int whole = hasHeightForWidth() ? heightForWidth(minimumWidth()) : sizeHint().height();
        wanted.others =
            whole - m_bannerScroll->minimumHeight() - (visible.isEmpty() ? 0 : m_listFrame->minimumHeight());
    }
    const PopoverFit::Given given = PopoverFit::heights(wanted, available);
    m_bannerScroll->setFixedHeight(given.banners);
    // A scroll area without height is hidden, so it does not linger in the column as an empty
    // part.
    m_bannerScroll->setVisible(given.banners > 0);
    if (visible.isEmpty()) {
        m_listFrame->setMinimumHeight(0);
        // Undoes the fixed height of an earlier pass with rows, so the empty face can take the
        // height it asks for.
        m_listFrame->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    m_listFrame->setFixedHeight(given.list);
}
