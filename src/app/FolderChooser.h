#pragma once

#include <QString>

#include <optional>

class QFileDialog;

// Asks the user for one folder. An interface so that tests answer in advance instead of waiting on a
// modal dialog.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // Blocks until the user answers; absent when the user cancels.
    virtual std::optional<QString> chooseFolder() = 0;
};

// The desktop's own folder dialog, run modally, opening in the home folder.
class DialogFolderChooser : public FolderChooser {
public:
    std::optional<QString> chooseFolder() override;

protected:
    // Runs the prepared dialog; tests look at it here instead.
    virtual std::optional<QString> run(QFileDialog &dialog);
};

// Runs a prepared dialog modally; the one path the user chose, absent when cancelled.
std::optional<QString> runForOnePath(QFileDialog &dialog);
