#pragma once

#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "support/TestSupport.h"

#include <QFuture>
#include <QList>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>

// What the background job tests share: real shells run on a registry of their own and on one whose stop
// grace ends only when the test says so, with the waits a busy machine needs. A test class derives from it
// (after QObject) and calls cleanupRuns() from its cleanup().
class BackgroundJobsFixture {
protected:
    using Error = TerminalRunnerError;

    // How long a job's shell may take to start, or to act on a signal, on a busy machine.
    static constexpr int shellPatience = 30'000;

    static TerminalRunOutcome awaitOutcome(QFuture<TerminalRunOutcome> future, int timeoutMs = 30'000) {
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
            qWarning("run did not finish");
            return std::unexpected(PlatformRunError{QStringLiteral("did not finish")});
        }
        return future.result();
    }

    static TerminalRunOutcome cancelled() {
        return std::unexpected(TerminalRunFailure(Error::backgroundCancelled()));
    }

    static std::optional<QString> outputOf(const TerminalRunOutcome &outcome) {
        return outcome ? outcome->backgroundOutput : std::optional<QString>(QStringLiteral("<failed>"));
    }

    static pid_t readPid(const QString &path) { return TestSupport::readFile(path).trimmed().toInt(); }

    // The pid a shell wrote with `echo $$ > path`, once the whole line is there: the file exists from the
    // moment the shell opens it, before anything is written. 0 when it never comes.
    static pid_t awaitPid(const QString &path) {
        if (!QTest::qWaitFor([&] { return TestSupport::readFile(path).endsWith('\n'); }, shellPatience))
            return 0;
        return readPid(path);
    }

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
    BackgroundJobRegistry m_heldGraceRegistry{BackgroundJobRegistry::StopTiming{
        std::chrono::seconds(2), std::chrono::milliseconds(50), [this] { return heldClock(); }}};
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

    void cleanupRuns() {
        // After a failure, stop what the test left running so the next test starts clean.
        if (QTest::currentTestFailed()) {
            QVERIFY(QTest::qWaitFor([this] { return stopWhatIsLeft(); }, 60'000));
        }
        m_runs.clear();
        endHeldGraces();
        QTRY_VERIFY(jobs().isEmpty());
        QTRY_VERIFY(heldGraceJobs().isEmpty());
    }
};
