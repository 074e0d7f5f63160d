#include "platform/SpawnArguments.h"

#include <QFile>

SpawnArguments::SpawnArguments(const QString &program, const QStringList &arguments)
    : m_program(QFile::encodeName(program)) {
    m_arguments.reserve(arguments.size());
    for (const QString &argument : arguments) {
        m_arguments.push_back(argument.toUtf8());
    }
    m_argv.reserve(m_arguments.size() + 2);
    // posix_spawn does not write through argv; its type is older than const.
    m_argv.push_back(const_cast<char *>(m_program.constData()));
    for (QByteArray &argument : m_arguments) {
        m_argv.push_back(argument.data());
    }
    m_argv.push_back(nullptr);
}
