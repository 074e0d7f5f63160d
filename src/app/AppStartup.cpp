#include "app/AppStartup.h"

#include "accessibility/AccessibleRole.h"

#include <QCoreApplication>

#include <csignal>

namespace AppStartup {

void configureApplication() {
    // A launcher or background job that closes its end of a pipe must not take Zorvane down with it.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));
    // A row's open context menu is then reachable by a screen reader walking down from the application.
    AccessibleRole::setApplication();
}

} // namespace AppStartup
