#include "app/WindowRouter.h"

#include "accessibility/AccessibleRole.h"
#include "app/DialogFolderChooser.h"
#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/StatusItem.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "platform/HotKeyBackend.h"
#include "platform/LoginItemService.h"
#include "platform/linux/X11Workspace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool isKnownWindow(const QString &id) {
    return id == QLatin1String(WindowRouter::editorWindowID) ||
           id == QLatin1String(WindowRouter::settingsWindowID);
}

void centre(QWidget *window, const QPoint &workPlace) {
    // The size is settled before the window is first shown, so that the centre is the content's centre.
    if (window->layout())
        window->layout()->activate();
    window->adjustSize();
    QList<QRect> areas;
    for (const StatusItem::Monitor &monitor : StatusItem::monitors())
        areas.append(monitor.available);
    const QRect frame = WindowRouter::centredFrame(window->frameGeometry().size(), workPlace, areas);
    if (frame.isNull())
        return;
    // The window's screen follows, so that its scale and the platform's placement are those of the monitor
    // it opens on.
    if (QScreen *target = QGuiApplication::screenAt(frame.center()))
        window->setScreen(target);
    window->move(frame.topLeft());
}

// Shows the window in front and gives it the keyboard, also when another application is active. A window
// the user minimised is restored first: shown and raised only, it would stay minimised. A window left open
// on another workspace comes to the one the user is on: activated there, it would leave the user with no
// window in front, or move the user away.
void present(QWidget *window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    X11Workspace::moveToCurrent(window->windowHandle());
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

WindowRouter::WindowRouter(ViewFactory viewFactory, std::unique_ptr<FolderChooser> folderChooser,
                           QObject *parent)
    : QObject(parent), m_viewFactory(std::move(viewFactory)), m_folderChooser(std::move(folderChooser)) {
    if (!m_viewFactory)
        m_viewFactory = &WindowRouter::makePlaceholderView;
    if (!m_folderChooser)
        m_folderChooser = std::make_unique<DialogFolderChooser>();
}

WindowRouter::~WindowRouter() {
    QObject::disconnect(m_languageSubscription);
    for (const auto &entry : std::as_const(m_windows))
        delete entry.second.data();
}

QWidget *WindowRouter::makePlaceholderView(const QString &id, const WindowEnvironment &) {
    auto *view = new QWidget;
    view->setObjectName(id);
    // An empty view has no size of its own, and the window takes its size from the view.
    view->setMinimumSize(480, 320);
    return view;
}

CommandStore *WindowRouter::commandStore() const {
    return m_commandStore;
}
void WindowRouter::setCommandStore(CommandStore *store) {
    m_commandStore = store;
}
LocalizationManager *WindowRouter::localization() const {
    return m_localization;
}
void WindowRouter::setLocalization(LocalizationManager *localization) {
    m_localization = localization;
}
HotKeyManager *WindowRouter::hotKeyManager() const {
    return m_hotKeyManager;
}
void WindowRouter::setHotKeyManager(HotKeyManager *manager) {
    m_hotKeyManager = manager;
}
LaunchAtLoginManager *WindowRouter::launchAtLogin() const {
    return m_launchAtLogin;
}
void WindowRouter::setLaunchAtLogin(LaunchAtLoginManager *manager) {
    m_launchAtLogin = manager;
}

void WindowRouter::subscribeToLanguageChanges() {
    QObject::disconnect(m_languageSubscription);
    if (!m_localization)
        return;
    // Queued: the windows are re-titled on the turn after the change, together with the views' redraws.
    m_languageSubscription =
        connect(m_localization.data(), &LocalizationManager::effectiveLanguageCodeChanged, this,
                &WindowRouter::refreshTitles, Qt::QueuedConnection);
}

void WindowRouter::openWindow(const QString &id) {
    // Asked first: the popover is one answer, and it is about to go.
    const QPoint place = workPlace();
    callClosePopover();
    if (!m_commandStore || !m_localization)
        return;
    if (QWidget *cached = window(id)) {
        cached->setWindowTitle(title(id));
        // A visible window stays where the user put it.
        if (!cached->isVisible())
            centre(cached, place);
        present(cached);
        return;
    }
    if (QWidget *made = makeWindow(id, place))
        present(made);
}

QRect WindowRouter::centredFrame(const QSize &size, const QPoint &workPlace,
                                 const QList<QRect> &availableAreas) {
    if (availableAreas.isEmpty())
        return {};
    QRect area = availableAreas.first();
    for (const QRect &candidate : availableAreas) {
        if (candidate.contains(workPlace)) {
            area = candidate;
            break;
        }
    }
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(area.center());
    return frame;
}

QPoint WindowRouter::workPlace() const {
    if (m_workPlace) {
        if (const std::optional<QPoint> place = m_workPlace())
            return *place;
    }
    return QCursor::pos();
}

QWidget *WindowRouter::makeWindow(const QString &id, std::optional<QPoint> place) {
    if (!m_commandStore || !m_localization || !isKnownWindow(id))
        return nullptr;

    // Titled and closable only; the content decides the size.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(id + QStringLiteral("Window"));
    // A bare widget would read to a screen reader as an anonymous filler; this one is a window named by its
    // title.
    AccessibleRole::setWindow(window.get());
    const WindowEnvironment environment = makeEnvironment(window.get());
    window->setLocale(environment.locale);

    QWidget *view = m_viewFactory(id, environment);
    if (!view)
        return nullptr;
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);

    window->setWindowTitle(title(id));
    centre(window.get(), place ? *place : workPlace());

    QWidget *made = window.release();
    // A window destroyed behind the router's back leaves an empty slot, which the new window takes.
    for (auto &entry : m_windows) {
        if (entry.first == id) {
            entry.second = made;
            return made;
        }
    }
    m_windows.append({id, made});
    return made;
}

WindowEnvironment WindowRouter::makeEnvironment(QWidget *owner) {
    WindowEnvironment environment;
    environment.store = m_commandStore;
    environment.localization = m_localization;
    environment.router = this;
    // Stand-ins when the real managers are gone: they keep the settings editable but touch nothing of the
    // system (an inactive hot-key manager registers nothing, the login state is not read).
    environment.hotKeyManager = m_hotKeyManager;
    if (!environment.hotKeyManager)
        environment.hotKeyManager = new HotKeyManager(m_commandStore->userDefaults(), false, nullptr, owner);
    environment.launchAtLogin = m_launchAtLogin;
    if (!environment.launchAtLogin)
        environment.launchAtLogin = new LaunchAtLoginManager(false, nullptr, owner);
    environment.keyboardBridge = new PopoverKeyboardBridge(owner);
    environment.locale = QLocale(m_localization->effectiveLanguageCode());
    return environment;
}

QString WindowRouter::title(const QString &id) const {
    if (id == QLatin1String(editorWindowID))
        return localizedText(L10n::key("window.editor"));
    if (id == QLatin1String(settingsWindowID))
        return localizedText(L10n::key("window.settings"));
    return QStringLiteral("Zorvane");
}

QString WindowRouter::localizedText(const QString &key) const {
    return m_localization ? m_localization->string(key) : L10n::string(key);
}

void WindowRouter::refreshTitles() {
    if (!m_localization)
        return;
    for (const auto &entry : std::as_const(m_windows)) {
        if (entry.second)
            entry.second->setWindowTitle(title(entry.first));
    }
}

bool WindowRouter::focusVisibleWindow() {
    for (const auto &entry : std::as_const(m_windows)) {
        if (entry.second && entry.second->isVisible()) {
            present(entry.second);
            return true;
        }
    }
    return false;
}

void WindowRouter::closeWindow(const QString &id, bool reopenPopover) {
    if (QWidget *cached = window(id))
        cached->close();
    if (reopenPopover)
        QTimer::singleShot(0, this, [this] { callOpenPopover(); });
}

void WindowRouter::importProjectFromFolder() {
    callClosePopover();
    // On a later turn, so that the popover is gone before the modal dialog takes over the event loop. The
    // dialog activates the application itself when it comes up.
    QTimer::singleShot(0, this, [this] {
        const QPointer<WindowRouter> self(this);
        const std::optional<QString> folder = m_folderChooser->chooseFolder();
        // The dialog's own event loop may have ended the router meanwhile.
        if (!self)
            return;
        if (!folder) {
            callOpenPopover();
            return;
        }
        // The popover comes back with the outcome, whether the store finished the import or went first.
        importProject(*folder).then(this, [this] { callOpenPopover(); }).onCanceled(this, [this] {
            callOpenPopover();
        });
    });
}

QFuture<void> WindowRouter::importProject(const QString &folderURL) {
    if (!m_commandStore)
        return QtFuture::makeReadyFuture();
    return m_commandStore->importProject(folderURL).then(
        this, [this](const CommandStore::ProjectImport &imported) {
            if (!m_commandStore)
                return;
            if (!imported)
                m_commandStore->setExternalErrorMessage(imported.error().description);
            else if (!*imported)
                m_commandStore->setExternalErrorMessage(
                    localizedText(L10n::key("settings.storage.import_project_empty")));
        });
}

QWidget *WindowRouter::window(const QString &id) const {
    for (const auto &entry : m_windows) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

QStringList WindowRouter::windowIdentifiers() const {
    QStringList ids;
    for (const auto &entry : m_windows) {
        if (entry.second)
            ids.append(entry.first);
    }
    return ids;
}

void WindowRouter::callClosePopover() {
    if (m_onClosePopover)
        m_onClosePopover();
}

void WindowRouter::callOpenPopover() {
    if (m_onOpenPopover)
        m_onOpenPopover();
}
