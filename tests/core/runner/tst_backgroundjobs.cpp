/*
 * Runs real shell commands through the background path of TerminalRunner and checks the text
 * shown, the outcome, and the registry's list of running jobs. The fixture starts a run and hands
 * back a future, which the tests wait on for the outcome. Tests that look at running jobs hold
 * their commands back with a flag file or a long sleep, inspect the registry, then release or
 * cancel them. cleanup() runs after each test row, so that jobs do not leak into the next one.
 */
#include "BackgroundJobsFixture.h"

#include <QTest>
#include <QThread>

namespace {

// The shown form that the runner must produce from the whole output, whatever it kept while reading.
QString shownTail(const QString &whole) {
    const QString trimmed = whole.trimmed();
    // Three dots and 397 characters make 400 again. size() counts UTF-16 units, which equals
    // characters only for plain text like the ASCII output used with this helper.
    return trimmed.size() > 400 ? QStringLiteral("...") + trimmed.right(397) : trimmed;
}

} // namespace

class TestBackgroundJobs : public QObject, protected BackgroundJobsFixture {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { cleanupRuns(); }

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
        // The letter and its accent are two code units but one character, so 401 pairs are one
        // over the limit and 397 whole pairs stay. Counting units would cut at the wrong place.
        QTest::newRow("a letter with a combining accent is one character")
            << QByteArray("e\xcc\x81").repeated(401)
            << QStringLiteral("...") + QString::fromUtf8(QByteArray("e\xcc\x81").repeated(397));
        // The byte 0xff cannot occur in UTF-8. The readable "ok" in front of it is dropped too,
        // not shown in part.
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
        // The test for an interactive shell fails here and prints nothing. The final echo also
        // sets the exit status to 0; ending on the failed test would make the run a failure.
        QTest::newRow("a login shell, not interactive")
            << "[[ -o login ]] && echo login; [[ -o interactive ]] && echo interactive; echo $ZSH_NAME"
            << false << output("login\nzsh");
        QTest::newRow("with the profile: login and interactive")
            << "[[ -o login ]] && echo login; [[ -o interactive ]] && echo interactive" << true
            << output("login\ninteractive");
        // After 600000 line feeds a reader that keeps just the last bytes would hold nothing but
        // blanks and show no output. The text before them has to survive, because trimming the
        // whole output would leave RESULT.
        QTest::newRow("text followed by more blank lines than the kept tail")
            << "print -n RESULT; head -c 600000 /dev/zero | tr '\\0' '\\n'" << false << output("RESULT");
        QTest::newRow("a failure followed by more blanks than the kept tail keeps its text")
            << "print -n RESULT; head -c 600000 /dev/zero | tr '\\0' ' '; exit 3" << false
            << TerminalRunOutcome(
                   std::unexpected(Error::backgroundCommandFailed(3, QStringLiteral("RESULT"))));
        // Here the blanks are no longer trailing. EARLIER is lost and the blanks left before LATER
        // are trimmed, so LATER is shown alone, without dots.
        QTest::newRow("text after the blanks pushes the earlier text out")
            << "print -n EARLIER; head -c 600000 /dev/zero | tr '\\0' '\\n'; print LATER" << false
            << output("LATER");
        // `read` meets the end of input at once and leaves the variable empty, hence the bare
        // brackets. A shell waiting on a terminal would never finish.
        QTest::newRow("with the profile nothing waits for input")
            << "read -r line; echo \"[$line]\"" << true << output("[]");
    }

    void resultsOfRealShells() {
        QFETCH(QString, command);
        QFETCH(bool, loadShellProfile);
        QFETCH(TerminalRunOutcome, expected);
        const TerminalRunOutcome outcome = awaitOutcome(runInBackground(command, "job", loadShellProfile));
        QCOMPARE(outputOf(outcome), outputOf(expected));
        // The outputs were compared on their own first; this also covers the rest of the outcome,
        // such as the exit status inside a failure.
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
        // Cuts the text where `head -c` does. A line is 11 bytes, so 272727 lines make 2999997 and
        // three more bytes follow: the shown text must end in "012END".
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
                // The handler tries the registry's lock to show that it is not held during an
                // announcement. A listener that needs the lock would otherwise get stuck.
                if (m_registry.lock().tryLock()) {
                    m_registry.lock().unlock();
                } else {
                    lockHeld = true;
                }
            });
        const QDateTime before = QDateTime::currentDateTime();
        // The command waits for the flag file, so the job cannot end while its entry is being
        // inspected. Writing the file further down lets it go on to its echo.
        auto future = runInBackground(waitFor("listed.flag") + "echo done", QStringLiteral("Deploy"));
        QTRY_COMPARE(jobs().size(), 1);
        QTRY_COMPARE(announcements, 1);
        const RunningBackgroundJob job = jobs().first();
        QCOMPARE(job.name, QStringLiteral("Deploy"));
        QVERIFY(!job.id.isNull());
        QVERIFY(job.startedAt >= before && job.startedAt <= QDateTime::currentDateTime());

        QVERIFY(TestSupport::writeFile(path("listed.flag"), {}));
        QCOMPARE(outputOf(awaitOutcome(future)), std::optional<QString>(QStringLiteral("done")));
        // One announcement for the start and one for the end. The second may still be waiting in
        // the event loop when the outcome is there, so it is polled for.
        QTRY_COMPARE(announcements, 2);
        QVERIFY(jobs().isEmpty());
        QVERIFY(!offMainThread);
        QVERIFY(!lockHeld);
        // The handler refers to local variables, so it must be gone before they are.
        disconnect(connection);
    }

    // All ten commands wait for one flag file, so they must be running together before any can
    // finish. Ten different names show that no entry replaced another, and each future must return
    // the result of its own job.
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
        // Six jobs more than the runner's minimum number of threads, so the test would stall if
        // each job held one of them until it ended.
        constexpr int count = TerminalRunner::minimumExecutionThreads + 6;
        QList<QFuture<TerminalRunOutcome>> futures;
        for (int i = 0; i < count; ++i) {
            futures.append(runInBackground(QStringLiteral("sleep 600"), QStringLiteral("long %1").arg(i)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(jobs().size(), count, 60'000);
        // The runs that end quickly (terminals, tmux, short jobs) find the runner's queue free.
        QCOMPARE(m_runner.executionQueue()->activeThreadCount(), 0);
        // The long jobs sleep for ten minutes, so this run can finish only by getting past them.
        QCOMPARE(outputOf(awaitOutcome(runInBackground(QStringLiteral("echo quick")))),
                 std::optional<QString>(QStringLiteral("quick")));

        for (const RunningBackgroundJob &job : jobs()) {
            m_registry.cancel(job.id);
        }
        for (const QFuture<TerminalRunOutcome> &future : std::as_const(futures)) {
            QVERIFY(awaitOutcome(future) == cancelled());
        }
        // The list is polled, as an entry may disappear slightly later than its future finishes.
        QTRY_VERIFY(jobs().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJobs)
#include "tst_backgroundjobs.moc"
