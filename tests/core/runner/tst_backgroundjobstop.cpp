// Stopping background jobs: who a stop reaches (the shell, its children, what escaped its session), the
// grace before a kill, and stops that come again or too late.
#include "BackgroundJobsFixture.h"
#include "platform/ProcessInfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

// Each test starts a job through the fixture, waits for proof that the shell got far enough (a pid
// file, a marker file or the listed job), cancels it by id and compares the future's outcome with
// cancelled(). Tests that look at the time between SIGTERM and the kill use the held registry
// instead, where the grace lasts until endHeldGraces() is called, so they do not race a timer.
class TestBackgroundJobStop : public QObject, protected BackgroundJobsFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { cleanupRuns(); }

    // The rows differ in whether the job's own shell is still there when the stop comes. With
    // nothing after the subshell, the shell ends at once and only the escaped process keeps the
    // output open.
    void stopEndsAJobWhoseOutputIsHeldOutsideItsSession_data() {
        QTest::addColumn<QString>("afterwards");
        QTest::newRow("the shell still waits") << "; sleep 600";
        QTest::newRow("the shell has ended") << "";
    }

    void stopEndsAJobWhoseOutputIsHeldOutsideItsSession() {
        QFETCH(QString, afterwards);
        const QString escapedFile = path(QStringLiteral("escaped.%1").arg(QTest::currentDataTag()));
        // setsid moves the inner shell into a session and process group of its own, so a signal to
        // the job's group misses it, yet it inherits the job's output. The exec keeps the pid, so
        // the number written by echo $$ is also that of the sleep.
        auto future = runInBackground(
            QStringLiteral("(setsid sh -c 'echo $$ > \"%1\"; exec sleep 600' &)").arg(escapedFile) +
            afterwards);
        const pid_t escaped = awaitPid(escapedFile);
        QVERIFY(escaped > 0);
        // Armed only after the pid is known to be positive, because kill() with 0 or -1 would hit
        // a whole group or nearly every process. It also runs when a later check fails and returns
        // early, so the sleep does not linger for 600 seconds.
        const auto killEscaped = qScopeGuard([escaped] { ::kill(escaped, SIGKILL); });
        QTRY_COMPARE(jobs().size(), 1);

        m_registry.cancel(jobs().first().id);
        // The escaped sleep holds the output for 600 seconds, so an outcome within 10 shows that a
        // stopped job does not wait for its output to close.
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
        QTRY_VERIFY(jobs().isEmpty());
    }

    void stopEndsTheShellAndItsChildren() {
        const QString rootFile = path("stop.root");
        // One sleep runs in the background and one in the foreground, which gives the shell two
        // direct children. The closing wait also keeps the shell from replacing itself with its
        // last command.
        auto future =
            runInBackground(QStringLiteral("echo $$ > '%1'; sleep 30 & sleep 30; wait").arg(rootFile));
        QTRY_COMPARE(jobs().size(), 1);
        const pid_t root = awaitPid(rootFile);
        QVERIFY(root > 0);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessInfo::descendantProcessIDs(root).size(), 2, shellPatience);
        // Taken before the stop: once the root has gone, its children can no longer be found
        // through it.
        const QList<pid_t> children = ProcessInfo::descendantProcessIDs(root);

        QElapsedTimer stopping;
        stopping.start();
        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
        qInfo("stopped after %lld ms", stopping.elapsed());
        for (const pid_t pid : children) {
            // Checked without a retry, so the outcome may arrive only after the processes have
            // ended.
            QVERIFY(!ProcessInfo::isAlive(pid));
        }
        QVERIFY(!ProcessInfo::isAlive(root));
    }

    void childIgnoringTerminationIsKilledAfterTheGrace() {
        const QString rootFile = path("stubborn.root");
        const QString childFile = path("stubborn.child");
        // An ignored signal stays ignored across exec, whereas a handler would be reset, so both
        // the inner sh and the sleep it becomes are deaf to SIGTERM. The pid in the child file
        // stays valid for the same process.
        auto future = runWithHeldGrace(
            QStringLiteral(
                "echo $$ > '%1'; (trap '' TERM; exec sh -c 'echo $$ > \"%2\"; exec sleep 30') & wait")
                .arg(rootFile, childFile));
        const pid_t child = awaitPid(childFile);
        // No waiting is needed here: the shell writes its own pid before it starts the child whose
        // file has just been read.
        const pid_t root = readPid(rootFile);
        QVERIFY(child > 0 && root > 0);
        // The shell may run before the thread that started it has listed it.
        QTRY_COMPARE(heldGraceJobs().size(), 1);
        const QList<RunningBackgroundJob> running = heldGraceJobs();

        m_heldGraceRegistry.cancel(running.first().id);
        // The child shrugs SIGTERM off until the grace time ends; the shell is paused, not terminated.
        QTRY_COMPARE_WITH_TIMEOUT(ProcessInfo::status(root).value_or(ProcessInfo::Status{}).state, 'T',
                                  shellPatience);
        QVERIFY(ProcessInfo::isAlive(child));
        QVERIFY(!future.isFinished());

        endHeldGraces();
        QVERIFY(awaitOutcome(future, 30'000) == cancelled());
        // Killed, it is gone as soon as the kernel has taken it down.
        QTRY_VERIFY(!ProcessInfo::isAlive(child));
    }

    void childOutlivingItsShellIsStopped() {
        const QString rootFile = path("orphan.root");
        auto future = runInBackground(QStringLiteral("echo $$ > '%1'; sleep 600 &").arg(rootFile));
        const pid_t root = awaitPid(rootFile);
        QVERIFY(root > 0);
        // The shell has ended; its child still holds the output, so the job still runs.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessInfo::isAlive(root), shellPatience);
        QList<pid_t> left;
        // The job's shell leads its group, so the group number is still root's pid after the shell
        // has ended. Each retry refreshes the list, and a list holding only root itself does not
        // count as a surviving child.
        QTRY_VERIFY_WITH_TIMEOUT(!(left = ProcessInfo::processGroupMembers(root)).isEmpty() &&
                                     left != QList<pid_t>{root},
                                 shellPatience);
        left.removeAll(root);
        QTRY_COMPARE(jobs().size(), 1);
        QVERIFY(!future.isFinished());

        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
        for (const pid_t pid : left) {
            QVERIFY(!ProcessInfo::isAlive(pid));
        }
        QVERIFY(jobs().isEmpty());
    }

    void stoppingAgainRepeatsTheStop() {
        // A child that counts the SIGTERMs it receives and keeps running; the paused shell still runs, so a
        // second stop signals the child again.
        const QString readyFile = path("again.ready");
        const QString termsFile = path("again.terms");
        auto future = runWithHeldGrace(
            QStringLiteral(
                "(trap 'echo term >> \"%1\"' TERM; : > \"%2\"; while :; do sleep 0.05; done) & wait")
                .arg(termsFile, readyFile));
        // The child creates this file after setting its trap. A SIGTERM sent earlier would meet
        // the default action and end the child instead of being counted.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(readyFile), shellPatience);
        QTRY_COMPARE(heldGraceJobs().size(), 1);
        const QUuid id = heldGraceJobs().first().id;

        m_heldGraceRegistry.cancel(id);
        // The first signal must be handled before the second is sent, since two pending SIGTERMs
        // can merge into one and leave a single line in the file.
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(termsFile), QByteArray("term\n"), shellPatience);
        QCOMPARE(heldGraceJobs().size(), 1);
        m_heldGraceRegistry.cancel(id);
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::readFile(termsFile), QByteArray("term\nterm\n"),
                                  shellPatience);
        endHeldGraces();
        QVERIFY(awaitOutcome(future, 30'000) == cancelled());
    }

    void stoppingWhatDoesNotRunDoesNothing() {
        m_registry.cancel(QUuid::createUuid());
        // The job waits for the flag file, which keeps it listed long enough to read its id. That
        // id is used again once the job has finished, so both an unknown id and an outdated one
        // are tried.
        auto future = runInBackground(waitFor("gone.flag") + "echo finished");
        QTRY_COMPARE(jobs().size(), 1);
        const QUuid id = jobs().first().id;
        QVERIFY(TestSupport::writeFile(path("gone.flag"), {}));
        QCOMPARE(outputOf(awaitOutcome(future)), std::optional<QString>(QStringLiteral("finished")));
        m_registry.cancel(id);
        QVERIFY(jobs().isEmpty());
    }

    void descendantsAreListedOnceInOrderOfDiscovery() {
        const QString rootFile = path("tree.root");
        auto future = runInBackground(
            QStringLiteral("echo $$ > '%1'; (sleep 30 & sleep 30 & wait) & sleep 30 & wait").arg(rootFile));
        const pid_t root = awaitPid(rootFile);
        QVERIFY(root > 0);
        // The subshell with its two sleeps, and the third sleep.
        QTRY_COMPARE_WITH_TIMEOUT(BackgroundJobRegistry::descendantProcessIDs(root).size(), 4, shellPatience);
        const QList<pid_t> descendants = BackgroundJobRegistry::descendantProcessIDs(root);
        // A set drops duplicates, so four distinct pids out of a list of four means that none was
        // listed twice.
        QCOMPARE(QSet<pid_t>(descendants.cbegin(), descendants.cend()).size(), 4);
        QVERIFY(!descendants.contains(root));
        // A parent always comes before its children.
        for (qsizetype i = 0; i < descendants.size(); ++i) {
            const pid_t parent = ProcessInfo::status(descendants[i])->parentPid;
            // Breadth-first and depth-first walks both satisfy this, as the order among siblings
            // is left open.
            QVERIFY(parent == root || descendants.indexOf(parent) < i);
        }
        QTRY_COMPARE(jobs().size(), 1);
        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJobStop)
#include "tst_backgroundjobstop.moc"
