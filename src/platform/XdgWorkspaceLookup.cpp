/*
 * Turns a bundle identifier into an executable path through a fixed table of names and desktop
 * entries. The search on PATH comes first and the desktop entries are read only when it finds
 * nothing; both routes end in the same test for an executable file. Each step reports failure as
 * an empty optional, which sends applicationPath on to the next name or entry.
 */
#include "platform/XdgWorkspaceLookup.h"

#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// Folders usually carry the execute bit too, so isFile is what keeps a folder with the program's
// name from matching. A symbolic link is judged by its target.
bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Empty PATH entries would mean the current folder, which is never where a terminal is installed.
QStringList searchPath() {
    return qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
}

std::optional<QString> findOnPath(const QString &name, const QStringList &folders) {
    for (const QString &folder : folders) {
        // A relative PATH folder is taken from the current folder, so the result is absolute in
        // either case.
        const QString candidate = QDir(folder).absoluteFilePath(name);
        if (isExecutableFile(candidate))
            return QDir::cleanPath(candidate);
    }
    return std::nullopt;
}

// A program named by a desktop entry: an absolute path as it stands, a bare name through PATH.
std::optional<QString> resolveProgram(const QString &program) {
    if (program.startsWith(u'/'))
        return isExecutableFile(program) ? std::optional<QString>(QDir::cleanPath(program)) : std::nullopt;
    // A relative path with a slash, such as "bin/kitty", is refused rather than resolved against
    // whatever the current folder happens to be.
    if (program.isEmpty() || program.contains(u'/'))
        return std::nullopt;
    return findOnPath(program, searchPath());
}

// The XDG base-directory rules: relative entries are invalid and ignored, empty means the default.
QStringList applicationFolders() {
    QStringList folders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    folders.append(QDir::isAbsolutePath(dataHome) ? dataHome
                                                  : QDir::homePath() + QStringLiteral("/.local/share"));

    QStringList dataDirs;
    for (const QString &folder : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            dataDirs.append(folder);
    }
    // The defaults also apply when the variable held nothing but relative folders, as in
    // "share:../data".
    if (dataDirs.isEmpty())
        dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // The user's folder stays in front, because findByDesktopEntry stops at the first folder that
    // has the entry.
    folders.append(dataDirs);

    for (QString &folder : folders)
        folder += QStringLiteral("/applications");
    return folders;
}

// The program of an Exec line: its first argument, which may be double-quoted with backslash escapes.
QString firstExecArgument(const QString &exec) {
    qsizetype i = 0;
    while (i < exec.size() && exec.at(i).isSpace())
        ++i;
    QString word;
    // For example, "/opt/my term/kitty" in quotes followed by -1 gives /opt/my term/kitty, while
    // an unquoted kitty %U gives kitty. A quote that is never closed takes the rest of the line.
    if (i < exec.size() && exec.at(i) == u'"') {
        for (++i; i < exec.size() && exec.at(i) != u'"'; ++i) {
            // The escaped character is taken literally, so an escaped quote does not end the word.
            // A backslash at the very end has nothing to escape and is kept.
            if (exec.at(i) == u'\\' && i + 1 < exec.size())
                ++i;
            word.append(exec.at(i));
        }
        return word;
    }
    for (; i < exec.size() && !exec.at(i).isSpace(); ++i)
        word.append(exec.at(i));
    return word;
}

// The keys of the [Desktop Entry] group with their string values unescaped.
QHash<QString, QString> desktopEntryKeys(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys = DesktopEntry::mainGroupKeys(QString::fromUtf8(file.readAll()));
    // The file's string escapes must come off before firstExecArgument undoes the quoting, which
    // is a second layer with backslashes of its own.
    for (QString &value : keys)
        value = DesktopEntry::unescapeStringValue(value);
    return keys;
}

std::optional<QString> programOfDesktopEntry(const QString &path) {
    const QHash<QString, QString> keys = desktopEntryKeys(path);
    // As the first folder with the entry decides, a hidden entry in the user's folder also
    // conceals a usable one in a system folder.
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    // When TryExec is present it decides alone: if its program cannot be resolved, Exec is not
    // tried.
    if (keys.contains(QStringLiteral("TryExec")))
        return resolveProgram(keys.value(QStringLiteral("TryExec")));
    if (keys.contains(QStringLiteral("Exec")))
        return resolveProgram(firstExecArgument(keys.value(QStringLiteral("Exec"))));
    return std::nullopt;
}

std::optional<QString> findByDesktopEntry(const QString &entryId) {
    for (const QString &folder : applicationFolders()) {
        const QString path = folder + u'/' + entryId;
        // The first folder that has the entry decides; an entry of the user's own shadows the system's.
        if (QFileInfo(path).isFile())
            return programOfDesktopEntry(path);
    }
    return std::nullopt;
}

} // namespace

std::optional<XdgWorkspaceLookup::Entry> XdgWorkspaceLookup::entryFor(const QString &bundleIdentifier) {
    if (bundleIdentifier == QLatin1String("com.mitchellh.ghostty"))
        return Entry{{QStringLiteral("ghostty")}, {QStringLiteral("com.mitchellh.ghostty.desktop")}};
    if (bundleIdentifier == QLatin1String("net.kovidgoyal.kitty"))
        return Entry{{QStringLiteral("kitty")}, {QStringLiteral("kitty.desktop")}};
    if (bundleIdentifier == QLatin1String("com.github.wez.wezterm"))
        return Entry{{QStringLiteral("wezterm")}, {QStringLiteral("org.wezfurlong.wezterm.desktop")}};
    return std::nullopt;
}

std::optional<QString> XdgWorkspaceLookup::applicationPath(const QString &bundleIdentifier) const {
    const std::optional<Entry> entry = entryFor(bundleIdentifier);
    if (!entry)
        return std::nullopt;
    const QStringList path = searchPath();
    for (const QString &name : entry->executableNames) {
        if (std::optional<QString> found = findOnPath(name, path))
            return found;
    }
    // Reached when PATH has none of the names, for example for a program under /opt whose entry
    // gives an absolute path.
    for (const QString &entryId : entry->desktopEntryIds) {
        if (std::optional<QString> found = findByDesktopEntry(entryId))
            return found;
    }
    return std::nullopt;
}
