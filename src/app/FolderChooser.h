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

// The desktop's own folder dialog, run modally.
class DialogFolderChooser final : public FolderChooser {
public:
    std::optional<QString> chooseFolder() override;
};

// Runs a prepared dialog modally; the one path the user chose, absent when cancelled.
std::optional<QString> runForOnePath(QFileDialog &dialog);
