#pragma once

#include "app/FileChooser.h"

class QFileDialog;

// The desktop's own file dialogs, run modally, offering JSON files only, each titled for what it does: moving
// the storage file, exporting, importing.
class DialogFileChooser : public FileChooser {
public:
    std::optional<QString> chooseFileToSave(const QString &folder, const QString &proposedName,
                                            ExistingFile existing) override;
    std::optional<QString> chooseFileToOpen(const QString &folder) override;

protected:
    // Runs the prepared dialog; tests look at it here instead.
    virtual std::optional<QString> run(QFileDialog &dialog);
};
