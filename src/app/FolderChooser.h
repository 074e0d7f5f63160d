#pragma once

#include <QString>

#include <optional>

// Asks the user for one folder. An interface so that tests answer in advance instead of waiting on a
// modal dialog.
class FolderChooser {
public:
    virtual ~FolderChooser() = default;

    // Blocks until the user answers; absent when the user cancels.
    virtual std::optional<QString> chooseFolder() = 0;
};
