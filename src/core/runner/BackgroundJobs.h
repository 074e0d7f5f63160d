#pragma once

#include "platform/ProcessInfo.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/types.h>

class Process;
class QThreadPool;

// A background job while it runs, as the popover lists it.
struct RunningBackgroundJob {
    QUuid id;
    QString name;
    QDateTime startedAt;

    bool operator==(const RunningBackgroundJob &) const = default;
};

// How long a stop waits for a job's processes to end after SIGTERM, and how often it looks again.
struct BackgroundJobStopTiming {
    std::chrono::milliseconds grace{2000};
    std::chrono::milliseconds scanInterval{50};
    // The clock the grace is measured on, read from any thread; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// The process-wide table of running background jobs. Registering and removal happen on the runner's
// threads, stops and snapshots on the main thread; every change is announced on the main thread after the
// lock is released.
class BackgroundJobRegistry : public QObject {
    Q_OBJECT

public:
    // The name the change announcement is known by elsewhere (logs, other observers).
    static constexpr const char *didChangeNotificationName = "ZorvaneBackgroundJobsDidChange";

    using StopTiming = BackgroundJobStopTiming;

    // A registry of its own (tests); the application uses shared(). It lives on the application's main
    // thread, whichever thread makes it.
    explicit BackgroundJobRegistry(StopTiming timing = {});
    ~BackgroundJobRegistry() override;

    // Made on first use and kept until the process ends.
    static BackgroundJobRegistry &shared();

    // Adds a launched job and announces the change; returns the new job id.
    QUuid registerJob(const QString &name, std::shared_ptr<Process> process);
    // Removes a job whose process has been collected and announces the change; returns whether it had been
    // stopped. False when the id is unknown.
    bool removeJob(const QUuid &id);

    // Stops the job if it still runs: pauses its shell, asks its other processes to end and kills what is
    // left after the grace time. Returns at once; the waiting happens on a thread of its own.
    void cancel(const QUuid &id);

    // The guard over the table; take it around jobsSnapshot().
    QMutex &lock() const { return m_lock; }
    // Every running job, in no defined order. The caller holds lock().
    QList<RunningBackgroundJob> jobsSnapshot() const;

    // Announces a change of the running jobs on the main thread, after the caller's lock is released.
    void postJobsDidChange();

    // Every descendant of `root` by parent pid, once each, in order of discovery; `root` itself excluded.
    static QList<pid_t> descendantProcessIDs(pid_t root);

Q_SIGNALS:
    // "ZorvaneBackgroundJobsDidChange": emitted on the main thread, never while the lock is held.
    void backgroundJobsDidChange();

private:
    struct Entry {
        RunningBackgroundJob job;
        std::shared_ptr<Process> process;
        bool cancelled = false;
    };

    std::shared_ptr<Process> markCancelled(const QUuid &id);
    void terminateProcessTree(const std::shared_ptr<Process> &root);
    // Signals go to the processes as they were listed, never to later ones that took over their pids.
    static void finishTermination(const std::shared_ptr<Process> &root,
                                  QList<ProcessInfo::Status> knownDescendants, StopTiming timing,
                                  std::chrono::steady_clock::time_point graceEnd);
    // The shell's descendants, then any member of its process group (and their descendants) that lost its
    // parent, for a job whose shell exited while something it started still runs.
    static QList<ProcessInfo::Status> jobProcesses(const Process &root);

    mutable QMutex m_lock;
    QHash<QUuid, Entry> m_entries;
    StopTiming m_timing;
    QThreadPool *m_cleanupQueue = nullptr;
};
