#include "app/AppBusService.h"
#include "app/AppCommandLine.h"
#include "app/AppDelegate.h"
#include "app/AppStartup.h"
#include "core/storage/StorageFormat.h"
#include "platform/linux/DisplayProbe.h"
#include "ui/common/Symbols.h"
#include "ui/editor/CommandEditorView.h"
#include "ui/popover/MenuBarPopoverView.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <optional>

int main(int argc, char *argv[]) {
    // The automation flags only talk to the running instance over the session bus, and so do links and
    // reopens where no window could be shown: they need no display, so they also work from a script, a
    // console or over SSH.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const bool client = AppCommandLine::hasClientFlag(arguments);
    std::optional<DisplayProbe> display;
    if (!client)
        display.emplace();
    if (client || !display->reachable()) {
        display.reset();
        QCoreApplication client(argc, argv);
        return AppCommandLine::runWithoutDisplay(QCoreApplication::arguments());
    }

    // The storage file is read on another thread while the display connection, fonts and styles are set
    // up; the store takes the result unless the file changed meanwhile.
    StorageFormat::prefetchFile(AppDelegate::startupStorageFileURL(arguments));

    QApplication app(argc, argv);
    // The application has its own connection now.
    display.reset();
    AppStartup::configureApplication();
    QApplication::setWindowIcon(Symbols::appIcon());
    // A menu-bar application: closing the editor or settings window, or the popover, is not quitting.
    QApplication::setQuitOnLastWindowClosed(false);

    // A later launch only hands its links (or a reopen) to the instance that runs, then ends.
    if (const std::optional<int> status = AppCommandLine::runAsClient(QApplication::arguments()))
        return *status;

    // One Zorvane per user, settled before anything is built: a launch that loses the race with another one
    // started at the same moment hands its links over before it could take the hot key or add a tray icon.
    auto busService = std::make_unique<AppBusService>(QDBusConnection::sessionBus());
    if (!busService->registerService() && busService->isNameHeldElsewhere())
        return AppCommandLine::handOverToRunningInstance(QApplication::arguments());

    AppDelegate::Options options;
    options.makeBusService = [&busService] { return std::move(busService); };
    options.makePopoverView = [](const WindowEnvironment &environment) -> QWidget * {
        return new MenuBarPopoverView(environment);
    };
    // Nothing tints a tray icon to fit the panel, and panels are dark or light whatever the application's
    // own palette: a light symbol with a dark outline reads on both.
    options.makeStatusItemIcon = [] {
        return Symbols::outlinedIcon(QString::fromLatin1(Symbols::statusItemName), QColor(0xf5, 0xf5, 0xf7),
                                     QColor(0x1c, 0x1c, 0x1e));
    };
    options.makeWindowView = [](const QString &id, const WindowEnvironment &environment) -> QWidget * {
        // One factory for both windows: a second assignment would silently replace the first.
        if (id == QLatin1String(WindowRouter::settingsWindowID))
            return SettingsView::make(environment);
        if (id != QLatin1String(WindowRouter::editorWindowID))
            return WindowRouter::makePlaceholderView(id, environment);
        CommandEditorServices services;
        services.closeWindow = [router = QPointer<WindowRouter>(environment.router)](bool reopenPopover) {
            if (router)
                router->closeWindow(QString::fromLatin1(WindowRouter::editorWindowID), reopenPopover);
        };
        return new CommandEditorView(*environment.store, environment.localization, std::move(services));
    };
    AppDelegate delegate(std::move(options));
    // The delegate reports a name taken meanwhile too (the bus may have come up only now).
    if (!delegate.applicationWillFinishLaunching())
        return AppCommandLine::handOverToRunningInstance(QApplication::arguments());
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
