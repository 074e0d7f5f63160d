// Stands in for the system's script runner: it reads a script on standard input and understands exactly the
// Terminal scripts that Zorvane builds. "Terminal" is the desktop's terminal emulator: a new window runs the
// line through a launch script and leaves the user in a login shell. Like the real runner it prints an
// error ending in an error number in parentheses and exits 1 for any script it cannot run.
#include "DetachedStart.h"
#include "TerminalScript.h"

#include "core/runner/TerminalRunner.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

constexpr int syntaxError = -2740;
constexpr int applicationNotFound = -10814;

int fail(const QString &message) {
    std::fprintf(stderr, "zorvane-script-runner: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// x-terminal-emulator is the desktop's choice; TERMINAL is the user's where the desktop has none.
std::optional<QString> terminalEmulator() {
    const QString preferred = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (!preferred.isEmpty()) {
        return preferred;
    }
    const QString named = qEnvironmentVariable("TERMINAL").trimmed();
    if (named.isEmpty()) {
        return std::nullopt;
    }
    if (named.contains(u'/')) {
        const QFileInfo info(named);
        return info.isFile() && info.isExecutable() ? std::optional<QString>(info.absoluteFilePath())
                                                    : std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(named);
    return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "-") != 0)) {
        return fail(
            QStringLiteral("usage: zorvane-script-runner [-]  (the script is read from standard input)"));
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return fail(QStringLiteral("cannot read the script from standard input"));
    }
    const QString script = QString::fromUtf8(input.readAll());

    const std::optional<QString> command = TerminalScript::commandOf(script);
    if (!command) {
        const std::optional<QString> application = TerminalScript::addressedApplication(script);
        if (application && *application != QLatin1String("com.apple.Terminal")) {
            return fail(
                QStringLiteral("execution error: application id \"%1\" is not available on this system. (%2)")
                    .arg(*application, QString::number(applicationNotFound)));
        }
        return fail(QStringLiteral("syntax error: only the Terminal scripts of Zorvane can be run here. (%1)")
                        .arg(syntaxError));
    }

    const std::optional<QString> emulator = terminalEmulator();
    if (!emulator) {
        return fail(
            QStringLiteral("no terminal emulator found: install one that provides x-terminal-emulator, "
                           "or name one in the TERMINAL environment variable."));
    }
    const auto launchScript = TerminalRunner::writeLaunchScript(*command);
    if (!launchScript) {
        return fail(QStringLiteral("cannot write the launch script: ") +
                    launchScript.error().localizedDescription);
    }
    const auto started = DetachedStart::start(
        *emulator, {QStringLiteral("-e"), QStringLiteral("/bin/zsh"), QStringLiteral("-l"), *launchScript});
    if (!started) {
        QFile::remove(*launchScript);
        return fail(QStringLiteral("cannot start %1: %2").arg(*emulator, systemErrorText(started.error())));
    }
    return 0;
}
