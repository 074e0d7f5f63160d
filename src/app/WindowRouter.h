#pragma once

#include "app/FolderChooser.h"

#include <QFuture>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CommandStore;
class HotKeyManager;
class LaunchAtLoginManager;
class LocalizationManager;
class PopoverKeyboardBridge;
class QWidget;
class WindowRouter;

// What the content view of an auxiliary window works with. Every pointer is set; the objects outlive the
// view (the managers and the bridge may belong to the view's window).
struct WindowEnvironment {
    CommandStore *store = nullptr;
    LocalizationManager *localization = nullptr;
    WindowRouter *router = nullptr;
    HotKeyManager *hotKeyManager = nullptr;
    LaunchAtLoginManager *launchAtLogin = nullptr;
    PopoverKeyboardBridge *keyboardBridge = nullptr;
    // The language in effect when the window was made; it stays, only titles follow later changes.
    QLocale locale;
};

// Opens, re-titles, focuses and closes the editor and settings windows by identifier, and runs the
// project-folder import. Each window is made on first use and kept (hidden when closed) for the life of the
// router, which owns them; the services are only referenced and may go away first. Main thread only.
class WindowRouter : public QObject {
    Q_OBJECT

public:
    static constexpr auto editorWindowID = "editor";
    static constexpr auto settingsWindowID = "settings";

    using PopoverCallback = std::function<void()>;
    // Makes the content view of a known identifier; a null result makes no window.
    using ViewFactory = std::function<QWidget *(const QString &id, const WindowEnvironment &environment)>;

    // Without a factory, plain placeholder views; without a chooser, the desktop's folder dialog.
    explicit WindowRouter(ViewFactory viewFactory = {},
                          std::unique_ptr<FolderChooser> folderChooser = nullptr, QObject *parent = nullptr);
    ~WindowRouter() override;

    // A bare view named after its identifier, standing in until a real view exists for it.
    static QWidget *makePlaceholderView(const QString &id, const WindowEnvironment &environment);

    CommandStore *commandStore() const;
    void setCommandStore(CommandStore *store);
    LocalizationManager *localization() const;
    void setLocalization(LocalizationManager *localization);
    HotKeyManager *hotKeyManager() const;
    void setHotKeyManager(HotKeyManager *manager);
    LaunchAtLoginManager *launchAtLogin() const;
    void setLaunchAtLogin(LaunchAtLoginManager *manager);

    // Re-titles every window after each change of the localization manager's effective language, on a
    // later turn of the event loop. Replaces an earlier subscription.
    void subscribeToLanguageChanges();

    void setOnClosePopover(PopoverCallback callback) { m_onClosePopover = std::move(callback); }
    void setOnOpenPopover(PopoverCallback callback) { m_onOpenPopover = std::move(callback); }
    // Where the user is working, in screen coordinates, asked before the popover closes; without an
    // answer, the pointer.
    using WorkPlace = std::function<std::optional<QPoint>()>;
    void setWorkPlace(WorkPlace workPlace) { m_workPlace = std::move(workPlace); }

    // Where a window of `size` opens: centred in the free area of the monitor that holds `workPlace`, or of
    // the first monitor when none does (the primary one comes first).
    static QRect centredFrame(const QSize &size, const QPoint &workPlace, const QList<QRect> &availableAreas);

    // Closes the popover, then shows the window of `id`: a known window re-titled (and centred on the
    // monitor where the user works only when it was hidden), else a new one. Opens nothing for an unknown
    // identifier or without store or localization.
    void openWindow(const QString &id);
    // A new, hidden window for `id`, centred on the monitor that holds `place` (by default where the user
    // works), cached under it; null when none can be made.
    QWidget *makeWindow(const QString &id, std::optional<QPoint> place = std::nullopt);
    QString title(const QString &id) const;
    void refreshTitles();
    // Brings a visible window to the front; false when none is visible.
    bool focusVisibleWindow();
    // Hides the window of `id` (it stays cached). With `reopenPopover`, the popover is shown on the next turn
    // of the event loop, also when no such window exists.
    void closeWindow(const QString &id, bool reopenPopover);

    // Closes the popover, asks for a folder on the next turn of the event loop, imports it and shows the
    // popover again, where an import failure appears as the store's external error message.
    void importProjectFromFolder();
    // Finishes once the folder is read and its command appended or its failure set as that message; the
    // folder is read off the main thread, so the interface keeps answering meanwhile.
    QFuture<void> importProject(const QString &folderURL);

    // The cached window of `id`, or null.
    QWidget *window(const QString &id) const;
    // Identifiers of the cached windows, in the order they were made.
    QStringList windowIdentifiers() const;

private:
    WindowEnvironment makeEnvironment(QWidget *owner);
    QString localizedText(const QString &key) const;
    void callClosePopover();
    void callOpenPopover();
    QPoint workPlace() const;

    ViewFactory m_viewFactory;
    std::unique_ptr<FolderChooser> m_folderChooser;
    QList<std::pair<QString, QPointer<QWidget>>> m_windows;
    QPointer<CommandStore> m_commandStore;
    QPointer<LocalizationManager> m_localization;
    QPointer<HotKeyManager> m_hotKeyManager;
    QPointer<LaunchAtLoginManager> m_launchAtLogin;
    QMetaObject::Connection m_languageSubscription;
    PopoverCallback m_onClosePopover;
    PopoverCallback m_onOpenPopover;
    WorkPlace m_workPlace;
};
