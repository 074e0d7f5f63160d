#include "app/AppCommandLine.h"

#include "app/AppBusService.h"
#include "app/AppDelegate.h"
#include "appbusproxy.h"
#include "core/l10n/L10n.h"
#include "core/model/CommandItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

#include <cstdio>
#include <variant>

namespace {

struct ListCommands {
    std::optional<QString> text;
};
struct OpenPopover {
    QString search;
};
struct RunCommand {
    QString id;
    bool chain = false;
};
using Flag = std::variant<ListCommands, OpenPopover, RunCommand>;

// A flag's optional value: the next argument, unless it is itself a flag.
std::optional<QString> valueAfter(const QStringList &arguments, qsizetype index) {
    if (index + 1 < arguments.size() && !arguments.at(index + 1).startsWith(QLatin1String("--")))
        return arguments.at(index + 1);
    return std::nullopt;
}

void print(FILE *stream, const QString &text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

// Why the arguments are refused, and the exit status that tells a shell so.
struct Refusal {
    QString message;
    int status = 1;
};

constexpr int usageStatus = 2;
const QLatin1String usageLine(
    "usage: zorvane [zorvane:LINK...] | --open [SEARCH] | --run ID [--chain] | --list-commands [TEXT]");

// The first of the client flags, or why the arguments are refused; nothing when none is given. Every
// option is checked, so a misspelt one is refused instead of being dropped silently.
std::optional<std::variant<Flag, Refusal>> parseFlag(const QStringList &arguments) {
    std::optional<Flag> flag;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--list-commands") || argument == QLatin1String("--open")) {
            const std::optional<QString> value = valueAfter(arguments, i);
            if (!flag) {
                flag = argument == QLatin1String("--open") ? Flag{OpenPopover{value.value_or(QString())}}
                                                           : Flag{ListCommands{value}};
            }
            i += value ? 1 : 0;
        } else if (argument == QLatin1String("--run")) {
            const std::optional<QString> id = valueAfter(arguments, i);
            if (!flag) {
                if (!id || !uuidFromText(*id))
                    return Refusal{
                        QStringLiteral("zorvane: --run needs the id of a command (see --list-commands).")};
                flag = Flag{RunCommand{*id, arguments.contains(QLatin1String("--chain"))}};
            }
            i += id ? 1 : 0;
        } else if (argument == QLatin1String(AppDelegate::storagePathArgument)) {
            i += valueAfter(arguments, i) ? 1 : 0;
        } else if (argument == QLatin1String("--chain") ||
                   argument == QLatin1String(AppDelegate::openPopoverArgument)) {
            continue;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return Refusal{
                QStringLiteral("zorvane: unknown option \"%1\"\n%2").arg(L10n::excerpt(argument), usageLine),
                usageStatus};
        }
    }
    if (!flag)
        return std::nullopt;
    return *flag;
}

// One row per line, whatever the texts hold.
QString escapedField(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

int failed(const QDBusError &error) {
    print(stderr,
          QStringLiteral("zorvane: the call to the running instance failed: %1").arg(error.message()));
    return 1;
}

int call(AppBusProxy &app, const Flag &flag) {
    if (const auto *list = std::get_if<ListCommands>(&flag)) {
        QDBusPendingReply<ZorvaneCommandEntities> reply =
            list->text ? app.CommandsMatching(*list->text) : app.AllCommands();
        reply.waitForFinished();
        if (reply.isError())
            return failed(reply.error());
        for (const ZorvaneCommandEntity &entity : reply.value()) {
            print(stdout, uuidText(entity.id) + QLatin1Char('\t') + escapedField(entity.pathName) +
                              QLatin1Char('\t') + escapedField(entity.command));
        }
        return 0;
    }
    QDBusPendingReply<> reply;
    if (const auto *open = std::get_if<OpenPopover>(&flag))
        reply = app.Open(open->search);
    else if (const auto *run = std::get_if<RunCommand>(&flag))
        reply = app.RunCommand(run->id, run->chain);
    reply.waitForFinished();
    return reply.isError() ? failed(reply.error()) : 0;
}

} // namespace

QStringList AppCommandLine::links(const QStringList &arguments) {
    QStringList found;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1String("zorvane:"), Qt::CaseInsensitive))
            found.append(arguments.at(i));
    }
    return found;
}

bool AppCommandLine::hasClientFlag(const QStringList &arguments) {
    return parseFlag(arguments).has_value();
}

std::optional<int> AppCommandLine::runAsClient(const QStringList &arguments) {
    const auto flag = parseFlag(arguments);
    if (flag && std::holds_alternative<Refusal>(*flag)) {
        const Refusal &refusal = std::get<Refusal>(*flag);
        print(stderr, refusal.message);
        return refusal.status;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(AppBusService::serviceName);
    const bool running =
        bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
    if (!running) {
        if (!flag)
            return std::nullopt;
        print(stderr, QStringLiteral("zorvane: Zorvane is not running; start it first, then use this flag."));
        return 1;
    }

    AppBusTypes::registerTypes();
    AppBusProxy app(service, QString::fromLatin1(AppBusService::objectPath), bus);
    if (flag)
        return call(app, std::get<Flag>(*flag));

    const QStringList found = links(arguments);
    QDBusPendingReply<> reply = found.isEmpty() ? app.Reopen() : app.OpenLinks(found);
    reply.waitForFinished();
    return reply.isError() ? failed(reply.error()) : 0;
}

int AppCommandLine::runWithoutDisplay(const QStringList &arguments) {
    if (const std::optional<int> status = runAsClient(arguments))
        return *status;
    print(stderr, QStringLiteral("zorvane: there is no display to show Zorvane on, and no running Zorvane to "
                                 "hand this to; start Zorvane in a desktop session first."));
    return 1;
}

int AppCommandLine::handOverToRunningInstance(const QStringList &arguments) {
    if (const std::optional<int> status = runAsClient(arguments))
        return *status;
    print(stderr, QStringLiteral("zorvane: the instance that was starting at the same time has ended; start "
                                 "Zorvane again."));
    return 1;
}
