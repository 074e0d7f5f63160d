#pragma once

#include <QString>

// A failure of the file system, the JSON reader or the command decoder, as the user is told about it.
struct StorageError {
    QString description;

    bool operator==(const StorageError &) const = default;
};
