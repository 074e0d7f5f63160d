#include "app/AppCommandLine.h"
#include "app/AppDelegate.h"
#include "app/AppStartup.h"
#include "ui/popover/PlainPopoverView.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    // The automation flags only talk to the running instance over the session bus: they need no display, so
    // they also work from a console or over SSH.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (AppCommandLine::hasClientFlag(arguments)) {
        QCoreApplication client(argc, argv);
        return AppCommandLine::runAsClient(QCoreApplication::arguments()).value_or(1);
    }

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
    // Two launches at the same moment both find no instance running; the one that then cannot take the bus
    // name hands its links over like any later launch.
    if (!delegate.applicationWillFinishLaunching())
        return AppCommandLine::handOverToRunningInstance(QApplication::arguments());
    // Launching has finished once the event loop runs.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
