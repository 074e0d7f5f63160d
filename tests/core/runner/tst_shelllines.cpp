/*
 * Checks the text ShellText builds for a shell: the escaping inside double quotes, the single "cd
 * ... && command" line and the chain of several commands. Qt Test calls a _data method to fill a
 * table and then the method of the same name once per row, which fetches the columns by name and
 * compares one result. The rows spell out an order of choice for the directory: the item's own,
 * then the inherited one, then the home or root fallback. The last test needs real folders on
 * disk, since the result there depends on which of them exist.
 */
#include "core/runner/ShellText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>

using Values = QHash<QString, QString>;
using OptionalText = std::optional<QString>;

namespace {

// The defaults describe a new tab in tmux that does not keep its directory, so a row that gives
// just a command and a directory stays clear of the keep rule. That rule needs activeWindow,
// keepCurrentDirectory and tmux together.
CommandItem item(const QString &command, const OptionalText &directory = std::nullopt,
                 ExecutionMode mode = ExecutionMode::newTab, bool keepCurrentDirectory = false,
                 TargetTerminal terminal = TargetTerminal::tmux) {
    CommandItem result;
    result.targetTerminal = terminal;
    result.command = command;
    result.workingDirectory = directory;
    result.executionMode = mode;
    result.keepCurrentDirectory = keepCurrentDirectory;
    return result;
}

// A project folder whose name ends in a blank, beside one without: "<base>/app " and "<base>/app".
const QString &siblingFolders() {
    // Static, so the folders stay on disk until the program ends and all rows share one pair. If
    // either folder can't be made, base is empty and the calling test stops at its own check
    // instead of comparing against a wrong path.
    static QTemporaryDir dir;
    static const bool made = QDir(dir.path()).mkpath("app") && QDir(dir.path()).mkpath("app ");
    static const QString base = made ? dir.path() : QString();
    return base;
}

// Asks the user database instead of assuming a fixed path, as root's home differs between systems.
// An unknown user gives an empty string.
QString rootHome() {
    const passwd *entry = getpwnam("root");
    return entry ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

} // namespace

class TstShellLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escaping_data();
    void escaping();
    void singleLine_data();
    void singleLine();
    void homeFolderIsEscapedAfterExpansion();
    void chain_data();
    void chain();
    void aFolderIsUsedAsWrittenWhenItExistsSo_data();
    void aFolderIsUsedAsWrittenWhenItExistsSo();
};

// The expected texts hold C++ escapes on top of the shell's: "a\\\"b" in the source is a\"b in the
// result. Double quote, dollar, backtick and backslash get a backslash in front; a single quote
// and a blank have no special meaning inside double quotes and stay.
void TstShellLines::escaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text unchanged") << "/tmp/a b/it's"
                                          << "/tmp/a b/it's";
    QTest::newRow("the four specials") << "a\"b$c`d\\e"
                                       << "a\\\"b\\$c\\`d\\\\e";
    QTest::newRow("runs of specials") << "$$\"\""
                                      << "\\$\\$\\\"\\\"";
    // The quote and the accent after it form a single visible character. A search that works on
    // whole characters would miss the quote, and the text after it would leave the quoted string
    // and run as a command of its own.
    QTest::newRow("quote with a combining mark still escaped")
        << QStringLiteral("x\"\u0301; id; \"\u0301") << QStringLiteral("x\\\"\u0301; id; \\\"\u0301");
    QTest::newRow("empty") << ""
                           << "";
}

void TstShellLines::escaping() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ShellText::escapeForShellDoubleQuotes(text), expected);
}

// Columns are command, inherited directory, fallback behavior, template values and expected line.
// An inherited value of OptionalText() means that none was given, which differs from a blank one
// in form but leads to the same fallback.
void TstShellLines::singleLine_data() {
    QTest::addColumn<CommandItem>("command");
    QTest::addColumn<OptionalText>("inherited");
    QTest::addColumn<EmptyDirectoryBehavior>("behavior");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("expected");

    const auto home = EmptyDirectoryBehavior::home;
    const auto root = EmptyDirectoryBehavior::root;
    const QString homePath = QDir::homePath();
    const auto active = ExecutionMode::activeWindow;

    // A blank command gives an empty line, not a lone cd, even though both an own and an inherited
    // directory are there.
    QTest::newRow("blank command gives nothing, whatever its directory")
        << item(" \n\t ", "/tmp") << OptionalText("/srv") << home << Values{} << "";
    // Blankness is judged after substitution: {{x}} is not blank as written, but becomes two
    // blanks.
    QTest::newRow("command that substitutes to blank gives nothing")
        << item("{{x}}", "/tmp") << OptionalText() << home << Values{{"x", "  "}} << "";
    QTest::newRow("own directory is trimmed")
        << item("ls", "  /tmp \n") << OptionalText() << home << Values{} << "cd \"/tmp\" && ls";
    // Substitution gives "  make all \n", and trimming that leaves "make all". Trimming before
    // substitution would keep the blanks that came from the values.
    QTest::newRow("command is trimmed after substitution")
        << item("{{pre}}make {{target}}{{post}}") << OptionalText() << root
        << Values{{"pre", "  "}, {"target", "all"}, {"post", " \n"}} << "cd \"/\" && make all";
    QTest::newRow("directory specials escaped, quote and space kept")
        << item("ls", "/tmp/a\"b$c`d\\e f'g") << OptionalText() << home << Values{}
        << "cd \"/tmp/a\\\"b\\$c\\`d\\\\e f'g\" && ls";
    // Values go into the command alone. A folder whose name holds {{x}} is kept literally, even
    // with a value for x at hand.
    QTest::newRow("directory is not a template") << item("ls", "/tmp/{{x}}") << OptionalText() << home
                                                 << Values{{"x", "y"}} << "cd \"/tmp/{{x}}\" && ls";
    QTest::newRow("tilde slash is the home folder")
        << item("ls", "~/proj") << OptionalText() << home << Values{} << "cd \"" + homePath + "/proj\" && ls";
    QTest::newRow("tilde alone is the home folder")
        << item("ls", " ~ ") << OptionalText() << home << Values{} << "cd \"" + homePath + "\" && ls";
    // A tilde followed by a name is looked up as a user. The expected path comes from the same
    // user database through rootHome(), so the row holds wherever root's home is.
    QTest::newRow("tilde with a user name is that user's home")
        << item("ls", "~root/x") << OptionalText() << home << Values{} << "cd \"" + rootHome() + "/x\" && ls";
    // With no such user the tilde stays, and inside double quotes the shell does not expand it
    // either.
    QTest::newRow("tilde of an unknown user stays") << item("ls", "~no-such-user-zv/x") << OptionalText()
                                                    << home << Values{} << "cd \"~no-such-user-zv/x\" && ls";
    QTest::newRow("tilde inside a path stays")
        << item("ls", "/a/~/b") << OptionalText() << home << Values{} << "cd \"/a/~/b\" && ls";
    // The home fallback is written as $HOME and left unescaped, so the shell that runs the line
    // expands it. A tilde is different: it is replaced by the path while the line is built.
    QTest::newRow("no directory, home")
        << item("ls") << OptionalText() << home << Values{} << "cd \"$HOME\" && ls";
    QTest::newRow("no directory, root")
        << item("ls") << OptionalText() << root << Values{} << "cd \"/\" && ls";
    // A blank own directory counts as none, so the inherited /srv is used before the home fallback
    // gets a turn.
    QTest::newRow("blank own directory falls through")
        << item("ls", "   ") << OptionalText("/srv") << home << Values{} << "cd \"/srv\" && ls";
    QTest::newRow("inherited directory trimmed and expanded")
        << item("ls") << OptionalText(" ~/srv\n") << root << Values{} << "cd \"" + homePath + "/srv\" && ls";
    QTest::newRow("blank inherited directory falls back")
        << item("ls") << OptionalText(" \t") << root << Values{} << "cd \"/\" && ls";
    QTest::newRow("own directory beats inherited")
        << item("ls", "/own") << OptionalText("/inherited") << home << Values{} << "cd \"/own\" && ls";
    // The command runs where the pane already is, so there is no cd at all: the inherited
    // directory is passed over, and so is the fallback.
    QTest::newRow("active window keeping its directory gives the bare command")
        << item("ls", std::nullopt, active, true) << OptionalText("/inherited") << home << Values{} << "ls";
    QTest::newRow("active window keeping its directory, own directory still applies")
        << item("ls", "/own", active, true) << OptionalText() << home << Values{} << "cd \"/own\" && ls";
    QTest::newRow("active window without keep gets the fallback")
        << item("ls", std::nullopt, active, false) << OptionalText() << root << Values{} << "cd \"/\" && ls";
    // The stored keep flag has no effect outside activeWindow mode, so this new window gets the
    // root fallback.
    QTest::newRow("keep in another stored mode gets the prefix")
        << item("ls", std::nullopt, ExecutionMode::newWindow, true) << OptionalText() << root << Values{}
        << "cd \"/\" && ls";
    // Only tmux's active pane is a window that already has a directory; anything else starts afresh.
    for (const auto terminal : {TargetTerminal::terminalApp, TargetTerminal::kitty, TargetTerminal::ghostty,
                                TargetTerminal::wezterm, TargetTerminal::background}) {
        // The terminal's raw value goes into the row titles, which keeps the ten rows made by this
        // loop apart and names the terminal when one fails.
        const QByteArray name = rawValue(terminal).toUtf8();
        QTest::newRow(("keep in a new process of " + name + " takes the inherited directory").constData())
            << item("ls", std::nullopt, active, true, terminal) << OptionalText("/inherited") << home
            << Values{} << "cd \"/inherited\" && ls";
        QTest::newRow(
            ("keep in a new process of " + name + " without inherited takes the fallback").constData())
            << item("ls", std::nullopt, active, true, terminal) << OptionalText() << root << Values{}
            << "cd \"/\" && ls";
    }
}

void TstShellLines::singleLine() {
    QFETCH(CommandItem, command);
    QFETCH(OptionalText, inherited);
    QFETCH(EmptyDirectoryBehavior, behavior);
    QFETCH(Values, values);
    QFETCH(QString, expected);
    QCOMPARE(ShellText::shellCommandLine(command, inherited, behavior, values), expected);
}

void TstShellLines::homeFolderIsEscapedAfterExpansion() {
    // The folder need not exist. HOME is pointed at a path holding a double quote and a dollar,
    // both of which must come out escaped after "~" has been replaced. Escaping first and
    // expanding afterwards would put them raw into the quoted string.
    const QString strangeHome = QDir::temp().filePath(QStringLiteral("we\"ird$home"));
    TestSupport::ScopedEnv env("HOME", strangeHome.toLocal8Bit());
    QCOMPARE(ShellText::shellCommandLine(item("ls", "~/x"), std::nullopt, EmptyDirectoryBehavior::home, {}),
             "cd \"" + ShellText::escapeForShellDoubleQuotes(strangeHome) + "/x\" && ls");
    // Makes sure the path still holds the quote; without it the comparison above would show less
    // than it seems to.
    QVERIFY(strangeHome.contains(u'"'));
}

// Joins the items with &&, so a failing command stops the ones after it. Just the first item can
// receive a fallback directory; later ones get a cd when they name a directory themselves and
// otherwise run where the chain stands.
void TstShellLines::chain_data() {
    QTest::addColumn<QList<CommandItem>>("items");
    QTest::addColumn<EmptyDirectoryBehavior>("behavior");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("expected");

    const auto home = EmptyDirectoryBehavior::home;
    const auto root = EmptyDirectoryBehavior::root;
    const auto active = ExecutionMode::activeWindow;

    QTest::newRow("empty chain") << QList<CommandItem>{} << home << Values{} << "";
    QTest::newRow("directories only where given after the first")
        << QList<CommandItem>{item("make", "/a"), item("test"), item("run", "/c")} << home << Values{}
        << "cd \"/a\" && make && test && cd \"/c\" && run";
    QTest::newRow("first item takes the fallback")
        << QList<CommandItem>{item("make"), item("test")} << root << Values{} << "cd \"/\" && make && test";
    QTest::newRow("single item is its own line")
        << QList<CommandItem>{item("make")} << home << Values{} << "cd \"$HOME\" && make";
    // The fallback belongs to the first position, not to the first command that remains. With the
    // blank top item gone, "test" therefore starts without a cd, and /a is dropped along with its
    // item.
    QTest::newRow("blank top item leaves the next without prefix")
        << QList<CommandItem>{item("  ", "/a"), item("test"), item("run", "~/c")} << home << Values{}
        << "test && cd \"" + QDir::homePath() + "/c\" && run";
    // /b disappears together with its blank command, so "run" still runs in /a.
    QTest::newRow("blank later item dropped with its directory")
        << QList<CommandItem>{item("make", "/a"), item(" \n", "/b"), item("run")} << home << Values{}
        << "cd \"/a\" && make && run";
    QTest::newRow("every command blank")
        << QList<CommandItem>{item(" ", "/a"), item("\t"), item("", "/c")} << root << Values{} << "";
    // "make" is bare because of the keep rule. "run" gets its own /c as usual, and "test" has no
    // prefix simply because it is a later item without a directory.
    QTest::newRow("keep rule only for the first item")
        << QList<CommandItem>{item("make", std::nullopt, active, true), item("run", "/c", active, true),
                              item("test", std::nullopt, active, true)}
        << home << Values{} << "make && cd \"/c\" && run && test";
    // Terminal starts a new process, so keeping has nothing to keep and the first item takes the
    // root fallback.
    QTest::newRow("keep rule of a first item in a new process gives its fallback")
        << QList<CommandItem>{item("make", std::nullopt, active, true, TargetTerminal::terminalApp),
                              item("test", std::nullopt, active, true, TargetTerminal::terminalApp)}
        << root << Values{} << "cd \"/\" && make && test";
    QTest::newRow("later directory trimmed and escaped")
        << QList<CommandItem>{item("make", "/a"), item("run", " /c$d ")} << home << Values{}
        << "cd \"/a\" && make && cd \"/c\\$d\" && run";
    QTest::newRow("values fill every item")
        << QList<CommandItem>{item("make {{t}}", "/a"), item("echo {{t}} {{u:done}}")} << home
        << Values{{"t", "build"}} << "cd \"/a\" && make build && echo build done";
}

void TstShellLines::chain() {
    QFETCH(QList<CommandItem>, items);
    QFETCH(EmptyDirectoryBehavior, behavior);
    QFETCH(Values, values);
    QFETCH(QString, expected);
    QCOMPARE(ShellText::chainedShellCommand(items, behavior, values), expected);
}

// The temporary path is not known when the table is written, so rows say <base> and the test puts
// the real path in. Both "app" and "app " exist: trimming the blank too eagerly would land in a
// valid but wrong folder, not in an error.
void TstShellLines::aFolderIsUsedAsWrittenWhenItExistsSo_data() {
    QTest::addColumn<OptionalText>("own");
    QTest::addColumn<OptionalText>("inherited");
    QTest::addColumn<QString>("folder");
    QTest::newRow("its own folder ends in a blank")
        << OptionalText("<base>/app ") << OptionalText() << "<base>/app ";
    QTest::newRow("the inherited folder ends in a blank")
        << OptionalText() << OptionalText("<base>/app ") << "<base>/app ";
    // Line breaks go first: "\n<base>/app \r\n" becomes "<base>/app ", which exists with its final
    // blank and is kept.
    QTest::newRow("line breaks around it are dropped")
        << OptionalText("\n<base>/app \r\n") << OptionalText() << "<base>/app ";
    // No folder exists under the name with the leading blanks, so the trimmed path is used.
    QTest::newRow("blanks around a folder that does not exist so")
        << OptionalText("  <base>/app") << OptionalText() << "<base>/app";
    QTest::newRow("blanks around a missing folder")
        << OptionalText() << OptionalText("<base>/gone  ") << "<base>/gone";
}

void TstShellLines::aFolderIsUsedAsWrittenWhenItExistsSo() {
    QFETCH(OptionalText, own);
    QFETCH(OptionalText, inherited);
    QFETCH(QString, folder);
    const QString base = siblingFolders();
    QVERIFY(!base.isEmpty());
    // Takes its argument by value because replace() changes the string in place. A missing
    // directory passes through as missing.
    const auto placed = [&base](OptionalText text) {
        return text ? OptionalText(text->replace("<base>", base)) : text;
    };
    folder.replace("<base>", base);
    const CommandItem command = item("make clean", placed(own));
    const QString expected = "cd \"" + folder + "\" && make clean";
    QCOMPARE(ShellText::shellCommandLine(command, placed(inherited), EmptyDirectoryBehavior::home, {}),
             expected);
    // runDirectory must name the same folder as the cd, but as a plain path without quotes or
    // escapes.
    QCOMPARE(ShellText::runDirectory(command, placed(inherited), EmptyDirectoryBehavior::home).path, folder);
    // The chain takes no inherited directory, so this part applies to rows with an own one. The
    // command stands second to show that a later item resolves its folder the same way as a first
    // one.
    if (own) {
        CommandItem top = item("true", "/");
        QCOMPARE(ShellText::chainedShellCommand({top, command}, EmptyDirectoryBehavior::home, {}),
                 "cd \"/\" && true && " + expected);
    }
}

QTEST_GUILESS_MAIN(TstShellLines)
#include "tst_shelllines.moc"
