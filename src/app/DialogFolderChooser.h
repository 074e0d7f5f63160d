#pragma once

#include "app/FolderChooser.h"

class QFileDialog;

// The desktop's own folder dialog, run modally, opening in the home folder, titled for the project import it
// serves.
class DialogFolderChooser : public FolderChooser {
public:
    std::optional<QString> chooseFolder() override;

protected:
    // Runs the prepared dialog; tests look at it here instead.
    virtual std::optional<QString> run(QFileDialog &dialog);
};
