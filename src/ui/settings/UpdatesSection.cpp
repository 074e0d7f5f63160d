/*
 * Shows the version text of the controller and passes a click on the button to its update check.
 * The section takes no signal back from the controller itself.
 */
#include "ui/settings/UpdatesSection.h"

#include "ui/settings/SettingsController.h"

#include <QPushButton>

UpdatesSection::UpdatesSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.updates", QStringLiteral("settings.updates"), parent),
      m_versionLabel(makeRowLabel(QStringLiteral("settings.versionLabel"))),
      m_checkButton(makeSymbolButton(QStringLiteral("settings.checkForUpdatesButton"), QString(), this)) {
    m_version = addValueRow(m_versionLabel, QStringLiteral("settings.version"), ThemeColor::secondary());
    // Lets the user select the version with the mouse, for copying.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addButtonRow({m_checkButton});
    // Read once, at construction; refresh() does not touch the enabled state.
    m_checkButton->setEnabled(controller.canCheckForUpdates());
    connect(m_checkButton, &QPushButton::clicked, &controller, &SettingsController::checkForUpdates);
    // Last, since retranslate() and refresh() need the labels and the button made above.
    finishSetup();
}

QList<QWidget *> UpdatesSection::focusChain() const {
    return {m_checkButton};
}

void UpdatesSection::retranslate() {
    m_versionLabel->setText(controller().string("settings.updates.version"));
    const QString check = controller().string("settings.updates.check_button");
    m_checkButton->setText(check);
    m_checkButton->setAccessibleName(check);
}

void UpdatesSection::refresh() {
    m_version->setText(controller().versionText());
}
