#include "app/AppStartup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    AppStartup::configureApplication();
    // Until the application delegate exists, Zorvane starts, sets itself up and quits cleanly.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
