/*
 * Checks how the package.json, makefile and justfile of a project folder become commands to run.
 * Most tests write small files into a temporary folder of their own and call one scanner, or
 * importedProjectFolder(), which joins scripts, make targets and just recipes in that order under
 * one folder command. Reading package.json can fail, and that fails the whole import, whereas a
 * project with nothing to offer is a success without a value. For quoting and for the sample
 * projects the tests also run zsh and make, so the real tools confirm what the expected strings
 * claim.
 */
#include "core/store/ProjectImport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::readFile;
using TestSupport::writeFile;

// File name and content, written in this order.
using Files = QList<std::pair<QString, QByteArray>>;

namespace {

// Names and commands are compared separately because they differ by source: a script's name is the
// bare script, while make and just entries carry the tool in front of it.
QStringList names(const QList<ProjectEntry> &entries) {
    QStringList result;
    for (const ProjectEntry &entry : entries)
        result.append(entry.name);
    return result;
}

QStringList commands(const QList<ProjectEntry> &entries) {
    QStringList result;
    for (const ProjectEntry &entry : entries)
        result.append(entry.command);
    return result;
}

// The same for the children of a finished folder, which are CommandItems and no longer scan
// entries.
QStringList commands(const QList<CommandItem> &items) {
    QStringList result;
    for (const CommandItem &entry : items)
        result.append(entry.command);
    return result;
}

// A Makefile as projects write them: variables in every assignment form, pattern and suffix rules, special
// targets, recipe lines and a target that appears twice. Only build, test and clean are targets to offer.
const QByteArray makefile = "CC := gcc\n"
                            "CFLAGS = -O2\n"
                            "PREFIX ?= /usr/local\n"
                            "LDFLAGS += -lm\n"
                            "export PATH := ./bin:$(PATH)\n"
                            "# build: the comment is no target\n"
                            ".PHONY: build test clean\n"
                            ".DEFAULT_GOAL := build\n"
                            "%.o: %.c\n"
                            "\t$(CC) -c $< -o $@\n"
                            "$(BIN): main.o\n"
                            "build: main.o util.o\n"
                            "\t$(CC) -o app main.o util.o\n"
                            "    indented: not a target\n"
                            "test: build\n"
                            "\t./app --test\n"
                            "build:\n"
                            "\t@echo again\n"
                            "@silent: x\n"
                            "clean:\r\n"
                            "\trm -f *.o\n";

// Settings, aliases, exports and variables contain a colon too, but it belongs to ":=" and starts
// no recipe. _helper is hidden twice over, by its attribute and by its underscore, so build,
// deploy and quiet remain.
const QByteArray justfile = "set shell := [\"bash\", \"-c\"]\n"
                            "alias b := build\n"
                            "export RUST_LOG := \"debug\"\n"
                            "version := \"1.0\"\n"
                            "\n"
                            "# Build everything\n"
                            "build:\n"
                            "    cargo build\n"
                            "\n"
                            "[private]\n"
                            "_helper:\n"
                            "    true\n"
                            "deploy env='prod':\n"
                            "    ./deploy.sh {{env}}\n"
                            "@quiet:\n"
                            "    true\n";

} // namespace

class TestProjectImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runnerByLockFile_data();
    void runnerByLockFile();
    void scriptsOrderedByTrimmedName();
    void unusualScriptNamesAreQuoted_data();
    void unusualScriptNamesAreQuoted();
    void scriptNamesReachTheToolAsOneLiteralWord_data();
    void scriptNamesReachTheToolAsOneLiteralWord();
    void packageFilesWithoutScripts_data();
    void packageFilesWithoutScripts();
    void brokenPackageFileFails_data();
    void brokenPackageFileFails();
    void makefileTargets();
    void makefileAssignmentsAreNoTargets_data();
    void makefileAssignmentsAreNoTargets();
    void makefileLookupOrder_data();
    void makefileLookupOrder();
    void justfileRecipes();
    void justfileRecipesAsJustListsThem_data();
    void justfileRecipesAsJustListsThem();
    void scansStopAtTheTwentiethName();
    void justfileLookupOrder();
    void folderCommand();
    void equalCommandsMergeAndTheListStopsAtTwenty();
    void nothingFound();
    void commentKeysAreNoScripts();
    void requiredRecipeParametersArePlaceholders_data();
    void requiredRecipeParametersArePlaceholders();
    void realProjectsOfferWhatTheirToolsRun_data();
    void realProjectsOfferWhatTheirToolsRun();
};

void TestProjectImport::runnerByLockFile_data() {
    QTest::addColumn<QStringList>("lockFiles");
    QTest::addColumn<QString>("runner");
    QTest::newRow("none") << QStringList{} << "npm run";
    // yarn.lock is written first, so the result comes from a fixed precedence and not from which
    // file was there earlier.
    QTest::newRow("pnpm wins over yarn") << QStringList{"yarn.lock", "pnpm-lock.yaml"} << "pnpm run";
    // The one runner without "run": the script name follows the tool directly.
    QTest::newRow("yarn") << QStringList{"yarn.lock"} << "yarn";
    QTest::newRow("bun text lock") << QStringList{"bun.lock"} << "bun run";
    QTest::newRow("bun binary lock") << QStringList{"bun.lockb"} << "bun run";
    QTest::newRow("npm's own lock") << QStringList{"package-lock.json"} << "npm run";
}

void TestProjectImport::runnerByLockFile() {
    QFETCH(QStringList, lockFiles);
    QFETCH(QString, runner);
    QTemporaryDir dir;
    // The lock files are empty, because their presence alone decides.
    for (const QString &file : lockFiles)
        QVERIFY(writeFile(dir.filePath(file), ""));
    QCOMPARE(CommandItems::packageRunner(dir.path()), runner);
}

void TestProjectImport::scriptsOrderedByTrimmedName() {
    QTemporaryDir dir;
    // Holds three cases besides plain names: blanks around a name are trimmed, a value that is not
    // a string is skipped, and a name of nothing but blanks is dropped.
    QVERIFY(writeFile(dir.filePath("package.json"),
                      R"({"name":"x","scripts":{"test":"jest"," lint ":"eslint .","build":"tsc","port":3000,)"
                      R"("  ":"blank name"}})"));
    const auto scripts = CommandItems::packageScripts(dir.path());
    QVERIFY(scripts);
    // Sorting uses the trimmed name. With its leading blank, " lint " would come before build.
    QCOMPARE(names(*scripts), (QStringList{"build", "lint", "test"}));
    QCOMPARE(commands(*scripts), (QStringList{"npm run build", "npm run lint", "npm run test"}));
}

void TestProjectImport::unusualScriptNamesAreQuoted_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("command");
    QTest::newRow("namespaced") << "build:prod"
                                << "yarn build:prod";
    // These characters need no quotes inside a name. The position matters, though: "=" is plain
    // here but gets quoted at the start of a name further down.
    QTest::newRow("every plain character") << "a-Z_0:.@/+=,x"
                                           << "yarn a-Z_0:.@/+=,x";
    QTest::newRow("blank inside") << "my script"
                                  << "yarn 'my script'";
    QTest::newRow("command substitution") << "x$(touch pwned)"
                                          << "yarn 'x$(touch pwned)'";
    QTest::newRow("separator") << "a;rm -rf ~"
                               << "yarn 'a;rm -rf ~'";
    // A single-quoted string can't contain its own quote, so it is closed, an escaped quote added
    // and the string opened again: it's becomes 'it'\''s'. The second backslash in the literal is
    // C++ escaping.
    QTest::newRow("single quote") << "it's"
                                  << "yarn 'it'\\''s'";
    QTest::newRow("non-ASCII") << "données"
                               << "yarn 'données'";
    // zsh replaces a word such as =build with the full path of the command of that name, so a
    // leading "=" has to be quoted.
    QTest::newRow("a command's path at the start") << "=build"
                                                   << "yarn '=build'";
    QTest::newRow("a home folder at the start") << "~root"
                                                << "yarn '~root'";
    // At an interactive prompt "!!" stands for the previous line, and in zsh single quotes keep it
    // literal.
    QTest::newRow("history expansion") << "a!!b"
                                       << "yarn 'a!!b'";
}

void TestProjectImport::scriptNamesReachTheToolAsOneLiteralWord_data() {
    QTest::addColumn<QString>("script");
    // The names cover expansion, globbing, braces, comments, separators and history, so a quoting
    // rule that misses one of these groups fails in a real shell.
    for (const char *name : {"build:prod", "a-Z_0:.@/+=,x", "=ls", "=build", "~root", "x=~root", "a!!b", "!1",
                             "it's", "x$(touch pwned)", "a;b", "{a,b}", "*", "#x", "^x", "données"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TestProjectImport::scriptNamesReachTheToolAsOneLiteralWord() {
    QFETCH(QString, script);
    QTemporaryDir dir;
    // Built through QJsonObject so that JSON's own escaping is taken care of and the script name
    // arrives exactly as given.
    QVERIFY(writeFile(dir.filePath("package.json"),
                      QJsonDocument(QJsonObject{{"scripts", QJsonObject{{script, "echo"}}}})
                          .toJson(QJsonDocument::Compact)));
    const auto entries = CommandItems::packageScripts(dir.path());
    QVERIFY(entries && entries->size() == 1);
    // A stand-in for the tool that records how many words it was given and the name among them.
    const QString record = dir.filePath("record");
    // A shell function named npm is found before any program on the PATH. No lock file exists, so
    // the command reads npm run <name>, which gives two words with the name as $2. print -rn
    // writes it raw and without a line break, so the record can be compared exactly.
    const QString tool = QStringLiteral("npm() { print -rn -- \"$#|$2\" > '%1' }").arg(record);
    const QString command = entries->first().command;

    QProcess login;
    // -f keeps the user's startup files out, so personal aliases and options can't change the
    // outcome. The line break ends the function definition before the command begins.
    login.start(QStringLiteral("/bin/zsh"), {"-f", "-l", "-c", tool + QStringLiteral("\n") + command});
    QVERIFY(login.waitForFinished(30'000));
    QCOMPARE(QString::fromUtf8(readFile(record)), QStringLiteral("2|") + script);
    // A record left over from the login shell would let the second comparison pass even if the
    // interactive shell wrote nothing.
    QVERIFY(QFile::remove(record));

    // Typed at an interactive prompt, after a line that "!!" and "!1" would bring back.
    QProcess interactive;
    interactive.start(QStringLiteral("/bin/zsh"), {"-f", "-i"});
    // The harmless line has to come directly before the command, because that is what "!!" would
    // insert. Unquoted, a!!b would turn into "aprint earlierb".
    interactive.write(
        (tool + QStringLiteral("\nprint earlier\n") + command + QStringLiteral("\nexit\n")).toUtf8());
    // End of input also ends a shell that is still waiting for a closing quote and so never gets
    // to "exit".
    interactive.closeWriteChannel();
    QVERIFY(interactive.waitForFinished(30'000));
    QCOMPARE(QString::fromUtf8(readFile(record)), QStringLiteral("2|") + script);
}

void TestProjectImport::unusualScriptNamesAreQuoted() {
    QFETCH(QString, script);
    QFETCH(QString, command);
    QTemporaryDir dir;
    // An empty yarn lock selects the shortest runner, which leaves the quoted name as the only
    // other word of the expected command.
    QVERIFY(writeFile(dir.filePath("yarn.lock"), ""));
    QJsonObject scripts{{script, "echo"}};
    QVERIFY(writeFile(dir.filePath("package.json"),
                      QJsonDocument(QJsonObject{{"scripts", scripts}}).toJson(QJsonDocument::Compact)));
    const auto entries = CommandItems::packageScripts(dir.path());
    QVERIFY(entries);
    QCOMPARE(entries->size(), 1);
    // Quotes belong to the command alone. The name shown stays as written in the file.
    QCOMPARE(entries->first().name, script);
    QCOMPARE(entries->first().command, command);
}

void TestProjectImport::packageFilesWithoutScripts_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no scripts key") << QByteArray(R"({"name":"x"})");
    QTest::newRow("scripts is an array") << QByteArray(R"({"scripts":["build"]})");
    // Valid JSON of an unexpected shape counts as a project without scripts and not as an error.
    QTest::newRow("top level is an array") << QByteArray(R"([{"scripts":{"build":"tsc"}}])");
    QTest::newRow("empty scripts") << QByteArray(R"({"scripts":{}})");
}

void TestProjectImport::packageFilesWithoutScripts() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("package.json"), content));
    const auto scripts = CommandItems::packageScripts(dir.path());
    // Success with an empty list is a different answer from failure, which
    // brokenPackageFileFails() checks. Both have to be tested, because callers treat them
    // differently.
    QVERIFY(scripts);
    QVERIFY(scripts->isEmpty());
}

void TestProjectImport::brokenPackageFileFails_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("invalid JSON") << false;
    QTest::newRow("cannot be read") << true;
}

void TestProjectImport::brokenPackageFileFails() {
    QFETCH(bool, folder);
    QTemporaryDir dir;
    // A folder called package.json exists but can't be read as a file. The other row has a comma
    // before the closing brace, which JSON does not allow.
    if (folder)
        QVERIFY(QDir(dir.path()).mkdir("package.json"));
    else
        QVERIFY(writeFile(dir.filePath("package.json"), R"({"scripts": {"build": "tsc",}})"));
    // A good target lies right beside the broken file. The import must still fail as a whole and
    // not offer the make target alone.
    QVERIFY(writeFile(dir.filePath("Makefile"), "build:\n"));

    const auto scripts = CommandItems::packageScripts(dir.path());
    QVERIFY(!scripts.has_value());
    // The error carries a text, so a caller has something to show.
    QVERIFY(!scripts.error().description.isEmpty());
    const auto folderCommand = CommandItems::importedProjectFolder(dir.path(), TargetTerminal::kitty);
    QVERIFY(!folderCommand.has_value());
}

void TestProjectImport::makefileTargets() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("Makefile"), makefile));
    const QList<ProjectEntry> targets = CommandItems::makefileTargets(dir.path());
    // Targets keep the order of the file, and build appears once although two rules define it. The
    // line of clean ends in a carriage return, which must not become part of the name.
    QCOMPARE(names(targets), (QStringList{"make build", "make test", "make clean"}));
    QCOMPARE(commands(targets), names(targets));
}

void TestProjectImport::makefileAssignmentsAreNoTargets_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("simple") << QByteArray("CC := gcc");
    QTest::newRow("POSIX simple") << QByteArray("CC ::= gcc");
    // The first colon is followed by more colons and not by "=", so a check for ":=" right behind
    // the name would take CC for a target.
    QTest::newRow("immediate with escapes") << QByteArray("CC :::= gcc");
    QTest::newRow("POSIX simple without blanks") << QByteArray("CC::=gcc");
    QTest::newRow("conditional") << QByteArray("CC ?= gcc");
    QTest::newRow("appending") << QByteArray("CC += -g");
    QTest::newRow("shell") << QByteArray("CC != which gcc");
}

void TestProjectImport::makefileAssignmentsAreNoTargets() {
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    // A double-colon rule stays a target.
    QVERIFY(writeFile(dir.filePath("Makefile"), line + "\nbuild::\n\techo\n"));
    // Only build may be offered, so the assignment is skipped without ending the scan.
    QCOMPARE(names(CommandItems::makefileTargets(dir.path())), QStringList{"make build"});
}

void TestProjectImport::makefileLookupOrder_data() {
    // File name to content, written in this order; "<folder>" makes a folder of that name.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Makefile alone") << Files{{"Makefile", "upper:\n"}} << QStringList{"make upper"};
    QTest::newRow("makefile alone") << Files{{"makefile", "lower:\n"}} << QStringList{"make lower"};
    // make's own order: GNUmakefile, makefile, Makefile. The import reads the file that make runs.
    QTest::newRow("makefile before Makefile")
        << Files{{"Makefile", "upper:\n"}, {"makefile", "lower:\n"}} << QStringList{"make lower"};
    QTest::newRow("GNUmakefile before both")
        << Files{{"Makefile", "upper:\n"}, {"makefile", "lower:\n"}, {"GNUmakefile", "gnu:\n"}}
        << QStringList{"make gnu"};
    // make runs a file with a Latin-1 byte in a comment; its targets are offered all the same.
    QTest::newRow("a byte that is not UTF-8 hides nothing")
        << Files{{"Makefile", "# Fran\xe7ois wrote this\nupper: \xff\xfe\nnext:\n"}}
        << QStringList{"make upper", "make next"};
    // The first existing file is the only one read: when it cannot be read, the other is not tried.
    QTest::newRow("an unreadable first file ends the search")
        << Files{{"Makefile", "upper:\n"}, {"makefile", "<folder>"}} << QStringList{};
}

void TestProjectImport::makefileLookupOrder() {
    QFETCH(Files, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The order of writing matters: where the file system ignores case, Makefile and makefile are
    // one file, and the later content has to be the expected one.
    for (const auto &[name, content] : files) {
        // This content is a marker and is never written. A folder in the file's place is something
        // that exists but can't be read.
        if (content == "<folder>")
            QVERIFY(QDir(dir.path()).mkdir(name));
        else
            QVERIFY(writeFile(dir.filePath(name), content));
    }
    QCOMPARE(names(CommandItems::makefileTargets(dir.path())), expected);
}

void TestProjectImport::justfileRecipes() {
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("justfile"), justfile));
    // deploy has a default for its only parameter, so it needs no argument, and the "@" of quiet
    // is a marker and no part of the name.
    QCOMPARE(names(CommandItems::justfileRecipes(dir.path())),
             (QStringList{"just build", "just deploy", "just quiet"}));
}

void TestProjectImport::justfileRecipesAsJustListsThem_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a quiet recipe") << QByteArray("@quiet:\n    true\nshown:\n")
                                    << QStringList{"just quiet", "just shown"};
    QTest::newRow("a quiet recipe with a parameter")
        << QByteArray("@deploy env='prod':\n    ./deploy {{env}}\n") << QStringList{"just deploy"};
    QTest::newRow("a private recipe")
        << QByteArray("[private]\nhelper:\n    true\nshown:\n") << QStringList{"just shown"};
    // Recipes without a body count as well. The recipe after the hidden one proves that an
    // attribute applies to the next recipe only and does not hide the rest of the file.
    QTest::newRow("private among attributes of one line")
        << QByteArray("[no-cd, private]\nhelper:\nshown:\n") << QStringList{"just shown"};
    // Attributes gather over several lines until a recipe takes them, so the [no-cd] in between
    // must not cancel the [private] above it.
    QTest::newRow("private on one of several attribute lines")
        << QByteArray("[private]\n[no-cd]\nhelper:\nshown:\n") << QStringList{"just shown"};
    // The "@" in front of the name must not separate the recipe from its attribute.
    QTest::newRow("a private quiet recipe")
        << QByteArray("[private]\n@helper:\nshown:\n") << QStringList{"just shown"};
    QTest::newRow("another attribute keeps the recipe")
        << QByteArray("[no-cd]\nshown:\n") << QStringList{"just shown"};
    QTest::newRow("an underscore hides as private does")
        << QByteArray("_helper:\nshown:\n") << QStringList{"just shown"};
}

void TestProjectImport::justfileRecipesAsJustListsThem() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("justfile"), text));
    QCOMPARE(names(CommandItems::justfileRecipes(dir.path())), expected);
}

void TestProjectImport::scansStopAtTheTwentiethName() {
    QTemporaryDir dir;
    QByteArray text;
    // Thirty names, well over the limit, serve both files, since a plain "name:" line is a target
    // for make and a recipe for just.
    for (int i = 0; i < 30; ++i)
        text += QByteArray("t") + QByteArray::number(i) + ":\n";
    QVERIFY(writeFile(dir.filePath("Makefile"), text));
    QVERIFY(writeFile(dir.filePath("justfile"), text));
    const QList<ProjectEntry> targets = CommandItems::makefileTargets(dir.path());
    QCOMPARE(targets.size(), CommandItems::maximumProjectCommands);
    // Counting from t0, the twentieth name is t19. This ties the limit to 20, while the size check
    // alone would follow the constant to any value.
    QCOMPARE(targets.last().name, QStringLiteral("make t19"));
    QCOMPARE(CommandItems::justfileRecipes(dir.path()).size(), CommandItems::maximumProjectCommands);
}

void TestProjectImport::justfileLookupOrder() {
    QTemporaryDir dir;
    // Each file written here ranks above those already present, so every step has to change the
    // answer: Justfile gives way to .justfile, and that to justfile.
    QVERIFY(writeFile(dir.filePath("Justfile"), "capital:\n"));
    QCOMPARE(names(CommandItems::justfileRecipes(dir.path())), QStringList{"just capital"});
    QVERIFY(writeFile(dir.filePath(".justfile"), "hidden:\n"));
    QCOMPARE(names(CommandItems::justfileRecipes(dir.path())), QStringList{"just hidden"});
    QVERIFY(writeFile(dir.filePath("justfile"), "plain:\n"));
    QCOMPARE(names(CommandItems::justfileRecipes(dir.path())), QStringList{"just plain"});
}

void TestProjectImport::folderCommand() {
    QTemporaryDir dir;
    // A subfolder with a fixed name, since the temporary folder's own name is random and the
    // imported command takes its name from the last part of the path.
    const QString project = dir.filePath("my-app");
    QVERIFY(writeFile(project + "/package.json", R"({"scripts":{"build":"tsc"}})"));
    QVERIFY(writeFile(project + "/Makefile", "build:\n\ttsc\n"));
    QVERIFY(writeFile(project + "/justfile", "deploy env='prod':\n  ./deploy {{env}}\n"));

    // The slash at the end must neither empty the name nor remain in the working directory.
    const auto result = CommandItems::importedProjectFolder(project + "/", TargetTerminal::wezterm);
    // There are two layers to unwrap: the first says whether the import succeeded, the second
    // whether it found anything.
    QVERIFY(result && *result);
    const CommandItem &folder = **result;
    QCOMPARE(folder.name, QStringLiteral("my-app"));
    QCOMPARE(folder.command, QStringLiteral("pwd"));
    QCOMPARE(folder.workingDirectory, std::optional<QString>(project));
    QCOMPARE(folder.targetTerminal, TargetTerminal::wezterm);
    // The folder opens a tab in the project directory. Its children run in the active window and
    // keep the current directory, which is why they are expected to have no working directory of
    // their own.
    QCOMPARE(folder.executionMode, ExecutionMode::newTab);
    QVERIFY(!folder.keepCurrentDirectory);
    QVERIFY(!folder.requiresConfirmation);
    QCOMPARE(folder.iconName, std::optional<QString>("shippingbox"));
    QCOMPARE(folder.colorTag, std::optional<CommandColorTag>(CommandColorTag::blue));
    QVERIFY(!folder.tmuxTarget);

    // Only equal commands merge: a script and a target of the same name are both kept.
    QCOMPARE(commands(folder.subcommands), (QStringList{"npm run build", "make build", "just deploy"}));
    // The script is listed as build even though its command is "npm run build".
    QCOMPARE(folder.subcommands.first().name, QStringLiteral("build"));
    for (const CommandItem &child : folder.subcommands) {
        QCOMPARE(child.targetTerminal, TargetTerminal::wezterm);
        QCOMPARE(child.executionMode, ExecutionMode::activeWindow);
        QVERIFY(child.keepCurrentDirectory);
        QVERIFY(!child.workingDirectory && !child.iconName && !child.colorTag && !child.tmuxTarget);
        QVERIFY(child.subcommands.isEmpty());
        QVERIFY(child.id != folder.id);
    }
}

void TestProjectImport::equalCommandsMergeAndTheListStopsAtTwenty() {
    QTemporaryDir dir;
    QJsonObject scripts;
    // Padding to two digits makes the alphabetical order equal the numeric one. Unpadded, s10
    // would sort before s2 and the positions checked below would not hold.
    for (int i = 0; i < 12; ++i)
        scripts.insert(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), "x");
    // Trims to s00 and so gives the same command as the script of that name. Thirteen keys leave
    // twelve entries.
    scripts.insert(" s00 ", "same command as s00");
    QVERIFY(
        writeFile(dir.filePath("package.json"), QJsonDocument(QJsonObject{{"scripts", scripts}}).toJson()));
    QByteArray targets;
    for (int i = 0; i < 10; ++i)
        targets += QByteArray("m") + QByteArray::number(i) + ":\n";
    QVERIFY(writeFile(dir.filePath("Makefile"), targets));
    // Twelve scripts, ten targets and two recipes make 24 candidates for 20 places.
    QVERIFY(writeFile(dir.filePath("justfile"), "j1:\nj2:\n"));

    const auto result = CommandItems::importedProjectFolder(dir.path(), TargetTerminal::terminalApp);
    QVERIFY(result && *result);
    const QStringList taken = commands((*result)->subcommands);
    QCOMPARE(taken.size(), 20);
    QCOMPARE(taken.first(), QStringLiteral("npm run s00"));
    QCOMPARE(taken.at(11), QStringLiteral("npm run s11"));
    QCOMPARE(taken.at(12), QStringLiteral("make m0"));
    // The scripts take twelve places and leave eight for make, m0 to m7, and none for just. If the
    // duplicate script still used up a place, the list would end at m6.
    QCOMPARE(taken.last(), QStringLiteral("make m7"));
    QCOMPARE(taken.count(QStringLiteral("npm run s00")), 1);
}

void TestProjectImport::nothingFound() {
    QTemporaryDir dir;
    // Looks like a rule, but files are chosen by name, so its content is not considered.
    QVERIFY(writeFile(dir.filePath("README.md"), "build:\n"));
    QVERIFY(writeFile(dir.filePath("package.json"), R"({"name":"no scripts"})"));
    const auto result = CommandItems::importedProjectFolder(dir.path(), TargetTerminal::terminalApp);
    // An empty project is a success without a folder. The caller can tell it from a package.json
    // that could not be read.
    QVERIFY(result);
    QVERIFY(!*result);
}

void TestProjectImport::commentKeysAreNoScripts() {
    QTemporaryDir dir;
    // package.json has no comments, so projects use keys that begin with "//" for notes. Such keys
    // are dropped, with or without text behind the slashes, while "//" further inside a name is
    // kept.
    const QJsonObject scripts{
        {"//", "how to release"}, {"// build", "note"}, {"build", "tsc"}, {"a//b", "x"}};
    QVERIFY(
        writeFile(dir.filePath("package.json"), QJsonDocument(QJsonObject{{"scripts", scripts}}).toJson()));
    const auto found = CommandItems::packageScripts(dir.path());
    QVERIFY(found);
    QCOMPARE(names(*found), (QStringList{"a//b", "build"}));
}

void TestProjectImport::requiredRecipeParametersArePlaceholders_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("command");
    // A parameter without a default has to be supplied, so it becomes a placeholder, in the order
    // of the recipe's header.
    QTest::newRow("two required") << QByteArray("deploy branch remote:\n  ./d {{branch}}\n")
                                  << "just deploy {{branch}} {{remote}}";
    // What follows the colon are dependencies. Their names and arguments must not be taken for
    // parameters.
    QTest::newRow("with dependencies")
        << QByteArray("deploy branch: (build \"x\") test\n") << "just deploy {{branch}}";
    // "+" requires at least one value, so a placeholder is needed, and the sign is left out of its
    // name. "*" in the next row accepts none, so that parameter is omitted.
    QTest::newRow("one or more") << QByteArray("show +args:\n") << "just show {{args}}";
    QTest::newRow("none or more") << QByteArray("test *filters:\n") << "just test";
    // Defaults may contain blanks, parentheses and even a colon, as in "a: b". The header must not
    // be split at these, or the scan would stop early and lose rest.
    QTest::newRow("defaults stay out")
        << QByteArray("build target profile='debug' arch=(os() + \"-x\") n=\"a: b\" jobs=4 +rest:\n")
        << "just build {{target}} {{rest}}";
    // "$" marks a parameter as exported and is no part of its name. notes has an empty default,
    // which still counts as a default.
    QTest::newRow("exported") << QByteArray("release $tag $notes=\"\":\n") << "just release {{tag}}";
    QTest::newRow("quiet with a dash") << QByteArray("@bump new-version:\n") << "just bump {{new-version}}";
}

void TestProjectImport::requiredRecipeParametersArePlaceholders() {
    QFETCH(QByteArray, text);
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("justfile"), text));
    const QList<ProjectEntry> recipes = CommandItems::justfileRecipes(dir.path());
    // Takes the first two words of the command, so "just deploy {{branch}} {{remote}}" leaves
    // "just deploy".
    QCOMPARE(commands(recipes), QStringList{command});
    // The name stays the recipe's: the value prompt shows what the placeholders ask for.
    QCOMPARE(recipes.first().name, command.section(QLatin1Char(' '), 0, 1));
}

// Projects written as real ones are: each folder holds what its tool reads and "expected.tsv", the name and
// the command of every run the tool would accept, in the order offered.
void TestProjectImport::realProjectsOfferWhatTheirToolsRun_data() {
    QTest::addColumn<QString>("folder");
    // Read from the source tree, so a new project folder becomes a row of its own without a change
    // here.
    const QDir projects(TestSupport::sourceDir() + QStringLiteral("/tests/core/store/projects"));
    const QStringList folders = projects.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // A missing or empty folder is meant to fail here and not to pass for lack of rows.
    QVERIFY(!folders.isEmpty());
    for (const QString &folder : folders)
        QTest::newRow(qPrintable(folder)) << projects.filePath(folder);
}

void TestProjectImport::realProjectsOfferWhatTheirToolsRun() {
    QFETCH(QString, folder);
    const auto result = CommandItems::importedProjectFolder(folder, TargetTerminal::background);
    QVERIFY(result && *result);
    QStringList offered;
    // Joined with a tab as in expected.tsv, so a single comparison covers names, commands, their
    // order and entries too many or too few.
    for (const CommandItem &child : (*result)->subcommands)
        offered.append(child.name + QLatin1Char('\t') + child.command);
    QCOMPARE(offered, TestSupport::readLines(folder + QStringLiteral("/expected.tsv")));

    // make itself says whether it knows how to run each offered target.
    const QString make = QStandardPaths::findExecutable(QStringLiteral("make"));
    for (const CommandItem &child : (*result)->subcommands) {
        // Without make on the machine this second check is left out, and the comparison above
        // still counts. Scripts and recipes are passed over because make can't judge them.
        if (make.isEmpty() || !child.command.startsWith(QLatin1String("make ")))
            continue;
        QProcess dryRun;
        // make searches its working directory for a makefile by its own rules, so this also shows
        // that the import read the same file.
        dryRun.setWorkingDirectory(folder);
        // "make " is five characters long, so the rest is the target, passed as one argument with
        // no shell in between. -n prints the recipe instead of running it, and a target without a
        // rule ends in a non-zero exit code.
        dryRun.start(make, {QStringLiteral("-n"), child.command.mid(5)});
        QVERIFY(dryRun.waitForFinished());
        QVERIFY2(dryRun.exitCode() == 0, qPrintable(child.command + ": " + dryRun.readAllStandardError()));
    }
}

QTEST_GUILESS_MAIN(TestProjectImport)
#include "tst_projectimport.moc"
