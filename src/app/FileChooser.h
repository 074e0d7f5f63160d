#pragma once

#include <QString>

#include <optional>

// Asks the user for a JSON file to write or to read. An interface so that tests answer in advance instead
// of waiting on a modal dialog.
class FileChooser {
public:
    // What choosing a file that exists already means.
    enum class ExistingFile {
        // It will be overwritten: the dialog asks first.
        replace,
        // It is taken as it is (it becomes the storage file): nothing to ask.
        use,
    };

    virtual ~FileChooser() = default;

    // A file to write, new or existing; the dialog opens in `folder`, proposes `proposedName` and may
    // create folders. Absent when the user cancels.
    virtual std::optional<QString> chooseFileToSave(const QString &folder, const QString &proposedName,
                                                    ExistingFile existing) = 0;
    // One existing file to read, starting in `folder`; absent when the user cancels.
    virtual std::optional<QString> chooseFileToOpen(const QString &folder) = 0;
};
