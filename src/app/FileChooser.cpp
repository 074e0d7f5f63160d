/*
 * Asks for one JSON file through modal Qt dialogs: each method sets the mode for saving or
 * opening, and a shared helper adds the filter and suffix before running the dialog.
 */
#include "app/FileChooser.h"

#include "app/FolderChooser.h"

#include <QFileDialog>

namespace {

std::optional<QString> run(QFileDialog &dialog) {
    dialog.setNameFilter(QStringLiteral("JSON (*.json)"));
    // A name typed without a suffix gets this one: "backup" becomes "backup.json".
    dialog.setDefaultSuffix(QStringLiteral("json"));
    return runForOnePath(dialog);
}

} // namespace

std::optional<QString> DialogFileChooser::chooseFileToSave(const QString &proposedName) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedName);
    return run(dialog);
}

std::optional<QString> DialogFileChooser::chooseFileToOpen() {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}
