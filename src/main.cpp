#include "app/AppCommandLine.h"
#include "app/AppDelegate.h"
#include "app/AppStartup.h"
#include "ui/popover/PlainPopoverView.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    AppStartup::configureApplication();
    // A menu-bar application: closing the editor or settings window, or the popover, is not quitting.
    QApplication::setQuitOnLastWindowClosed(false);

    // A later launch only hands its links (or a reopen) to the instance that runs, then ends.
    if (const std::optional<int> status = AppCommandLine::runAsClient(QApplication::arguments()))
        return *status;

    AppDelegate::Options options;
    options.makePopoverView = [](const WindowEnvironment &environment) -> QWidget * {
        return new PlainPopoverView(*environment.store);
    };
    AppDelegate delegate(std::move(options));
    delegate.applicationWillFinishLaunching();
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
