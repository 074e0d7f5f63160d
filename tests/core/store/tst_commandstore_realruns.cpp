/*
 * Drives a command store through complete runs and checks what each leaves behind. A test builds
 * command items, puts them into a RealStore, calls `run()` with the item, the ids of its enclosing
 * folders and the variable values, and waits for the returned future. Only then are the error,
 * output and remembered values final. The tests about beginning also pass a callback, which
 * receives nothing when the run began or a reason when it did not. Expected values mostly come
 * from data tables, one row for each pass.
 */
#include "StoreFixture.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/ProjectImport.h"
#include "support/FakeWorkspace.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtTest>

// Runs through the real runner and the real zsh: where a command runs, and which values it leaves behind.

using namespace StoreFixture;
using OptionalKind = std::optional<TerminalRunnerError::Kind>;
// Lets test columns carry the type. An empty optional in a row means that no error is expected.
Q_DECLARE_METATYPE(OptionalKind)

namespace {

// Waits by turning the event loop, so work queued to this thread can still be delivered; blocking
// on the future would hold it up. After 30 seconds it returns false, and the caller's QVERIFY
// fails instead of hanging.
bool finishes(QFuture<void> future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 30'000);
}

// A sub-command as the editor and the project import make them: the active window, keeping its directory.
CommandItem keepingChild(const QString &command, TargetTerminal terminal) {
    CommandItem child = item(QStringLiteral("child"), command);
    child.targetTerminal = terminal;
    child.executionMode = ExecutionMode::activeWindow;
    child.keepCurrentDirectory = true;
    return child;
}

// A store on a private file with the real runner, which knows no terminal application.
struct RealStore : StoreOnFile {
    FakeWorkspace workspace;
    BackgroundJobRegistry registry;
    // Takes the addresses of the workspace and the registry, so both must stay declared above it:
    // members are built in this order and destroyed in reverse.
    std::shared_ptr<TerminalRunner> runner =
        std::make_shared<TerminalRunner>(nullptr, TerminalRunner::Services{&workspace, nullptr, &registry});

    // The store gets the same registry as the runner, so both see the same jobs.
    explicit RealStore(const QList<CommandItem> &tree) { open(tree, runner, &registry); }
    // The store belongs to the base class, which is destroyed after the members here. Resetting it
    // first ends it while the registry it points to still exists.
    ~RealStore() { store.reset(); }
};

} // namespace

class TestCommandStoreRealRuns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs these slots by name: the one ending in `_data` fills the table, then its
    // partner runs once for each row. Renaming one alone breaks the pair.
    void aSubcommandRunAloneRunsInItsFolder_data();
    void aSubcommandRunAloneRunsInItsFolder();
    void anImportedTargetRunAloneRunsInTheProject();
    void onlyValuesOfARunThatStartedAreRemembered_data();
    void onlyValuesOfARunThatStartedAreRemembered();
    void aRunSaysWhetherItBegan_data();
    void aRunSaysWhetherItBegan();
    void aBackgroundRunHasBegunLongBeforeItsEnd();
};

void TestCommandStoreRealRuns::aSubcommandRunAloneRunsInItsFolder_data() {
    QTest::addColumn<bool>("folderHasDirectory");
    QTest::addColumn<EmptyDirectoryBehavior>("behavior");
    // `<folder>` is a marker for the temporary directory, which does not exist yet when the rows
    // are built.
    QTest::addColumn<QString>("expected");
    // Zorvane's own directory is the test's build folder: a run must never land there.
    QTest::newRow("in the folder's directory") << true << EmptyDirectoryBehavior::home << "<folder>";
    QTest::newRow("without one, in the home folder")
        << false << EmptyDirectoryBehavior::home << QDir::homePath();
    QTest::newRow("without one, at the root") << false << EmptyDirectoryBehavior::root << "/";
}

void TestCommandStoreRealRuns::aSubcommandRunAloneRunsInItsFolder() {
    QFETCH(bool, folderHasDirectory);
    QFETCH(EmptyDirectoryBehavior, behavior);
    QFETCH(QString, expected);

    QTemporaryDir project;
    // `pwd -P` prints the path with symbolic links resolved, and a temporary directory may lie
    // behind one, so the expected path is resolved too.
    const QString projectPath = QFileInfo(project.path()).canonicalFilePath();
    const CommandItem child = keepingChild(QStringLiteral("pwd -P"), TargetTerminal::background);
    CommandItem folder = item(QStringLiteral("Project"), QStringLiteral("pwd"), {child});
    if (folderHasDirectory)
        folder.workingDirectory = projectPath;
    RealStore s({folder});
    // Set in the first row as well, where the folder's own directory must win over the fallback.
    s.store->setEmptyDirectoryBehavior(behavior);

    // The child runs alone, and the folder's id in the path is what ties it to the directory it
    // should inherit.
    QVERIFY(finishes(s.store->run(child, {folder.id}, {})));
    QCOMPARE(s.store->lastError(), std::nullopt);
    QCOMPARE(s.store->lastBackgroundOutput(),
             expected == "<folder>" ? projectPath : QFileInfo(expected).canonicalFilePath());
}

void TestCommandStoreRealRuns::anImportedTargetRunAloneRunsInTheProject() {
    QTemporaryDir project;
    const QString projectPath = QFileInfo(project.path()).canonicalFilePath();
    QVERIFY(TestSupport::writeFile(project.filePath(QStringLiteral("Makefile")),
                                   "where:\n\t@pwd -P\n\n.PHONY: where\n"));
    auto imported = CommandItems::importedProjectFolder(projectPath, TargetTerminal::background);
    // Two layers are checked, the outer result and the optional inside it, because both are
    // dereferenced next.
    QVERIFY(imported && *imported);
    const CommandItem folder = **imported;
    // The Makefile has one real target; the `.PHONY` line must not turn into a second sub-command.
    QCOMPARE(folder.subcommands.size(), 1);
    RealStore s({folder});

    QVERIFY(finishes(s.store->run(folder.subcommands.first(), {folder.id}, {})));
    QCOMPARE(s.store->lastError(), std::nullopt);
    QCOMPARE(s.store->lastBackgroundOutput(), projectPath);
}

void TestCommandStoreRealRuns::onlyValuesOfARunThatStartedAreRemembered_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<QString>("command");
    QTest::addColumn<qsizetype>("valueLength");
    QTest::addColumn<OptionalKind>("error");
    QTest::addColumn<bool>("remembered");

    const auto background = TargetTerminal::background;
    const qsizetype longest = TerminalRunner::longestCommandLine;
    QTest::newRow("a run that succeeded")
        << background << "printf '%s' {{who}} | wc -c" << qsizetype(5) << OptionalKind() << true;
    // `test -z xxxxx` exits with 1 because the value is not empty: the run fails, but only after
    // it started, so the value is kept.
    QTest::newRow("a run that started and failed")
        << background << "test -z {{who}}" << qsizetype(5)
        << std::optional(TerminalRunnerError::Kind::backgroundCommandFailed) << true;
    // The text around the placeholder takes 20 characters, so a value 40 short of the limit leaves
    // 20 spare, for instance for quoting. Piping into `wc -c` keeps the output to a short count.
    QTest::newRow("a value that just fits a command line")
        << background << "printf '%s' {{who}} | wc -c" << longest - 40 << OptionalKind() << true;
    // The value alone fills the limit, so the 20 characters around it push the line over.
    QTest::newRow("a value too long for a command line is refused")
        << background << "printf '%s' {{who}} | wc -c" << longest
        << std::optional(TerminalRunnerError::Kind::commandTooLong) << false;
    QTest::newRow("a link's ten megabytes are refused")
        << background << "echo {{who}}" << qsizetype(10'000'000)
        << std::optional(TerminalRunnerError::Kind::commandTooLong) << false;
    QTest::newRow("a terminal that is not there starts nothing")
        << TargetTerminal::kitty << "echo {{who}}" << qsizetype(5)
        << std::optional(TerminalRunnerError::Kind::terminalNotInstalled) << false;
}

void TestCommandStoreRealRuns::onlyValuesOfARunThatStartedAreRemembered() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(QString, command);
    QFETCH(qsizetype, valueLength);
    QFETCH(OptionalKind, error);
    QFETCH(bool, remembered);

    CommandItem tpl = item(QStringLiteral("Tpl"), command);
    tpl.targetTerminal = terminal;
    RealStore s({tpl});
    const QString value(valueLength, u'x');

    QVERIFY(finishes(s.store->run(tpl, {}, {{QStringLiteral("who"), value}})));
    // Mapping the error to its kind leaves an empty optional empty, so success and failure are
    // compared in one step.
    QCOMPARE(s.store->lastError().transform([](const TerminalRunnerError &e) { return e.kind(); }), error);
    if (error == TerminalRunnerError::Kind::commandTooLong) {
        // The message says why, with the figures, and quotes nothing of the value.
        const QString message = s.store->lastError()->errorDescription();
        QVERIFY2(message.contains(QString::number(TerminalRunner::longestCommandLine)), qPrintable(message));
        QVERIFY(message.size() < 400);
        // The refusal comes before any job starts, so no run is listed.
        QVERIFY(s.store->recentBackgroundRuns().isEmpty());
    }
    QCOMPARE(s.store->lastValue(QStringLiteral("who")).has_value(), remembered);
    // The settings keep the value only when it was run with; nothing a refused link carried stays.
    const QString key = QString::fromLatin1(CommandStore::lastVariableValuesKey);
    QCOMPARE(s.defaults.contains(key), remembered);
    // The setting is a JSON object stored as text, with the variable's name as key.
    if (remembered)
        QCOMPARE(QJsonDocument::fromJson(s.defaults.value(key).toString().toUtf8())[QStringLiteral("who")],
                 QJsonValue(value));
}

void TestCommandStoreRealRuns::aRunSaysWhetherItBegan_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<QString>("command");
    // Empty when the run began.
    QTest::addColumn<QString>("reason");
    // The reason is a fragment that the report must contain, not the whole message.
    QTest::newRow("a terminal that is not installed") << TargetTerminal::ghostty << "ls"
                                                      << "Ghostty";
    QTest::newRow("a line over the limit")
        << TargetTerminal::background << "echo " + QString(TerminalRunner::longestCommandLine, u'x') << "131";
    // The report tells only whether the run began, so a later exit status of 3 still counts as a
    // beginning.
    QTest::newRow("a background command that fails after it began") << TargetTerminal::background << "exit 3"
                                                                    << "";
    QTest::newRow("a background command that succeeds") << TargetTerminal::background << "true"
                                                        << "";
}

void TestCommandStoreRealRuns::aRunSaysWhetherItBegan() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    CommandItem run = item(QStringLiteral("Run"), command);
    run.targetTerminal = terminal;
    RealStore s({run});

    // A list rather than a single value, so that a second report would show up in the count.
    QList<std::optional<QString>> reports;
    QVERIFY(finishes(
        s.store->run(run, {}, {}, [&](const std::optional<QString> &failure) { reports.append(failure); })));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().has_value(), !reason.isEmpty());
    if (!reason.isEmpty())
        QVERIFY2(reports.first()->contains(reason), qPrintable(*reports.first()));

    // A blank command never begins.
    CommandItem blank = item(QStringLiteral("Blank"), QStringLiteral("  "));
    // Cleared so that the count below covers the blank run alone.
    reports.clear();
    QVERIFY(finishes(s.store->run(blank, {}, {},
                                  [&](const std::optional<QString> &failure) { reports.append(failure); })));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.first().has_value());
}

void TestCommandStoreRealRuns::aBackgroundRunHasBegunLongBeforeItsEnd() {
    QTemporaryDir dir;
    // The job loops until this file exists, so the test, not a timer, decides when it ends.
    const QString release = dir.filePath(QStringLiteral("release"));
    CommandItem job =
        item(QStringLiteral("Job"), QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done").arg(release));
    job.targetTerminal = TargetTerminal::background;
    RealStore s({job});

    QList<std::optional<QString>> reports;
    const QFuture<void> finished =
        s.store->run(job, {}, {}, [&](const std::optional<QString> &failure) { reports.append(failure); });
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 20'000);
    QCOMPARE(reports.first(), std::nullopt);
    // The file has not been written yet, so the report must have come while the job was still
    // running.
    QVERIFY(!finished.isFinished());

    // Another run of it while it runs begins nothing.
    std::optional<QString> again;
    QVERIFY(
        finishes(s.store->run(job, {}, {}, [&](const std::optional<QString> &failure) { again = failure; })));
    // `again` stays empty both when no report comes and when the report says the run began, so a
    // value here proves a refusal with a reason.
    QVERIFY(again && !again->isEmpty());

    // Written only after the checks that need the job running.
    QVERIFY(TestSupport::writeFile(release, ""));
    QVERIFY(finishes(finished));
    // The end of the job adds no second report.
    QCOMPARE(reports.size(), 1);
}

QTEST_GUILESS_MAIN(TestCommandStoreRealRuns)
#include "tst_commandstore_realruns.moc"
