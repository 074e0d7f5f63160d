#include "core/runner/BackgroundJobs.h"

#include "platform/Process.h"
#include "platform/ProcessInfo.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <limits>
#include <thread>
#include <utility>

namespace {

std::chrono::steady_clock::time_point now(const BackgroundJobStopTiming &timing) {
    return timing.clock ? timing.clock() : std::chrono::steady_clock::now();
}

} // namespace

BackgroundJobRegistry::BackgroundJobRegistry(StopTiming timing)
    : m_timing(timing), m_cleanupQueue(new QThreadPool(this)) {
    m_cleanupQueue->setObjectName(QStringLiteral("com.zorvane.background-cleanup"));
    // Each stop sleeps through its grace time here, so stops never hold up other work or one another.
    m_cleanupQueue->setMaxThreadCount(std::numeric_limits<int>::max());
    if (auto *application = QCoreApplication::instance()) {
        moveToThread(application->thread());
    }
}

BackgroundJobRegistry::~BackgroundJobRegistry() {
    m_cleanupQueue->waitForDone();
}

BackgroundJobRegistry &BackgroundJobRegistry::shared() {
    // Never destroyed: quitting neither signals nor waits for running jobs.
    static BackgroundJobRegistry *const instance = new BackgroundJobRegistry();
    return *instance;
}

QUuid BackgroundJobRegistry::registerJob(const QString &name, std::shared_ptr<Process> process) {
    const QUuid id = QUuid::createUuid();
    {
        QMutexLocker locker(&m_lock);
        m_entries.insert(id, Entry{RunningBackgroundJob{id, name, QDateTime::currentDateTime()},
                                   std::move(process), false});
    }
    postJobsDidChange();
    return id;
}

bool BackgroundJobRegistry::removeJob(const QUuid &id) {
    bool cancelled = false;
    {
        QMutexLocker locker(&m_lock);
        const auto entry = m_entries.constFind(id);
        if (entry != m_entries.constEnd()) {
            cancelled = entry->cancelled;
            m_entries.erase(entry);
        }
    }
    postJobsDidChange();
    return cancelled;
}

QList<RunningBackgroundJob> BackgroundJobRegistry::jobsSnapshot() const {
    QList<RunningBackgroundJob> jobs;
    jobs.reserve(m_entries.size());
    for (const Entry &entry : m_entries) {
        jobs.append(entry.job);
    }
    return jobs;
}

void BackgroundJobRegistry::postJobsDidChange() {
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT backgroundJobsDidChange(); }, Qt::QueuedConnection);
}

void BackgroundJobRegistry::cancel(const QUuid &id) {
    std::shared_ptr<Process> root;
    {
        QMutexLocker locker(&m_lock);
        root = markCancelled(id);
    }
    if (root) {
        terminateProcessTree(root);
    }
}

std::shared_ptr<Process> BackgroundJobRegistry::markCancelled(const QUuid &id) {
    // Listed until its shell has been collected, and whatever is listed can be stopped: the shell may be
    // gone while something that left its session still holds the output.
    const auto entry = m_entries.find(id);
    if (entry == m_entries.end() || entry->process->hasBeenReaped()) {
        return nullptr;
    }
    entry->cancelled = true;
    return entry->process;
}

void BackgroundJobRegistry::terminateProcessTree(const std::shared_ptr<Process> &root) {
    // The paused shell can start nothing new while its children are asked to end.
    root->sendSignal(SIGSTOP);
    const QList<ProcessInfo::Status> descendants = jobProcesses(*root);
    for (const ProcessInfo::Status &process : descendants) {
        ProcessInfo::sendSignal(process, SIGTERM);
    }
    // The grace counts from the request, however late the thread that waits it out gets to run.
    m_cleanupQueue->start([root, descendants, timing = m_timing, graceEnd = now(m_timing) + m_timing.grace] {
        finishTermination(root, descendants, timing, graceEnd);
    });
}

void BackgroundJobRegistry::finishTermination(const std::shared_ptr<Process> &root,
                                              QList<ProcessInfo::Status> knownDescendants, StopTiming timing,
                                              std::chrono::steady_clock::time_point graceEnd) {
    const auto identity = [](const ProcessInfo::Status &process) {
        return std::pair(process.pid, process.startTime);
    };
    QSet<std::pair<pid_t, quint64>> known;
    for (const ProcessInfo::Status &process : std::as_const(knownDescendants)) {
        known.insert(identity(process));
    }
    const auto isAlive = [](const ProcessInfo::Status &process) { return ProcessInfo::isAlive(process); };
    while (now(timing) < graceEnd) {
        // Once the shell has been collected its pid may belong to someone else: look no further.
        if (!root->hasBeenReaped()) {
            for (const ProcessInfo::Status &process : jobProcesses(*root)) {
                if (!known.contains(identity(process))) {
                    ProcessInfo::sendSignal(process, SIGTERM);
                    known.insert(identity(process));
                    knownDescendants.append(process);
                }
            }
        }
        if (std::none_of(knownDescendants.cbegin(), knownDescendants.cend(), isAlive)) {
            break;
        }
        std::this_thread::sleep_for(timing.scanInterval);
    }
    for (const ProcessInfo::Status &process : std::as_const(knownDescendants)) {
        if (isAlive(process)) {
            ProcessInfo::sendSignal(process, SIGKILL);
        }
    }
    root->signalGroup(SIGKILL);
    root->sendSignal(SIGKILL);
    // A process that left the job's session (setsid) is no longer the job's to end, but it must not keep
    // a stopped job listed by holding the output open.
    root->abandonOutput();
}

QList<pid_t> BackgroundJobRegistry::descendantProcessIDs(pid_t root) {
    return ProcessInfo::descendantProcessIDs(root);
}

QList<ProcessInfo::Status> BackgroundJobRegistry::jobProcesses(const Process &root) {
    const QList<ProcessInfo::Status> processes = ProcessInfo::allProcesses();
    QList<pid_t> pids = ProcessInfo::descendantProcessIDs(root.pid(), processes);
    for (const pid_t member : ProcessInfo::processGroupMembers(root.processGroup(), processes)) {
        if (member == root.pid() || pids.contains(member)) {
            continue;
        }
        pids.append(member);
        for (const pid_t descendant : ProcessInfo::descendantProcessIDs(member, processes)) {
            if (descendant != root.pid() && !pids.contains(descendant)) {
                pids.append(descendant);
            }
        }
    }
    // Each with its start time from this same reading, so that it names that process and no later one.
    QHash<pid_t, ProcessInfo::Status> byPid;
    for (const ProcessInfo::Status &process : processes) {
        byPid.insert(process.pid, process);
    }
    QList<ProcessInfo::Status> result;
    result.reserve(pids.size());
    for (const pid_t pid : std::as_const(pids)) {
        result.append(byPid.value(pid));
    }
    return result;
}
