/*
 * Takes a file's identity, size and times from one stat call, so that two stamps can be compared
 * to notice a change.
 */
#include "core/storage/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const QString &path) {
    struct stat status {};
    // stat follows symbolic links, so a link is stamped as the file it points to.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return of(status);
}

FileStamp FileStamp::of(const struct stat &status) {
    return FileStamp{status.st_dev,
                     status.st_ino,
                     status.st_size,
                     {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                     {status.st_ctim.tv_sec, status.st_ctim.tv_nsec}};
}

QDateTime FileStamp::modificationDate() const {
    // 5 s and 123456789 ns give 5123 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(modified.first) * 1000 + modified.second / 1000000);
}
