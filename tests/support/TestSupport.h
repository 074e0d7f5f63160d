#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The source tree, for fixtures and for scanning the code.
QString sourceDir();
// The build tree, for the helper programs.
QString binaryDir();

// Writes `content` to `path`, creating missing folders; fails the calling test on error.
bool writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// The lines of a text file, such as the arguments a fake program wrote one a line; the final line break
// makes no empty last line.
QStringList readLines(const QString &path);
// Writes an executable shell script.
bool writeExecutable(const QString &path, const QByteArray &content);

// A background command as the storage file writes it, for fixtures of the running application.
QJsonObject backgroundCommandJson(const char *id, const char *name, const QString &command);
// A storage file of items each the only child of the one before, written as the writer writes them (every
// item with its "subcommands", the deepest one's empty), made without the writer's recursion.
QByteArray nestedItemsJson(int levels);

// Sets an environment variable for the scope's lifetime and restores the old value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace TestSupport
