/*
 * Reads process details from /proc and signals processes that need not be our children. The stat
 * line of a process is parsed into a Status, and the lists of children, descendants and group
 * members are filtered from such records. A pid alone may pass to a new process, so the functions
 * that take a Status compare its start time with a fresh reading first. The lists are snapshots:
 * processes may start or end while they are built.
 */
#include "platform/ProcessInfo.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ProcessInfo {

namespace {

QByteArray readSmallFile(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // Read until the end in pieces, since /proc files report no useful size. An error keeps what
    // was read so far.
    QByteArray data;
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return data;
}

// Picks the process folders out of /proc: "42" gives 42, while "self" and "42a" give nothing. A
// number beyond the range of pid_t is refused as soon as a digit takes it there.
std::optional<pid_t> pidFromName(const char *name) {
    if (*name == '\0') {
        return std::nullopt;
    }
    long value = 0;
    for (const char *c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*c - '0');
        if (value > 0x7fffffff) {
            return std::nullopt;
        }
    }
    return static_cast<pid_t>(value);
}

} // namespace

// For "42 (a) b) S 1 42", the first '(' and the last ')' enclose the name "a) b", leaving state S,
// parent 1 and group 42. Searching for the first ')' instead would shift every field.
std::optional<Status> parseStat(const QByteArray &line) {
    // "pid (comm) state ppid pgrp ..."; comm is free text, so the fields after it start at the last ')'.
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open <= 0 || close < open) {
        return std::nullopt;
    }
    bool ok = false;
    const pid_t pid = line.left(open).trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 3 || fields[0].size() != 1) {
        return std::nullopt;
    }
    Status result;
    result.pid = pid;
    result.state = fields[0][0];
    bool parentOk = false;
    bool groupOk = false;
    result.parentPid = fields[1].toInt(&parentOk);
    result.processGroup = fields[2].toInt(&groupOk);
    if (!parentOk || !groupOk) {
        return std::nullopt;
    }
    // The 22nd field of the line, the 20th after the command name.
    constexpr qsizetype startTimeField = 19;
    if (fields.size() > startTimeField) {
        // A line too short to hold this field is still accepted, with startTime left as Status
        // initialises it.
        result.startTime = fields[startTimeField].toULongLong();
    }
    return result;
}

std::optional<Status> status(pid_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    // A process that is gone yields an empty read, which parseStat() turns into no value.
    return parseStat(readSmallFile(path.constData()));
}

QList<Status> allProcesses() {
    QList<Status> result;
    DIR *dir = ::opendir("/proc");
    if (dir == nullptr) {
        return result;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (const auto pid = pidFromName(entry->d_name)) {
            // A process may end between the listing and this read; it is then left out.
            if (auto entryStatus = status(*pid)) {
                result.append(*entryStatus);
            }
        }
    }
    ::closedir(dir);
    std::sort(result.begin(), result.end(), [](const Status &a, const Status &b) { return a.pid < b.pid; });
    return result;
}

// A zombie still has its /proc entry but no longer runs, so it counts as ended.
bool isAlive(pid_t pid) {
    const auto current = status(pid);
    return current && !current->isZombie();
}

// A different start time means that the pid now belongs to another process.
bool isAlive(const Status &process) {
    const auto current = status(process.pid);
    return current && current->startTime == process.startTime && !current->isZombie();
}

// On failure errno tells why; sendSignal() depends on it to tell a missing process from a missing
// system call.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

bool sendSignal(const Status &process, int signal) {
    const auto isSameProcess = [&] {
        const auto current = status(process.pid);
        return current && current->startTime == process.startTime;
    };
#ifdef SYS_pidfd_send_signal
    const int pidFd = openPidFd(process.pid);
    if (pidFd >= 0) {
        // The descriptor was taken before the check: when the check finds the same process, the descriptor
        // is that process, and the signal cannot reach another one.
        const bool sent = isSameProcess() && ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0) == 0;
        ::close(pidFd);
        return sent;
    }
    // The process is gone, so there is nothing to signal. Other errors, such as ENOSYS, go on to
    // the plain kill below.
    if (errno == ESRCH) {
        return false;
    }
#endif
    // Without pidfds the pid could change hands between the check and the signal, but only within
    // microseconds rather than the seconds that a stop takes.
    return isSameProcess() && ::kill(process.pid, signal) == 0;
}

QList<pid_t> childProcessIDs(pid_t pid) {
    QList<pid_t> result;
    for (const Status &process : allProcesses()) {
        if (process.parentPid == pid) {
            result.append(process.pid);
        }
    }
    return result;
}

QList<pid_t> descendantProcessIDs(pid_t root) {
    return descendantProcessIDs(root, allProcesses());
}

// Walks down from `root` over a map from parent to children. If 10 started 20 and 21, and 21
// started 30, the result is 20, 21, 30: a parent comes before its own children, and the root is
// not included.
QList<pid_t> descendantProcessIDs(pid_t root, const QList<Status> &processes) {
    QHash<pid_t, QList<pid_t>> children;
    for (const Status &process : processes) {
        children[process.parentPid].append(process.pid);
    }
    QList<pid_t> result;
    QList<pid_t> work{root};
    while (!work.isEmpty()) {
        const pid_t parent = work.takeLast();
        for (const pid_t child : children.value(parent)) {
            // Skipping the root and pids already found keeps the walk finite even if the records
            // form a loop.
            if (child > 0 && child != root && !result.contains(child)) {
                result.append(child);
                work.append(child);
            }
        }
    }
    return result;
}

QList<pid_t> processGroupMembers(pid_t processGroup) {
    return processGroupMembers(processGroup, allProcesses());
}

QList<pid_t> processGroupMembers(pid_t processGroup, const QList<Status> &processes) {
    QList<pid_t> result;
    // Zero stands for no group of its own in Process::processGroup(), so it must not match
    // processes whose group reads as 0.
    if (processGroup <= 0) {
        return result;
    }
    for (const Status &process : processes) {
        if (process.processGroup == processGroup) {
            result.append(process.pid);
        }
    }
    return result;
}

} // namespace ProcessInfo
