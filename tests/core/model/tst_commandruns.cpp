/*
 * Checks which commands a run takes from a command tree for each CommandRunKind, and whether that
 * run has to ask for confirmation. Each data row writes its tree as short text, which parse()
 * turns into the selected item and its ancestors. Both tests pass these to commandsOf(); one
 * compares the resulting names, the other hands the list on to needsConfirmation() together with
 * the selected item.
 */
#include "core/model/CommandRuns.h"
#include "core/store/StoreFixture.h"

#include <QtTest>

namespace {

// A tree written as names: a "!" in front asks for confirmation, "/" separates levels of the path to the
// selected command, and the selected command's sub-commands follow after ">" separated by ",".
// "Ops/!Deploy>Build,!Push" selects Deploy (confirmed), under Ops, with the sub-commands Build and Push.
struct Run {
    QList<CommandItem> ancestors;
    CommandItem item;
};

// Takes the name by value because the flag is cut off before the rest serves as both name and
// command text: "!Push" becomes the name "Push" with the command "echo Push" and confirmation on.
CommandItem named(QString name) {
    CommandItem item;
    item.requiresConfirmation = name.startsWith(QLatin1Char('!'));
    if (item.requiresConfirmation)
        name.remove(0, 1);
    item.name = name;
    item.command = QStringLiteral("echo ") + name;
    return item;
}

Run parse(const QString &text) {
    const QStringList selectedAndSubs = text.split(QLatin1Char('>'));
    QStringList levels = selectedAndSubs.first().split(QLatin1Char('/'));
    Run run;
    // takeLast() also removes the selected command from the levels, so the loop below sees
    // ancestors only, outermost first: "Ops/Remote/Deploy" leaves Ops, Remote. split() returns at
    // least one part, so there is a last one to take.
    run.item = named(levels.takeLast());
    for (const QString &level : levels)
        run.ancestors.append(named(level));
    // Without a ">" there is only one part and at(1) would be out of range; the item then keeps an
    // empty sub-command list, which the "Dev" row relies on.
    if (selectedAndSubs.size() > 1) {
        for (const QString &sub : selectedAndSubs.at(1).split(QLatin1Char(',')))
            run.item.subcommands.append(named(sub));
    }
    return run;
}

} // namespace

class TestCommandRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsOfARun_data();
    void commandsOfARun();
    void confirmationOfARun_data();
    void confirmationOfARun();
};

void TestCommandRuns::commandsOfARun_data() {
    QTest::addColumn<QString>("tree");
    QTest::addColumn<CommandRunKind>("kind");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("single runs the command alone, whatever is around it")
        << "Ops/Deploy>Build" << CommandRunKind::single << QStringList{"Deploy"};
    QTest::newRow("chain runs the ancestors outermost first, then the command")
        << "Ops/Remote/Deploy" << CommandRunKind::chain << QStringList{"Ops", "Remote", "Deploy"};
    QTest::newRow("chain at the top level is the command alone")
        << "Deploy" << CommandRunKind::chain << QStringList{"Deploy"};
    QTest::newRow("all runs the direct sub-commands, not the folder's own text")
        << "Ops/Dev>Build,Lint,Test" << CommandRunKind::all << QStringList{"Build", "Lint", "Test"};
    QTest::newRow("all of a folder without sub-commands runs nothing")
        << "Dev" << CommandRunKind::all << QStringList{};
}

void TestCommandRuns::commandsOfARun() {
    QFETCH(QString, tree);
    QFETCH(CommandRunKind, kind);
    QFETCH(QStringList, expected);

    const Run run = parse(tree);
    // The lists are compared element by element, so the order of the run is checked as well as its
    // members.
    QCOMPARE(StoreFixture::names(CommandRuns::commandsOf(run.item, run.ancestors, kind)), expected);
}

void TestCommandRuns::confirmationOfARun_data() {
    QTest::addColumn<QString>("tree");
    QTest::addColumn<CommandRunKind>("kind");
    QTest::addColumn<bool>("asks");

    QTest::newRow("nothing flagged runs at once") << "Ops/Deploy>Build" << CommandRunKind::chain << false;
    QTest::newRow("the command's own flag asks") << "!Deploy" << CommandRunKind::single << true;
    QTest::newRow("a flagged ancestor asks for a chain") << "!Ops/Deploy" << CommandRunKind::chain << true;
    QTest::newRow("a flagged ancestor does not ask for the command alone")
        << "!Ops/Deploy" << CommandRunKind::single << false;
    QTest::newRow("a flagged sub-command asks for all") << "Dev>Build,!Push" << CommandRunKind::all << true;
    QTest::newRow("a flagged sub-command does not ask for the folder alone")
        << "Dev>Build,!Push" << CommandRunKind::single << false;
    // Neither sub-command is flagged here, so the answer can only come from the selected item,
    // which is not in the list of commands to run.
    QTest::newRow("the folder's own flag asks for all although its text is not run")
        << "!Dev>Build,Push" << CommandRunKind::all << true;
    QTest::newRow("a flagged ancestor does not ask for all")
        << "!Ops/Dev>Build" << CommandRunKind::all << false;
}

void TestCommandRuns::confirmationOfARun() {
    QFETCH(QString, tree);
    QFETCH(CommandRunKind, kind);
    QFETCH(bool, asks);

    const Run run = parse(tree);
    // Ancestors reach needsConfirmation() only through the list from commandsOf(). That is why
    // "!Ops/Deploy" asks as a chain, where the list holds Ops, but not as a single run.
    QCOMPARE(CommandRuns::needsConfirmation(run.item, CommandRuns::commandsOf(run.item, run.ancestors, kind)),
             asks);
}

QTEST_GUILESS_MAIN(TestCommandRuns)
#include "tst_commandruns.moc"
