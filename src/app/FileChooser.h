#pragma once

#include <QString>

#include <optional>

// Asks the user for a JSON file to write or to read. An interface so that tests answer in advance instead
// of waiting on a modal dialog.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // A file to write, new or existing; the dialog proposes `proposedName` and may create folders. Absent
    // when the user cancels.
    virtual std::optional<QString> chooseFileToSave(const QString &proposedName) = 0;
    // One existing file to read; absent when the user cancels.
    virtual std::optional<QString> chooseFileToOpen() = 0;
};

// The desktop's own file dialogs, run modally, offering JSON files only.
class DialogFileChooser final : public FileChooser {
public:
    std::optional<QString> chooseFileToSave(const QString &proposedName) override;
    std::optional<QString> chooseFileToOpen() override;
};
