/*
 * Builds an updater through a factory passed to the constructor, which keeps the result and offers
 * itself as the delegate. For the process-wide instance, shared() supplies a factory that fills
 * the options from build-time macros and starts the controller before handing it over. Under the
 * interface-test argument the factory is not called, so no check gets scheduled.
 */
#include "app/UpdateManager.h"

#include "app/DialogUpdateNotifier.h"
#include "app/UpdaterController.h"
#include "platform/FileUserDefaults.h"

#include <QCoreApplication>

UpdateManager::UpdateManager(const QStringList &arguments, const ControllerFactory &makeController,
                             QObject *parent)
    : QObject(parent) {
    if (arguments.contains(QLatin1String("--uitest-storage-path")))
        return;
    m_controller = makeController(*this);
}

UpdateManager::~UpdateManager() = default;

UpdateManager &UpdateManager::shared() {
    // Never destroyed: the updater may still have a request open when the application quits.
    static UpdateManager *const instance =
        new UpdateManager(QCoreApplication::arguments(), [](UpdaterUserDriverDelegate &delegate) {
            // Static because the controller keeps a reference to it long after this lambda
            // returns.
            static FileUserDefaults userDefaults;
            UpdaterController::Options options;
            options.feedUrl = QUrl(QStringLiteral(ZORVANE_UPDATE_FEED_URL));
            options.currentVersion = QStringLiteral(ZORVANE_VERSION);
            options.currentBuild = QStringLiteral(ZORVANE_BUILD_NUMBER);
            auto controller = std::make_unique<UpdaterController>(
                options, userDefaults, std::make_unique<DialogUpdateNotifier>(versionText()), &delegate);
            controller->startUpdater();
            return controller;
        });
    return *instance;
}

QString UpdateManager::versionText() {
    return ReleaseFeed::versionText(QStringLiteral(ZORVANE_VERSION), QStringLiteral(ZORVANE_BUILD_NUMBER));
}
