#include "app/DialogFileChooser.h"

#include "app/FileDialogRun.h"
#include "core/l10n/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

void offerJson(QFileDialog &dialog, const QString &folder) {
    // A folder not made yet (the default place before the first save) opens the home folder instead.
    dialog.setDirectory(QFileInfo(folder).isDir() ? folder : QDir::homePath());
    dialog.setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog.setDefaultSuffix(QStringLiteral("json"));
}

} // namespace

std::optional<QString> DialogFileChooser::chooseFileToSave(const QString &folder, const QString &proposedName,
                                                           ExistingFile existing) {
    // The two save dialogs differ in what an existing file means: a new place for the storage file takes it
    // as it is, an export writes over it.
    QFileDialog dialog(nullptr, existing == ExistingFile::use
                                    ? L10n::string("settings.storage.dialog.location")
                                    : L10n::string("settings.storage.dialog.export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    offerJson(dialog, folder);
    // A question about replacing would promise what does not happen when the file is taken as it is.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, existing == ExistingFile::use);
    dialog.selectFile(proposedName);
    return run(dialog);
}

std::optional<QString> DialogFileChooser::chooseFileToOpen(const QString &folder) {
    QFileDialog dialog(nullptr, L10n::string("settings.storage.dialog.import"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    offerJson(dialog, folder);
    return run(dialog);
}

std::optional<QString> DialogFileChooser::run(QFileDialog &dialog) {
    return runForOnePath(dialog);
}
