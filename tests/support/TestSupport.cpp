/*
 * Gives the tests file reading and writing, JSON fixtures and a scoped environment variable.
 * Reading and writing lines or scripts goes through readFile and writeFile, so a file that can't
 * be opened shows up as empty content or false. The two directory functions only read environment
 * variables, which must be set before the test runs.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace TestSupport {

QString sourceDir() {
    return qEnvironmentVariable("ZORVANE_SOURCE_DIR");
}
QString binaryDir() {
    return qEnvironmentVariable("ZORVANE_BINARY_DIR");
}

bool writeFile(const QString &path, const QByteArray &content) {
    // WriteOnly creates a missing file but not its folder, so the open would fail without this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList readLines(const QString &path) {
    QStringList list = QString::fromUtf8(readFile(path)).split(u'\n');
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped. An empty or unreadable file
    // splits into one empty string, so it yields no lines.
    if (!list.isEmpty() && list.constLast().isEmpty()) {
        list.removeLast();
    }
    return list;
}

bool writeExecutable(const QString &path, const QByteArray &content) {
    if (!writeFile(path, content))
        return false;
    return QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The old value is read before qputenv replaces it. m_wasSet is kept separately because an unset
// variable and an empty one both read as an empty array.
ScopedEnv::ScopedEnv(const char *name, const QByteArray &value)
    : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (m_wasSet)
        qputenv(m_name.constData(), m_old);
    else
        qunsetenv(m_name.constData());
}

QJsonObject backgroundCommandJson(const char *id, const char *name, const QString &command) {
    return {{"id", id},
            {"name", name},
            {"command", command},
            {"targetTerminal", "background"},
            {"executionMode", "newTab"},
            {"keepCurrentDirectory", false},
            {"requiresConfirmation", false},
            {"subcommands", QJsonArray()}};
}

QByteArray nestedItemsJson(int levels) {
    const QByteArray open =
        R"({"command": "", "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "", "subcommands": [)";
    // Two levels give "[", two opened items, "]}" twice and "]"; zero levels give "[]".
    QByteArray text = "[";
    for (int level = 0; level < levels; ++level)
        text += open;
    for (int level = 0; level < levels; ++level)
        text += "]}";
    return text + "]";
}

} // namespace TestSupport
