#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <sys/types.h>

// What the kernel tells about processes, read from /proc. Every call reads afresh; a process may be gone
// by the time the answer is used, so callers treat each pid as a hint and ignore failed signals.
namespace ProcessInfo {

struct Status {
    pid_t pid = 0;
    pid_t parentPid = 0;
    pid_t processGroup = 0;
    // The state letter of /proc/<pid>/stat: 'R', 'S', 'D', 'T', 'Z', ...
    char state = '?';
    // Clock ticks from boot to the start. A pid is only ever reused by a process that starts later, so pid
    // and start time together name one process for good.
    quint64 startTime = 0;

    bool isZombie() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

std::optional<Status> status(pid_t pid);
// Every process visible in /proc, in ascending pid order.
QList<Status> allProcesses();

// The process exists and has not yet died; a stopped process is alive, a zombie is not.
bool isAlive(pid_t pid);
// The same for the very process that `process` was read from, not whichever now has its pid.
bool isAlive(const Status &process);

// Sends `signal` to the process that `process` was read from, and never to a later one that took over its
// pid. False when that process is gone or refuses the signal.
bool sendSignal(const Status &process, int signal);

// A close-on-exec descriptor that stands for the process itself rather than its pid, or -1 where the kernel
// offers none (errno ENOSYS or EPERM) or the process is gone (ESRCH).
int openPidFd(pid_t pid);

// Children by the parent-pid field, ascending.
QList<pid_t> childProcessIDs(pid_t pid);
// Every descendant once, in order of discovery (depth first, the most recently found parent first), root
// excluded.
QList<pid_t> descendantProcessIDs(pid_t root);
QList<pid_t> descendantProcessIDs(pid_t root, const QList<Status> &processes);
// Members of a process group, ascending.
QList<pid_t> processGroupMembers(pid_t processGroup);
QList<pid_t> processGroupMembers(pid_t processGroup, const QList<Status> &processes);

// Reads one /proc/<pid>/stat line; the command name may hold spaces and parentheses.
std::optional<Status> parseStat(const QByteArray &line);

} // namespace ProcessInfo
