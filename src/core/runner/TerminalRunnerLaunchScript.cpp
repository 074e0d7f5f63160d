// TerminalRunner, launch scripts: the owner-only file a terminal runs, which deletes itself first.
#include "core/l10n/L10n.h"
#include "core/runner/TerminalRunner.h"
#include "platform/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callers pass the script's final path even when the side file failed, so the message never shows
// the temporary suffix.
PlatformRunError fileSystemError(const QString &path, int errorNumber) {
    return PlatformRunError{L10n::systemErrorAt(path, errorNumber)};
}

// One write may take only part of the data. If the first call takes 4 of 10 bytes, the next starts
// at offset 4 and asks for the remaining 6.
bool writeAll(int fd, const QByteArray &data) {
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        // A signal arrived before anything was written; trying again keeps it from failing the
        // launch.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, as the loop would otherwise repeat without progress.
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

} // namespace

// A helper directory set in the services wins; otherwise the helper is expected beside the
// application's executable.
QString TerminalRunner::scriptRunnerPath(const Services &services) {
    const QString folder = services.helperDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                              : services.helperDirectory;
    return folder + QStringLiteral("/zorvane-script-runner");
}

QString TerminalRunner::openerPath(const Services &services) {
    const QString folder = services.helperDirectory.isEmpty() ? QCoreApplication::applicationDirPath()
                                                              : services.helperDirectory;
    return folder + QStringLiteral("/zorvane-open");
}

// Both forms start a login shell. Adding -i makes it interactive as well, which is what has zsh
// read .zshrc.
QStringList TerminalRunner::shellFlags(bool loadShellProfile) {
    return loadShellProfile ? QStringList{QStringLiteral("-l"), QStringLiteral("-i")}
                            : QStringList{QStringLiteral("-l")};
}

// The rm line comes before the command, so the file is gone even if the command never returns. The
// last line replaces the script's shell with a login shell, which keeps the window open; /bin/zsh
// steps in when SHELL is unset or empty.
QString TerminalRunner::launchScriptContent(const QString &scriptPath, const QString &command) {
    return QStringList{
        QStringLiteral("#!/bin/zsh"),
        QStringLiteral("rm -f -- \"") + escapeForShellDoubleQuotes(scriptPath) + u'"',
        command,
        QStringLiteral("exec \"${SHELL:-/bin/zsh}\" -l"),
    }
        .join(u'\n');
}

// On success the file belongs to the caller, who must remove it if no terminal gets to run it.
std::expected<QString, PlatformRunError> TerminalRunner::writeLaunchScript(const QString &command) {
    const QString path =
        QDir(userTemporaryFolder())
            .filePath(QStringLiteral("zorvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".sh"));
    const QByteArray content = launchScriptContent(path, command).toUtf8();

    // Written beside the target and renamed over it, so a terminal never runs half a script. The side file
    // is owner-only from the moment it exists: the line may hold secrets, and the folder may be shared.
    QByteArray sidePath = QFile::encodeName(path) + QByteArrayLiteral(".XXXXXX");
    // mkostemp replaces the X's in the buffer itself, so sidePath holds the real name from here
    // on. O_CLOEXEC keeps the descriptor out of processes started meanwhile.
    const int fd = ::mkostemp(sidePath.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(fileSystemError(path, errno));
    }
    const bool written = writeAll(fd, content);
    // Saved now because close may overwrite errno.
    const int writeError = errno;
    // close stands first so that the descriptor is closed even after a failed write; it can also
    // report a write error of its own.
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(sidePath.constData());
        return std::unexpected(fileSystemError(path, error));
    }
    const QByteArray target = QFile::encodeName(path);
    if (::rename(sidePath.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(sidePath.constData());
        return std::unexpected(fileSystemError(path, error));
    }
    // mkostemp creates the file without execute permission; this adds it, for the owner alone.
    if (::chmod(target.constData(), S_IRWXU) != 0) {
        return std::unexpected(fileSystemError(path, errno));
    }
    return path;
}
