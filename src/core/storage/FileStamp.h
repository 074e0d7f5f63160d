#pragma once

#include <QDateTime>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <utility>

// What tells one content of a file from another without reading it. The size and modification time
// alone miss a file replaced by `cp -p` or `rsync -t`, or rewritten within the timestamp's grain: the
// change time moves with every write and cannot be set back, and a file put in the other's place has
// another inode.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::pair<time_t, long> modified, changed;

    bool operator==(const FileStamp &) const = default;

    // The modification time as the file's attributes give it, to the millisecond.
    QDateTime modificationDate() const;

    // Absent when there is no regular file at the path (or it cannot be looked at).
    static std::optional<FileStamp> of(const QString &path);
    static FileStamp of(const struct stat &status);
};
