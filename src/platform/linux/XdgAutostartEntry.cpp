/*
 * Starts the application at login through a desktop entry in an autostart folder. The file is the
 * only record: registering writes it, unregistering deletes it, and the status is read back from
 * it each time, so changes made by other programs count. The command line is encoded when written
 * and decoded when read, and the two directions must stay exact inverses, or an entry written here
 * would no longer be recognised as this program's.
 */
#include "platform/linux/XdgAutostartEntry.h"

#include "platform/DesktopEntry.h"
#include "platform/OwnerOnlyFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

namespace {

const QString entryFileName = QStringLiteral("zorvane.desktop");

// An empty argument needs quotes or it would vanish between the separators. A percent sign is not
// listed, since doubling it is enough.
bool needsQuoting(const QString &argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// Percent signs are doubled whether or not quotes follow: /opt/a b/100% becomes "/opt/a b/100%%",
// quoted for its space. Inside the quotes a backslash goes before each quote, backtick, dollar and
// backslash, so a$b becomes "a\$b".
QString quoteArgument(const QString &argument) {
    QString text = argument;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!needsQuoting(argument))
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A missing key reads as an empty string, which is neither false nor true, so an entry without the
// optional keys counts as enabled.
bool isFalse(const QString &value) {
    return value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}
bool isTrue(const QString &value) {
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// A file call that failed: Qt keeps only its text, the system's error number is still where the failed call
// left it.
LoginItemService::Failure fileFailure(const QString &path, const QFileDevice &file) {
    // Read before errorString(), as any later call may overwrite errno.
    const int error = errno;
    return {path, file.errorString(), error};
}

} // namespace

// An empty argument selects the default: the user's configuration folder, or the running
// executable.
XdgAutostartEntry::XdgAutostartEntry(QString autostartFolder, QString executablePath)
    : m_folder(std::move(autostartFolder)), m_executablePath(std::move(executablePath)) {
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   QStringLiteral("/autostart");
    if (m_executablePath.isEmpty())
        m_executablePath = QCoreApplication::applicationFilePath();
}

QString XdgAutostartEntry::filePath() const {
    return m_folder + QLatin1Char('/') + entryFileName;
}

QString XdgAutostartEntry::entryText() const {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Zorvane\n"
                          "Exec=") +
           execValue({m_executablePath}) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

LoginItemService::Status XdgAutostartEntry::status() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QHash<QString, QString> keys = DesktopEntry::mainGroupKeys(QString::fromUtf8(file.readAll()));
    // An entry that starts some other program does not start this one.
    const auto arguments = execArguments(keys.value(QStringLiteral("Exec")));
    // The program must equal the stored path character for character; arguments after it are
    // ignored.
    if (!arguments || arguments->isEmpty() || arguments->first() != m_executablePath)
        return Status::notRegistered;
    if (isTrue(keys.value(QStringLiteral("Hidden"))) ||
        isFalse(keys.value(QStringLiteral("X-GNOME-Autostart-enabled"))))
        return Status::disabled;
    return Status::enabled;
}

std::expected<void, LoginItemService::Failure> XdgAutostartEntry::registerItem() {
    // The folder comes first, because opening the file does not create it.
    if (const auto made = makeOwnerOnlyPath(m_folder); !made)
        return std::unexpected(Failure{m_folder, qt_error_string(made.error()), made.error()});
    // The text goes to a temporary file that replaces the entry only on commit, so a failure
    // leaves an earlier entry intact. A failed write also makes commit() fail, which is why
    // write() is not checked on its own.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(fileFailure(filePath(), file));
    file.write(entryText().toUtf8());
    if (!file.commit())
        return std::unexpected(fileFailure(filePath(), file));
    return {};
}

std::expected<void, LoginItemService::Failure> XdgAutostartEntry::unregisterItem() {
    QFile file(filePath());
    // exists() follows links and is false for a dangling one, so the link is tested separately and
    // still removed. An entry already gone is a success.
    if (!QFileInfo::exists(filePath()) && !QFileInfo(filePath()).isSymLink())
        return {};
    if (!file.remove())
        return std::unexpected(fileFailure(filePath(), file));
    return {};
}

// Quoting comes first and string escaping covers the joined line; execArguments undoes them in the
// opposite order.
QString XdgAutostartEntry::execValue(const QStringList &arguments) {
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted.append(quoteArgument(argument));
    return DesktopEntry::escapeStringValue(quoted.join(QLatin1Char(' ')));
}

// Splits in one pass, tracking whether it is inside quotes. The line "/opt/a b/x" --y gives /opt/a
// b/x and --y. An unclosed quote, or a backslash ending the line inside one, gives nullopt;
// outside quotes a backslash is an ordinary character.
std::optional<QStringList> XdgAutostartEntry::execArguments(const QString &value) {
    // The string-value escapes are undone before the line is split into arguments.
    const QString line = DesktopEntry::unescapeStringValue(value);
    QStringList arguments;
    QString current;
    // Kept apart from the text so that "" yields an empty argument while repeated spaces yield
    // none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (++i == line.size())
                    return std::nullopt;
                current += line.at(i);
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of an argument without splitting it: a"b c"d is read
            // as ab cd.
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    // Undone last, on the finished arguments: 100%% becomes 100%, while a lone percent sign stays.
    for (QString &argument : arguments)
        argument.replace(QLatin1String("%%"), QLatin1String("%"));
    return arguments;
}
