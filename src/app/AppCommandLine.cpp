/*
 * Decides whether this process only passes a request to a running instance or goes on to start.
 * parseArguments() reduces the arguments to at most one Flag or a Refusal. runAsClient() answers
 * refusals, help and version by itself; for the rest it looks for the service on the session bus
 * and sends the flag, the links or a plain reopen. An empty result from it means that no flag was
 * given and no instance was found, which runWithoutDisplay() and handOverToRunningInstance() turn
 * into a message and status 1.
 */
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

// An absent text lists every command through AllCommands(); an empty one, as from
// "--list-commands=", still goes to CommandsMatching().
struct ListCommands {
    std::optional<QString> text;
};
struct OpenPopover {
    QString search;
};
struct RunCommand {
    // Known to read as an id once parseArguments() has accepted it; whether a command has that id
    // is for the running instance to say.
    QString id;
    bool chain = false;
};
struct ShowHelp {};
struct ShowVersion {};
using Flag = std::variant<ListCommands, OpenPopover, RunCommand, ShowHelp, ShowVersion>;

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
const QLatin1String usageLine("usage: zorvane [zorvane:LINK...] | --open[=SEARCH] | --run=ID [--chain] | "
                              "--list-commands[=TEXT] | --help | --version");
const QLatin1String helpText(
    "Zorvane keeps your shell commands in a tree and starts them from the tray.\n"
    "\n"
    "  zorvane                        start Zorvane, or bring the running one forward\n"
    "  zorvane zorvane:LINK...        open the links in the running Zorvane (or start it with them)\n"
    "  zorvane --open[=SEARCH]        show the popover, with the search field filled\n"
    "  zorvane --run=ID [--chain]     run the command with this id, alone or after its ancestors; exits 1\n"
    "                                 with the reason when it does not start\n"
    "  zorvane --list-commands[=TEXT] print \"id<TAB>path name<TAB>command\" lines, all or those containing\n"
    "                                 TEXT\n"
    "  zorvane --help, -h             print this help\n"
    "  zorvane --version              print the version\n"
    "\n"
    "A value may also follow its option as the next argument (--run ID). Exit status: 0 on success, 1 when\n"
    "the running Zorvane refused or failed, 2 for arguments that are not understood.");

Refusal usageError(const QString &why) {
    return Refusal{QStringLiteral("zorvane: %1\n%2").arg(why, usageLine), usageStatus};
}

// "--name=value" or "--name value" for an option that needs a value; the value is taken whatever it holds.
// For an option whose value may be left out, only "=" or a next argument that is no option gives one.
struct OptionValue {
    std::optional<QString> value;
    // How many arguments after the option the value took, 0 or 1. The caller adds it to its index,
    // or the value would be read again as an argument of its own.
    qsizetype consumed = 0;
};

// `equals` is the position of the "=" in the argument, or -1. In "--run=ID" it is 5, so the value
// starts at 6. "--open=" gives an empty value, not an absent one, and "--open --chain" gives none,
// because the next argument starts with a dash.
OptionValue optionValue(const QStringList &arguments, qsizetype index, qsizetype equals, bool required) {
    const QString &argument = arguments.at(index);
    if (equals >= 0)
        return {argument.mid(equals + 1), 0};
    if (index + 1 < arguments.size()) {
        const QString &next = arguments.at(index + 1);
        if (required || !next.startsWith(QLatin1Char('-')))
            return {next, 1};
    }
    return {std::nullopt, 0};
}

// The one client flag of the arguments, nothing when none is given, or why they are refused. Everything is
// checked before anything starts: an option that is not known, a word that is no link, a value given to an
// option that takes none, and flags that cannot go together are refused, never dropped.
std::variant<std::optional<Flag>, Refusal> parseArguments(const QStringList &arguments) {
    std::optional<Flag> flag;
    QString flagName;
    bool chain = false;
    bool help = false;
    bool version = false;
    bool links = false;
    bool operandsOnly = false;
    // Stores the one client flag and refuses a second, even the same one again. The name is kept
    // beside it for the messages about flags that clash.
    const auto take = [&](const QString &name, Flag taken) -> std::optional<Refusal> {
        if (flag)
            return usageError(QStringLiteral("%1 cannot be given together with %2").arg(name, flagName));
        flag = std::move(taken);
        flagName = name;
        return std::nullopt;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After "--" each argument is an operand, whatever it starts with. A lone "-" is one too,
        // and is refused below because it is no link.
        if (operandsOnly || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            if (!argument.startsWith(QLatin1String("zorvane:"), Qt::CaseInsensitive))
                return usageError(QStringLiteral("unexpected argument \"%1\"").arg(L10n::excerpt(argument)));
            links = true;
            continue;
        }
        if (argument == QLatin1String("--")) {
            operandsOnly = true;
            continue;
        }
        // Only long options are split at "=", so "-h=x" keeps its whole text as its name and ends
        // as an unknown option.
        const qsizetype equals =
            argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const auto noValue = [&]() -> std::optional<Refusal> {
            if (equals >= 0)
                return usageError(QStringLiteral("%1 takes no value").arg(name));
            return std::nullopt;
        };
        std::optional<Refusal> refusal;
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            refusal = noValue();
            // Help and version are only noted here, so that the arguments after them are still
            // checked: "--help --nonsense" is refused.
            help = true;
        } else if (name == QLatin1String("--version")) {
            refusal = noValue();
            version = true;
        } else if (name == QLatin1String("--chain")) {
            refusal = noValue();
            chain = true;
        } else if (name == QLatin1String("--open") || name == QLatin1String("--list-commands")) {
            const OptionValue value = optionValue(arguments, i, equals, false);
            i += value.consumed;
            refusal = name == QLatin1String("--open")
                          ? take(name, OpenPopover{value.value.value_or(QString())})
                          : take(name, ListCommands{value.value});
        } else if (name == QLatin1String("--run")) {
            const OptionValue value = optionValue(arguments, i, equals, true);
            i += value.consumed;
            // The next argument is taken even when it starts with a dash, so "--run --chain" is
            // refused here: "--chain" becomes the value and is no id.
            if (!value.value || !uuidFromText(*value.value))
                return Refusal{
                    QStringLiteral("zorvane: --run needs the id of a command (see --list-commands).\n") +
                        usageLine,
                    usageStatus};
            refusal = take(name, RunCommand{*value.value, false});
        } else if (name == QLatin1String(AppDelegate::storagePathArgument)) {
            // Accepted but not acted on here. Its value is stepped over, since a path would
            // otherwise be refused as an unexpected argument.
            i += optionValue(arguments, i, equals, true).consumed;
        } else if (name == QLatin1String(AppDelegate::openPopoverArgument)) {
            refusal = noValue();
        } else {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(L10n::excerpt(name)));
        }
        if (refusal)
            return *refusal;
    }
    // Help goes before version, and both go before the combination checks below, so "--help
    // --chain" prints the help.
    if (help)
        return std::optional<Flag>(ShowHelp{});
    if (version)
        return std::optional<Flag>(ShowVersion{});
    if (flag && links)
        return usageError(QStringLiteral("links cannot be given together with %1").arg(flagName));
    if (chain) {
        // --chain is applied only after the loop, so it may stand before or after --run.
        auto *run = flag ? std::get_if<RunCommand>(&*flag) : nullptr;
        if (!run)
            return usageError(QStringLiteral("--chain goes only with --run"));
        run->chain = true;
    }
    // Empty both for no arguments and for links alone; runAsClient() tells the two apart with
    // links().
    return flag;
}

// One row per line, whatever the texts hold.
QString escapedField(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is doubled so that the escapes can be undone: a tab becomes \t, while a
        // backslash followed by the letter t becomes \\t.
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
    if (error.name() == QLatin1String(AppBusService::runNotStartedError)) {
        print(stderr, QStringLiteral("zorvane: the command did not start: %1").arg(error.message()));
        return 1;
    }
    print(stderr,
          QStringLiteral("zorvane: the call to the running instance failed: %1").arg(error.message()));
    return 1;
}

// A terminal launcher may take its whole time limit, twice over for a two-step one, before the run begins.
constexpr int runStartTimeoutMilliseconds = 120'000;

// Expects a flag that needs the running instance; runAsClient() has dealt with help and version
// before. Blocks until the answer or a timeout arrives and returns the exit status.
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
    else if (const auto *run = std::get_if<RunCommand>(&flag)) {
        // The service answers RunCommand only when the run begins or fails to, so the default
        // D-Bus timeout could report a failure while the launch is still under way.
        app.setTimeout(runStartTimeoutMilliseconds);
        reply = app.RunCommand(run->id, run->chain);
    }
    reply.waitForFinished();
    return reply.isError() ? failed(reply.error()) : 0;
}

} // namespace

// Goes by the prefix alone, in any letter case, and keeps order, spelling and duplicates. Index 0,
// the program's own name, is left out.
QStringList AppCommandLine::links(const QStringList &arguments) {
    QStringList found;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1String("zorvane:"), Qt::CaseInsensitive))
            found.append(arguments.at(i));
    }
    return found;
}

// Refused arguments count as a client flag too, so that they lead to runAsClient() and its
// message. Links alone, or no arguments, give false.
bool AppCommandLine::hasClientFlag(const QStringList &arguments) {
    const auto parsed = parseArguments(arguments);
    const auto *flag = std::get_if<std::optional<Flag>>(&parsed);
    return !flag || flag->has_value();
}

// A value is the exit status of a finished client; no value means that the caller has to carry on
// by itself.
std::optional<int> AppCommandLine::runAsClient(const QStringList &arguments) {
    const auto parsed = parseArguments(arguments);
    if (const auto *refusal = std::get_if<Refusal>(&parsed)) {
        print(stderr, refusal->message);
        return refusal->status;
    }
    const std::optional<Flag> &flag = std::get<std::optional<Flag>>(parsed);
    // Answered before the bus is touched, so help and version work without a session bus or a
    // running instance.
    if (flag && std::holds_alternative<ShowHelp>(*flag)) {
        print(stdout, usageLine + QLatin1String("\n\n") + helpText);
        return 0;
    }
    if (flag && std::holds_alternative<ShowVersion>(*flag)) {
        print(stdout, QStringLiteral("zorvane ") + QStringLiteral(ZORVANE_VERSION));
        return 0;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(AppBusService::serviceName);
    // The order matters: interface() may be null without a connection. A failed query yields
    // false, so it counts as not running.
    const bool running =
        bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
    if (!running) {
        // Without a flag the arguments are links or nothing, which a fresh start can handle, so
        // this is no error. A flag needs an instance to answer it.
        if (!flag)
            return std::nullopt;
        print(stderr, QStringLiteral("zorvane: Zorvane is not running; start it first, then use this flag."));
        return 1;
    }

    AppBusTypes::registerTypes();
    AppBusProxy app(service, QString::fromLatin1(AppBusService::objectPath), bus);
    if (flag)
        return call(app, *flag);

    const QStringList found = links(arguments);
    // A plain second launch asks the running instance to come forward; one with links hands them
    // all over in a single call.
    QDBusPendingReply<> reply = found.isEmpty() ? app.Reopen() : app.OpenLinks(found);
    reply.waitForFinished();
    return reply.isError() ? failed(reply.error()) : 0;
}

// Does whatever can be done without a window: help, version, refusals and calls to a running
// instance keep their own exit status.
int AppCommandLine::runWithoutDisplay(const QStringList &arguments) {
    if (const std::optional<int> status = runAsClient(arguments))
        return *status;
    print(stderr, QStringLiteral("zorvane: there is no display to show Zorvane on, and no running Zorvane to "
                                 "hand this to; start Zorvane in a desktop session first."));
    return 1;
}

// Reaches the message only if the instance has left the bus by the time runAsClient() looks for
// it, and no flag was given.
int AppCommandLine::handOverToRunningInstance(const QStringList &arguments) {
    if (const std::optional<int> status = runAsClient(arguments))
        return *status;
    print(stderr, QStringLiteral("zorvane: the instance that was starting at the same time has ended; start "
                                 "Zorvane again."));
    return 1;
}
