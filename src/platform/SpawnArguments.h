#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The program path and argument vector that posix_spawn takes, owning the bytes they point into: the path
// in the file system's encoding, the arguments in UTF-8, and argv[0] the path itself.
class SpawnArguments {
public:
    SpawnArguments(const QString &program, const QStringList &arguments);
    // The pointers lead into this object.
    SpawnArguments(const SpawnArguments &) = delete;
    SpawnArguments &operator=(const SpawnArguments &) = delete;

    const char *program() const { return m_program.constData(); }
    char *const *argv() const { return m_argv.data(); }

private:
    QByteArray m_program;
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_argv;
};
