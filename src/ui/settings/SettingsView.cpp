/*
 * Builds the settings page as one column of sections in a scroll area and keeps two things in
 * sight: the control that has the focus and a message line that has just appeared. The sections
 * share the controller made by the view. The constructor needs its order: sections first, then
 * their place inside the window, then the Tab order and the picker filters, which rest on the
 * finished focus chain. At debug level the view also logs screen rectangles, through queued calls
 * that read the geometry once pending work has settled.
 */
#include "ui/settings/SettingsView.h"

#include "app/UpdateManager.h"
#include "app/WindowRouter.h"
#include "ui/common/WheelGuard.h"
#include "ui/common/WindowKeys.h"
#include "ui/settings/ExecutionSection.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/HistorySection.h"
#include "ui/settings/LanguageSection.h"
#include "ui/settings/PermissionsSection.h"
#include "ui/settings/StorageSection.h"
#include "ui/settings/UpdatesSection.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Where the window's controls and an open picker's rows are on screen, at debug level, so a test driving
// the running application can point at them. Names and interface texts only.
Q_LOGGING_CATEGORY(placesLog, "zorvane.settings.places", QtInfoMsg)

void logPlace(const QString &what, const QWidget *widget, const QRect &rect) {
    // Only the corner is mapped, the size is kept: a rect at 0,0 of 80 by 24 in a widget whose
    // corner is at 300,200 on screen is logged as 300 200 80 24.
    const QRect global(widget->mapToGlobal(rect.topLeft()), rect.size());
    qCDebug(placesLog).noquote() << what << "at" << global.x() << global.y() << global.width()
                                 << global.height();
}

} // namespace

SettingsView::SettingsView(SettingsController::Services services, QWidget *parent)
    : QWidget(parent), m_controller(new SettingsController(std::move(services), this)),
      m_scrollArea(new QScrollArea(this)) {
    setObjectName(QStringLiteral("settings"));
    setFixedSize(frameWidth, frameHeight);

    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it and
    // the sections in it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settings.page"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 18, 20, 20);
    pageLayout->setSpacing(18);
    // The order here is both the order on the page and, through focusChain(), the Tab order.
    m_sections = {new GeneralSection(*m_controller, page),   new LanguageSection(*m_controller, page),
                  new ExecutionSection(*m_controller, page), new PermissionsSection(*m_controller, page),
                  new UpdatesSection(*m_controller, page),   new StorageSection(*m_controller, page),
                  new HistorySection(*m_controller, page)};
    for (SettingsSection *section : std::as_const(m_sections)) {
        pageLayout->addWidget(section);
        // Once the page has laid out the line's row.
        connect(section, &SettingsSection::messageShown, this, &SettingsView::bringIntoView,
                Qt::QueuedConnection);
    }
    // Takes up spare height, so the sections stay together at the top when the page is shorter
    // than the frame.
    pageLayout->addStretch();

    m_scrollArea->setObjectName(QStringLiteral("settings.scrollArea"));
    m_scrollArea->setWidget(page);
    // The page follows the width of the viewport. With the horizontal bar off, wider content could
    // not be scrolled to.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls to whatever the keyboard reaches, so the area itself needs no focus stop.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);

    // setTabOrder() links two widgets of the same window, so this comes after the page is in the
    // scroll area. Controls a, b, c give the links a to b and b to c; a chain of none or one gives
    // no link.
    const QList<QWidget *> chain = focusChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    WheelGuard::protect(this);
    // Like any preferences window on this desktop; an open picker takes Escape for itself.
    WindowKeys::onCloseKeys(this, true, [this] { window()->close(); });
    // The signal covers the whole application, so keepInView() also gets widgets of other windows
    // and null, and has to sort them out.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepInView(now); });
    connect(m_controller, &SettingsController::languageChanged, this, &SettingsView::retranslate);
    // The signal only covers later changes; this call sets the first texts.
    retranslate();

    // Asked once, at construction: turning the category on later brings the places logged by
    // showEvent(), but not those that follow scrolling, a language change or an opened picker.
    if (placesLog().isDebugEnabled()) {
        connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &SettingsView::logPlacesLater);
        connect(m_controller, &SettingsController::languageChanged, this, &SettingsView::logPlacesLater);
        // A picker's list is a window of its own, shown anew each time the picker opens.
        for (QWidget *control : chain)
            if (auto *picker = qobject_cast<QComboBox *>(control))
                picker->view()->window()->installEventFilter(this);
    }
}

SettingsView::~SettingsView() = default;

// The view comes back without a parent, so the caller takes ownership. Fields not set here keep
// the defaults of Services.
QWidget *SettingsView::make(const WindowEnvironment &environment) {
    SettingsController::Services services;
    services.store = environment.store;
    services.localization = environment.localization;
    services.hotKeyManager = environment.hotKeyManager;
    services.launchAtLogin = environment.launchAtLogin;
    services.updater = UpdateManager::shared().controller();
    services.versionText = UpdateManager::versionText();
    return new SettingsView(std::move(services));
}

// Joins the chains of the sections in page order, so the update check button is followed directly
// by the first button of the storage section.
QList<QWidget *> SettingsView::focusChain() const {
    QList<QWidget *> chain;
    for (const SettingsSection *section : m_sections)
        chain += section->focusChain();
    return chain;
}

void SettingsView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    logPlacesLater();
}

// The filter is installed only on the windows of picker lists, which is what makes the static_cast
// valid. The event is only watched, and the picker still gets it. The QPointer turns null if the
// picker goes before the queued call runs, and logPickerRows() checks for that.
bool SettingsView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show)
        if (auto *picker = qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget()))
            // The picker places and scrolls its list after showing it.
            QMetaObject::invokeMethod(
                this, [this, picker = QPointer(picker)] { logPickerRows(picker); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Queued, so that several changes in one turn of the event loop are finished before the places are
// read.
void SettingsView::logPlacesLater() {
    if (placesLog().isDebugEnabled())
        QMetaObject::invokeMethod(this, &SettingsView::logPlaces, Qt::QueuedConnection);
}

// The view may have been hidden between the request and this queued call.
void SettingsView::logPlaces() const {
    if (!isVisible())
        return;
    // Only what the page shows whole: a control scrolled out of view cannot be pointed at.
    const QWidget *viewport = m_scrollArea->viewport();
    // In screen coordinates, as are the control rects it is compared with. In a viewport 680 high,
    // a control 24 high that starts at 670 would end at 694 and is left out.
    const QRect shown(viewport->mapToGlobal(QPoint()), viewport->size());
    for (const QWidget *control : focusChain()) {
        const QRect place(control->mapToGlobal(QPoint()), control->size());
        if (control->isVisible() && shown.contains(place))
            logPlace("settings control " + control->objectName(), control, control->rect());
    }
}

// Runs queued after the list was shown, so the picker may be gone or the list closed again by now.
void SettingsView::logPickerRows(const QComboBox *picker) const {
    if (!picker || !picker->view()->isVisible())
        return;
    const QAbstractItemView *list = picker->view();
    const QRect shown = list->viewport()->rect();
    for (int row = 0; row < picker->count(); ++row) {
        // A row may reach under the list's frame; what shows of it is where it can be pointed at.
        const QRect place =
            list->visualRect(picker->model()->index(row, picker->modelColumn())).intersected(shown);
        // A row without text has nothing to be named by in the log. A row that shows 2 pixels or
        // less is skipped, one that shows 3 is logged.
        if (!picker->itemText(row).isEmpty() && place.height() > 2)
            logPlace("settings picker " + picker->objectName() + " row " + picker->itemText(row),
                     list->viewport(), place);
    }
}

void SettingsView::retranslate() {
    const QString title = m_controller->string("window.settings");
    setAccessibleName(title);
    m_scrollArea->setAccessibleName(title);
}

// The new line has no settled geometry until the pending layout requests are handled, and
// scrolling before that would aim at the old place. The line may have been hidden again since the
// signal was queued, hence the check against the page, which holds even while the window itself is
// closed.
void SettingsView::bringIntoView(QWidget *line) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (line->isVisibleTo(m_scrollArea->widget()))
        m_scrollArea->ensureWidgetVisible(line, 0, 24);
}

// Null means that no widget of the application has the focus. An open picker's list is a window of
// its own, so it fails the ancestor test and does not scroll the page.
void SettingsView::keepInView(QWidget *focused) {
    if (focused && m_scrollArea->widget()->isAncestorOf(focused))
        m_scrollArea->ensureWidgetVisible(focused, 0, 24);
}
