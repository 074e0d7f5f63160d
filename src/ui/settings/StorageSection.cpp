/*
 * Shows where the commands are stored and offers the actions on that file. A click goes straight
 * to the controller and nothing is read back on the spot; the outcome returns by signal.
 * storageChanged refreshes the whole section, transferChanged only the line that reports the
 * outcome. The section keeps no copy of the path or of a message, so each refresh reads them from
 * the controller again.
 */
#include "ui/settings/StorageSection.h"

#include "ui/common/WrappedText.h"
#include "ui/settings/SettingsController.h"

#include <QFormLayout>
#include <QPushButton>

namespace {

// Sets both together, so that what a screen reader says cannot lag behind the visible text after a
// language change.
void setButtonText(QPushButton *button, const QString &text) {
    button->setText(text);
    button->setAccessibleName(text);
}

} // namespace

StorageSection::StorageSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.storage", QStringLiteral("settings.storage"), parent),
      m_reveal(makeSymbolButton(QStringLiteral("settings.revealButton"), QStringLiteral("folder"), this)),
      m_changeLocation(
          makeSymbolButton(QStringLiteral("settings.changeLocationButton"), QStringLiteral("icloud"), this)),
      m_resetLocation(makeSymbolButton(QStringLiteral("settings.resetLocationButton"), QString(), this)),
      m_export(makeSymbolButton(QStringLiteral("settings.exportButton"),
                                QStringLiteral("square.and.arrow.up"), this)),
      m_import(makeSymbolButton(QStringLiteral("settings.importButton"),
                                QStringLiteral("square.and.arrow.down"), this)),
      m_importProject(makeSymbolButton(QStringLiteral("settings.importProjectButton"),
                                       QStringLiteral("shippingbox"), this)) {
    // Created here rather than in the initialiser list, as are the reset row and the transfer
    // line: the order of the add calls is the order on the page.
    m_path = addWrappedText(QStringLiteral("settings.storagePath"), ThemeColor::secondary());
    m_path->setFont(Theme::font(11, QFont::Normal, true));
    m_path->setSelectable(true);
    // Three buttons with long texts do not fit one row in every language; the reset comes and goes
    // on a row of its own.
    addButtonRow({m_reveal, m_changeLocation});
    // The row is kept as well as the button, because refresh() shows or hides the row as a whole.
    m_resetRow = addButtonRow({m_resetLocation});
    addButtonRow({m_export, m_import, m_importProject});
    m_transferLine =
        addWrappedText(QStringLiteral("settings.transferLine"), ThemeColor::named(Theme::NamedColor::green));
    m_transferLine->setFont(Theme::font(Theme::TextStyle::caption));

    connect(m_reveal, &QPushButton::clicked, &controller, &SettingsController::revealStorageFile);
    connect(m_changeLocation, &QPushButton::clicked, &controller, &SettingsController::changeStorageLocation);
    connect(m_resetLocation, &QPushButton::clicked, &controller, &SettingsController::resetStorageLocation);
    connect(m_export, &QPushButton::clicked, &controller, &SettingsController::exportCommands);
    connect(m_import, &QPushButton::clicked, &controller, &SettingsController::importCommands);
    connect(m_importProject, &QPushButton::clicked, &controller, &SettingsController::importProject);
    connect(&controller, &SettingsController::storageChanged, this, &StorageSection::refresh);
    connect(&controller, &SettingsController::transferChanged, this, &StorageSection::refreshTransferLine);
    // Comes last, when the widgets that retranslate() and refresh() use have all been created.
    finishSetup();
}

// The reset button is listed even while its row is hidden. Qt passes over hidden widgets when
// tabbing, so the order is right again as soon as the row shows.
QList<QWidget *> StorageSection::focusChain() const {
    return {m_reveal, m_changeLocation, m_resetLocation, m_export, m_import, m_importProject};
}

void StorageSection::retranslate() {
    // The path is what a screen reader reads; the section only describes it.
    m_path->setAccessibleDescription(controller().string("settings.section.storage"));
    setButtonText(m_reveal, controller().string("settings.storage.reveal_button"));
    setButtonText(m_changeLocation, controller().string("settings.storage.change_location"));
    setButtonText(m_resetLocation, controller().string("settings.storage.reset_location"));
    setButtonText(m_export, controller().string("settings.storage.export_button"));
    setButtonText(m_import, controller().string("settings.storage.import_button"));
    setButtonText(m_importProject, controller().string("settings.storage.import_project_button"));
}

// The reset row shows only while a custom path is set.
void StorageSection::refresh() {
    m_path->setText(controller().storageFilePath());
    setRowShown(m_resetRow, controller().hasCustomStoragePath());
    refreshTransferLine();
}

// A status wins over an error if both are set. With a status the line is green and the last
// argument is false; with only an error it is orange and the argument is true. With neither, text
// and colour are left as they were and showMessage() gets an empty string.
void StorageSection::refreshTransferLine() {
    const auto &status = controller().transferStatusMessage();
    const auto &error = controller().transferErrorMessage();
    if (status) {
        m_transferLine->setText(*status);
        m_transferLine->setColor(ThemeColor::named(Theme::NamedColor::green));
    } else if (error) {
        m_transferLine->setText(*error);
        m_transferLine->setColor(ThemeColor::named(Theme::NamedColor::orange));
    }
    // Successes are seen where they were asked for; only errors are said.
    showMessage(m_transferLine, status ? *status : error.value_or(QString()), !status);
}
