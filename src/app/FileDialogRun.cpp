/*
 * Takes the first path of an accepted dialog; an empty selection or path counts as cancelled.
 */
#include "app/FileDialogRun.h"

#include <QFileDialog>

std::optional<QString> runForOnePath(QFileDialog &dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.constFirst().isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}
