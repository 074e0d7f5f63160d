#include "app/DialogFolderChooser.h"

#include "app/FileDialogRun.h"
#include "core/l10n/L10n.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> DialogFolderChooser::chooseFolder() {
    // Where a user keeps projects, not the folder the application happened to start from.
    QFileDialog dialog(nullptr, L10n::string("settings.storage.dialog.import_project"), QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

std::optional<QString> DialogFolderChooser::run(QFileDialog &dialog) {
    return runForOnePath(dialog);
}
