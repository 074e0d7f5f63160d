#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "platform/ProcessInfo.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>

using namespace std::chrono_literals;
using Error = TerminalRunnerError;

namespace {

// How long a job's shell may take to start, or to act on a signal, on a busy machine.
constexpr int shellPatience = 30'000;

TerminalRunOutcome awaitOutcome(QFuture<TerminalRunOutcome> future, int timeoutMs = 30'000) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
        qWarning("run did not finish");
        return std::unexpected(PlatformRunError{QStringLiteral("did not finish")});
    }
    return future.result();
}

TerminalRunOutcome cancelled() {
    return std::unexpected(TerminalRunFailure(Error::backgroundCancelled()));
}

std::optional<QString> outputOf(const TerminalRunOutcome &outcome) {
    return outcome ? outcome->backgroundOutput : std::optional<QString>(QStringLiteral("<failed>"));
}

pid_t readPid(const QString &path) {
    return TestSupport::readFile(path).trimmed().toInt();
}

// The pid a shell wrote with `echo $$ > path`, once the whole line is there: the file exists from the moment
// the shell opens it, before anything is written. 0 when it never comes.
pid_t awaitPid(const QString &path) {
    if (!QTest::qWaitFor([&] { return TestSupport::readFile(path).endsWith('\n'); }, shellPatience))
        return 0;
    return readPid(path);
}

// The shown form that the runner must produce from the whole output, whatever it kept while reading.
QString shownTail(const QString &whole) {
    const QString trimmed = whole.trimmed();
    return trimmed.size() > 400 ? QStringLiteral("...") + trimmed.right(397) : trimmed;
}

} // namespace

class TestBackgroundJobs : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    BackgroundJobRegistry m_registry;
    TerminalRunner m_runner{nullptr, TerminalRunner::Services{nullptr, nullptr, &m_registry}};
    // The grace of this registry's stops ends only when the test moves its clock on, however long the
    // machine takes meanwhile. Runs hold on to their registry until they end, so both live as long as the
    // test object.
    std::atomic<std::chrono::steady_clock::rep> m_heldClockTicks{0};
    std::chrono::steady_clock::time_point heldClock() const {
        return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_heldClockTicks));
    }
    BackgroundJobRegistry m_heldGraceRegistry{
        BackgroundJobRegistry::StopTiming{2s, 50ms, [this] { return heldClock(); }}};
    TerminalRunner m_heldGraceRunner{nullptr,
                                     TerminalRunner::Services{nullptr, nullptr, &m_heldGraceRegistry}};

    void endHeldGraces() {
        m_heldClockTicks += std::chrono::steady_clock::duration(std::chrono::hours(1)).count();
    }

    QFuture<TerminalRunOutcome> runWithHeldGrace(const QString &command) {
        return m_runs.emplace_back(m_heldGraceRunner.executePreparedCommand(
            command, TargetTerminal::background, ExecutionMode::newTab, std::nullopt, QStringLiteral("held"),
            false));
    }

    QList<RunningBackgroundJob> heldGraceJobs() {
        QMutexLocker locker(&m_heldGraceRegistry.lock());
        return m_heldGraceRegistry.jobsSnapshot();
    }

    QFuture<TerminalRunOutcome> runInBackground(const QString &command,
                                                const QString &name = QStringLiteral("job"),
                                                bool loadShellProfile = false) {
        return m_runs.emplace_back(m_runner.executePreparedCommand(command, TargetTerminal::background,
                                                                   ExecutionMode::newTab, std::nullopt, name,
                                                                   loadShellProfile));
    }

    // Every run the current test started, so that one a failure left behind is stopped even when it was
    // not listed yet.
    QList<QFuture<TerminalRunOutcome>> m_runs;
    QSet<QUuid> m_stoppedAfterFailure;

    bool stopWhatIsLeft() {
        for (BackgroundJobRegistry *registry : {&m_registry, &m_heldGraceRegistry}) {
            QMutexLocker locker(&registry->lock());
            const QList<RunningBackgroundJob> left = registry->jobsSnapshot();
            locker.unlock();
            for (const RunningBackgroundJob &job : left) {
                if (!m_stoppedAfterFailure.contains(job.id)) {
                    m_stoppedAfterFailure.insert(job.id);
                    registry->cancel(job.id);
                }
            }
        }
        endHeldGraces();
        return std::all_of(m_runs.cbegin(), m_runs.cend(), [](const auto &run) { return run.isFinished(); });
    }

    QList<RunningBackgroundJob> jobs() {
        QMutexLocker locker(&m_registry.lock());
        return m_registry.jobsSnapshot();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A shell loop that waits until the test creates `flag`.
    QString waitFor(const QString &flag) const {
        return QStringLiteral("while [[ ! -e '%1' ]]; do sleep 0.02; done; ").arg(path(flag));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void cleanup() {
        // After a failure, stop what the test left running so the next test starts clean.
        if (QTest::currentTestFailed()) {
            QVERIFY(QTest::qWaitFor([this] { return stopWhatIsLeft(); }, 60'000));
        }
        m_runs.clear();
        endHeldGraces();
        QTRY_VERIFY(jobs().isEmpty());
        QTRY_VERIFY(heldGraceJobs().isEmpty());
    }

    void shownOutput_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("shown");
        const QByteArray digits = QByteArray("0123456789").repeated(41);
        QTest::newRow("nothing") << QByteArray() << QString();
        QTest::newRow("400 characters stay whole")
            << digits.left(400) << QString::fromLatin1(digits.left(400));
        QTest::newRow("401 characters keep the last 397 behind dots")
            << digits.left(401) << QStringLiteral("...") + QString::fromLatin1(digits.left(401).right(397));
        QTest::newRow("trimmed before counting")
            << (" \n\t" + digits.left(400) + "\n\n") << QString::fromLatin1(digits.left(400));
        QTest::newRow("a letter with a combining accent is one character")
            << QByteArray("e\xcc\x81").repeated(401)
            << QStringLiteral("...") + QString::fromUtf8(QByteArray("e\xcc\x81").repeated(397));
        QTest::newRow("undecodable output counts as empty") << QByteArray("ok\xff") << QString();
    }

    void shownOutput() {
        QFETCH(QByteArray, output);
        QFETCH(QString, shown);
        QCOMPARE(TerminalRunner::backgroundOutputText(output), shown);
    }

    void resultsOfRealShells_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("loadShellProfile");
        QTest::addColumn<TerminalRunOutcome>("expected");
        const auto output = [](const QString &text) {
            TerminalRunResult result;
            result.backgroundOutput = text;
            return TerminalRunOutcome(result);
        };
        QTest::newRow("output comes back trimmed") << "echo '  hello  '" << false << output("hello");
        QTest::newRow("silent success has no output")
            << "true" << false << TerminalRunOutcome(TerminalRunResult{});
        QTest::newRow("status 2 fails with the output")
            << "echo oops; exit 2" << false
            << TerminalRunOutcome(std::unexpected(Error::backgroundCommandFailed(2, QStringLiteral("oops"))));
        QTest::newRow("a login shell, not interactive")
            << "[[ -o login ]] && echo login; [[ -o interactive ]] && echo interactive; echo $ZSH_NAME"
            << false << output("login\nzsh");
        QTest::newRow("with the profile: login and interactive")
            << "[[ -o login ]] && echo login; [[ -o interactive ]] && echo interactive" << true
            << output("login\ninteractive");
        QTest::newRow("text followed by more blank lines than the kept tail")
            << "print -n RESULT; head -c 600000 /dev/zero | tr '\\0' '\\n'" << false << output("RESULT");
        QTest::newRow("a failure followed by more blanks than the kept tail keeps its text")
            << "print -n RESULT; head -c 600000 /dev/zero | tr '\\0' ' '; exit 3" << false
            << TerminalRunOutcome(
                   std::unexpected(Error::backgroundCommandFailed(3, QStringLiteral("RESULT"))));
        QTest::newRow("text after the blanks pushes the earlier text out")
            << "print -n EARLIER; head -c 600000 /dev/zero | tr '\\0' '\\n'; print LATER" << false
            << output("LATER");
        QTest::newRow("with the profile nothing waits for input")
            << "read -r line; echo \"[$line]\"" << true << output("[]");
    }

    void resultsOfRealShells() {
        QFETCH(QString, command);
        QFETCH(bool, loadShellProfile);
        QFETCH(TerminalRunOutcome, expected);
        const TerminalRunOutcome outcome = awaitOutcome(runInBackground(command, "job", loadShellProfile));
        QCOMPARE(outputOf(outcome), outputOf(expected));
        QVERIFY(outcome == expected);
    }

    void tenThousandLinesShowTheirLastCharacters() {
        QString whole;
        for (int i = 1; i <= 10'000; ++i) {
            whole += QStringLiteral("line %1\n").arg(i);
        }
        const auto outcome =
            awaitOutcome(runInBackground(QStringLiteral("for i in {1..10000}; do echo \"line $i\"; done")));
        QVERIFY(outcome);
        QCOMPARE(outcome->backgroundOutput->size(), 400);
        QCOMPARE(outcome->backgroundOutput, shownTail(whole));
    }

    void outputBeyondTheKeptTailShowsTheSameText() {
        // Megabytes of output: only a bounded tail is kept while reading, and the shown text is the same.
        QByteArray whole;
        while (whole.size() < 3'000'000) {
            whole += "0123456789\n";
        }
        whole.truncate(3'000'000);
        whole += "END\n\n";
        const auto outcome = awaitOutcome(
            runInBackground(QStringLiteral("yes 0123456789 | head -c 3000000; printf 'END\\n\\n'")));
        QVERIFY(outcome);
        QCOMPARE(outcome->backgroundOutput, shownTail(QString::fromLatin1(whole)));
    }

    void runningJobsAreListedAndAnnouncedOnTheMainThread() {
        int announcements = 0;
        bool offMainThread = false;
        bool lockHeld = false;
        const auto connection =
            connect(&m_registry, &BackgroundJobRegistry::backgroundJobsDidChange, this, [&] {
                ++announcements;
                offMainThread |= QThread::currentThread() != qApp->thread();
                if (m_registry.lock().tryLock()) {
                    m_registry.lock().unlock();
                } else {
                    lockHeld = true;
                }
            });
        const QDateTime before = QDateTime::currentDateTime();
        auto future = runInBackground(waitFor("listed.flag") + "echo done", QStringLiteral("Deploy"));
        QTRY_COMPARE(jobs().size(), 1);
        QTRY_COMPARE(announcements, 1);
        const RunningBackgroundJob job = jobs().first();
        QCOMPARE(job.name, QStringLiteral("Deploy"));
        QVERIFY(!job.id.isNull());
        QVERIFY(job.startedAt >= before && job.startedAt <= QDateTime::currentDateTime());

        QVERIFY(TestSupport::writeFile(path("listed.flag"), {}));
        QCOMPARE(outputOf(awaitOutcome(future)), std::optional<QString>(QStringLiteral("done")));
        QTRY_COMPARE(announcements, 2);
        QVERIFY(jobs().isEmpty());
        QVERIFY(!offMainThread);
        QVERIFY(!lockHeld);
        disconnect(connection);
    }

    void tenRunsAtOnceAreAllListedAndAllFinish() {
        QList<QFuture<TerminalRunOutcome>> futures;
        for (int i = 0; i < 10; ++i) {
            futures.append(runInBackground(waitFor("ten.flag") + QStringLiteral("echo result %1").arg(i),
                                           QStringLiteral("job %1").arg(i)));
        }
        QTRY_COMPARE(jobs().size(), 10);
        QSet<QString> names;
        for (const RunningBackgroundJob &job : jobs()) {
            names.insert(job.name);
        }
        QCOMPARE(names.size(), 10);
        QVERIFY(TestSupport::writeFile(path("ten.flag"), {}));
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(outputOf(awaitOutcome(futures[i])), std::optional(QStringLiteral("result %1").arg(i)));
        }
    }

    void anyNumberOfJobsRunAtOnceAndNoRunWaitsBehindThem() {
        constexpr int count = TerminalRunner::minimumExecutionThreads + 6;
        QList<QFuture<TerminalRunOutcome>> futures;
        for (int i = 0; i < count; ++i) {
            futures.append(runInBackground(QStringLiteral("sleep 600"), QStringLiteral("long %1").arg(i)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(jobs().size(), count, 60'000);
        // The runs that end quickly (terminals, tmux, short jobs) find the runner's queue free.
        QCOMPARE(m_runner.executionQueue()->activeThreadCount(), 0);
        QCOMPARE(outputOf(awaitOutcome(runInBackground(QStringLiteral("echo quick")))),
                 std::optional<QString>(QStringLiteral("quick")));

        for (const RunningBackgroundJob &job : jobs()) {
            m_registry.cancel(job.id);
        }
        for (const QFuture<TerminalRunOutcome> &future : std::as_const(futures)) {
            QVERIFY(awaitOutcome(future) == cancelled());
        }
        QTRY_VERIFY(jobs().isEmpty());
    }

    void stopEndsAJobWhoseOutputIsHeldOutsideItsSession_data() {
        QTest::addColumn<QString>("afterwards");
        QTest::newRow("the shell still waits") << "; sleep 600";
        QTest::newRow("the shell has ended") << "";
    }

    void stopEndsAJobWhoseOutputIsHeldOutsideItsSession() {
        QFETCH(QString, afterwards);
        const QString escapedFile = path(QStringLiteral("escaped.%1").arg(QTest::currentDataTag()));
        auto future = runInBackground(
            QStringLiteral("(setsid sh -c 'echo $$ > \"%1\"; exec sleep 600' &)").arg(escapedFile) +
            afterwards);
        const pid_t escaped = awaitPid(escapedFile);
        QVERIFY(escaped > 0);
        const auto killEscaped = qScopeGuard([escaped] { ::kill(escaped, SIGKILL); });
        QTRY_COMPARE(jobs().size(), 1);

        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
        QTRY_VERIFY(jobs().isEmpty());
    }

    void stopEndsTheShellAndItsChildren() {
        const QString rootFile = path("stop.root");
        auto future =
            runInBackground(QStringLiteral("echo $$ > '%1'; sleep 30 & sleep 30; wait").arg(rootFile));
        QTRY_COMPARE(jobs().size(), 1);
        const pid_t root = awaitPid(rootFile);
        QVERIFY(root > 0);
        QTRY_COMPARE_WITH_TIMEOUT(ProcessInfo::descendantProcessIDs(root).size(), 2, shellPatience);
        const QList<pid_t> children = ProcessInfo::descendantProcessIDs(root);

        QElapsedTimer stopping;
        stopping.start();
        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
        qInfo("stopped after %lld ms", stopping.elapsed());
        for (const pid_t pid : children) {
            QVERIFY(!ProcessInfo::isAlive(pid));
        }
        QVERIFY(!ProcessInfo::isAlive(root));
    }

    void childIgnoringTerminationIsKilledAfterTheGrace() {
        const QString rootFile = path("stubborn.root");
        const QString childFile = path("stubborn.child");
        auto future = runWithHeldGrace(
            QStringLiteral(
                "echo $$ > '%1'; (trap '' TERM; exec sh -c 'echo $$ > \"%2\"; exec sleep 30') & wait")
                .arg(rootFile, childFile));
        const pid_t child = awaitPid(childFile);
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
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(readyFile), shellPatience);
        QTRY_COMPARE(heldGraceJobs().size(), 1);
        const QUuid id = heldGraceJobs().first().id;

        m_heldGraceRegistry.cancel(id);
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
        QCOMPARE(QSet<pid_t>(descendants.cbegin(), descendants.cend()).size(), 4);
        QVERIFY(!descendants.contains(root));
        // A parent always comes before its children.
        for (qsizetype i = 0; i < descendants.size(); ++i) {
            const pid_t parent = ProcessInfo::status(descendants[i])->parentPid;
            QVERIFY(parent == root || descendants.indexOf(parent) < i);
        }
        QTRY_COMPARE(jobs().size(), 1);
        m_registry.cancel(jobs().first().id);
        QVERIFY(awaitOutcome(future, 10'000) == cancelled());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJobs)
#include "tst_backgroundjobs.moc"
