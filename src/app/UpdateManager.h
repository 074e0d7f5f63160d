#pragma once

#include "app/UpdaterUserDriverDelegate.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class UpdaterController;

// Owns the updater and gives the version text that the settings window shows. One instance per process,
// made on first use at the end of start-up and kept until the process ends.
class UpdateManager : public QObject, public UpdaterUserDriverDelegate {
    Q_OBJECT

public:
    // Makes the updater, already started, that presents its findings through `delegate`.
    using ControllerFactory =
        std::function<std::unique_ptr<UpdaterController>(UpdaterUserDriverDelegate &delegate)>;

    // No updater is made when `arguments` hold the interface-test storage argument.
    UpdateManager(const QStringList &arguments, const ControllerFactory &makeController,
                  QObject *parent = nullptr);
    ~UpdateManager() override;

    // The process-wide instance, with the build's release feed and dialogs for its findings.
    static UpdateManager &shared();

    // Absent under interface tests; the settings window's check button is disabled then.
    UpdaterController *controller() const { return m_controller.get(); }

    // The running build as "<version> (<build number>)".
    static QString versionText();

    bool supportsGentleScheduledUpdateReminders() const override { return true; }

private:
    std::unique_ptr<UpdaterController> m_controller;
};
