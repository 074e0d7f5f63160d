/*
 * Launches a child with its output on a pipe, then feeds and drains it from a single poll loop.
 * start() sets up the descriptors and signal state and returns a handle; waitForFinished() does
 * the reading, the writing and the collecting of the exit status. Seeing the exit and reaping it
 * are separate steps, so the pid stays reserved until reap() marks it as gone under m_reapMutex.
 * The signalling methods take the same mutex, which is what lets other threads call them during a
 * wait. A descriptor of -1 means closed throughout, and the loop reads its progress from that.
 */
#include "platform/Process.h"

#include "platform/ProcessInfo.h"
#include "platform/SpawnArguments.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// Without a pidfd (an old kernel or a sandbox that forbids it) the exit is noticed by polling this often.
constexpr int exitPollFallbackMs = 5;

// The disposition belongs to the whole process, not to a thread. With it ignored, a write to a
// pipe nobody reads fails with EPIPE, which writeInput() handles.
void ignoreSigpipeOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

// Resetting to -1 makes a second call harmless, so error paths and the destructor can close
// without tracking what is still open.
void closeFd(int &fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The wait loop serves both pipes on one thread: a blocking read or write on one would stall the
// other, and the deadline with it.
void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
}

// Owns the posix_spawn structures for the length of one launch.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;
};

} // namespace

QString ProcessLaunchError::localizedDescription() const {
    return program + QStringLiteral(": ") + systemErrorText(errorNumber);
}

std::expected<std::shared_ptr<Process>, ProcessLaunchError> Process::start(const Options &options) {
    ignoreSigpipeOnce();
    const auto failure = [&](int error) {
        return std::unexpected(ProcessLaunchError{options.program, error});
    };

    // Both ends are close-on-exec; the copies that dup2 makes in the child are not, so only those
    // survive the exec.
    int outputPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
        return failure(errno);
    }
    if (options.input == Input::pipe && ::pipe2(inputPipe, O_CLOEXEC) != 0) {
        // Saved first, because the closes below may overwrite errno.
        const int error = errno;
        closeFd(outputPipe[0]);
        closeFd(outputPipe[1]);
        return failure(error);
    }

    SpawnSetup setup;
    if (options.input == Input::pipe) {
        posix_spawn_file_actions_adddup2(&setup.actions, inputPipe[0], STDIN_FILENO);
    } else if (options.input == Input::nullDevice) {
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Both streams share one write end, so their bytes arrive in the order the child wrote them.
    posix_spawn_file_actions_adddup2(&setup.actions, outputPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, outputPipe[1], STDERR_FILENO);
    // Descriptors that some library opened without close-on-exec must not leak into the child either.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    // We ignore SIGPIPE and worker threads may block signals; the child starts with the defaults.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    sigset_t emptyMask;
    sigemptyset(&emptyMask);
    posix_spawnattr_setsigmask(&setup.attributes, &emptyMask);
    // The signal set and the mask stored above take effect only when their flags are given.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.newSession) {
        // A session leader's group number equals its pid; m_processGroup below relies on that.
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    const SpawnArguments spawnArguments(options.program, options.arguments);
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    const int spawnError = ::posix_spawn(&pid, spawnArguments.program(), &setup.actions, &setup.attributes,
                                         spawnArguments.argv(), environ);
    // Our copies of the child's ends must go. While we held the write end, the output would never
    // reach its end; while we held the read end, writing to a child that closed its input would
    // never give EPIPE.
    closeFd(outputPipe[1]);
    closeFd(inputPipe[0]);
    if (spawnError != 0) {
        closeFd(outputPipe[0]);
        closeFd(inputPipe[1]);
        return failure(spawnError);
    }

    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<Process> process(new Process);
    process->m_pid = pid;
    process->m_processGroup = options.newSession ? pid : 0;
    process->m_outputFd = outputPipe[0];
    process->m_inputFd = inputPipe[1];
    process->m_pendingInput = options.inputData;
    // At least one byte is kept: a limit of 0 or below becomes 1, so the doubled limits used for
    // trimming stay positive.
    process->m_outputLimit = std::max<qsizetype>(options.outputLimit, 1);
    // Either descriptor may be -1 after a failure; waitForFinished() then polls at short intervals
    // instead.
    process->m_pidFd = ProcessInfo::openPidFd(pid);
    process->m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    setNonBlocking(process->m_outputFd);
    if (process->m_inputFd >= 0) {
        setNonBlocking(process->m_inputFd);
        // With nothing to send, closing now gives the child its end of file at once rather than at
        // the first wait.
        if (process->m_pendingInput.isEmpty()) {
            process->closeInput();
        }
    }
    return process;
}

// Dropping the handle does not stop a running child, but closes the pipes it talks to. The
// collecting thread gets the pid by value because this object is gone by the time it runs.
Process::~Process() {
    closeInput();
    closeOutput();
    closeFd(m_pidFd);
    closeFd(m_wakeFd);
    std::lock_guard locker(m_reapMutex);
    if (!m_reaped && m_pid > 0) {
        // Nobody waits any more (a launcher past its time limit): collect it whenever it ends, so it does
        // not stay a zombie.
        std::thread([pid = m_pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
}

// Each pass looks for the exit, honours an abandoned output, checks the deadline and then sleeps
// in poll until something changes. The loop ends when the process has exited and the output is
// closed, or at the deadline. A process that exited while something else still holds its output
// open therefore counts as finished at the deadline.
bool Process::waitForFinished(std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (!m_exited) {
            checkExited();
        }
        if (m_outputAbandoned.load() && m_outputFd >= 0) {
            // The bound keeps a writer that never pauses from holding the wait here; the
            // descriptor is closed afterwards whatever is left.
            readOutput(2 * m_outputLimit);
            closeOutput();
        }
        if (m_exited && m_outputFd < 0) {
            break;
        }
        int timeoutMs = -1;
        if (deadline) {
            // Rounded up, so that 0.4 ms left becomes a wait of 1 ms and not an early timeout.
            const auto remaining =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (remaining <= 0) {
                break;
            }
            // The cap keeps the value within int; a longer deadline just takes several passes,
            // each computing the rest anew.
            timeoutMs = static_cast<int>(std::min<long long>(remaining, 60'000));
        }
        // Either the exit or an abandoned output has no descriptor to wake the poll, so the sleep
        // is cut to 5 ms: no deadline gives 5, 60000 gives 5, and 3 stays 3.
        if ((!m_exited && m_pidFd < 0) || (m_outputFd >= 0 && m_wakeFd < 0)) {
            timeoutMs = timeoutMs < 0 ? exitPollFallbackMs : std::min(timeoutMs, exitPollFallbackMs);
        }

        pollfd fds[4];
        nfds_t count = 0;
        int outputIndex = -1;
        int inputIndex = -1;
        if (m_outputFd >= 0) {
            outputIndex = static_cast<int>(count);
            fds[count++] = pollfd{m_outputFd, POLLIN, 0};
        }
        if (m_inputFd >= 0) {
            inputIndex = static_cast<int>(count);
            fds[count++] = pollfd{m_inputFd, POLLOUT, 0};
        }
        // Left out once the exit is known: a pidfd stays readable after the exit, and poll would
        // return at once on every pass while the output is still open.
        if (!m_exited && m_pidFd >= 0) {
            fds[count++] = pollfd{m_pidFd, POLLIN, 0};
        }
        int wakeIndex = -1;
        if (m_outputFd >= 0 && m_wakeFd >= 0) {
            wakeIndex = static_cast<int>(count);
            fds[count++] = pollfd{m_wakeFd, POLLIN, 0};
        }
        const int ready = ::poll(fds, count, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Nothing sensible is left to wait on; fall back to plain waiting for the exit.
            closeOutput();
            closeInput();
            continue;
        }
        // Any event counts, not just POLLOUT: an error or hang-up must reach writeInput() too,
        // whose failing write then closes the descriptor. The output below works alike, with a
        // read that returns 0.
        if (inputIndex >= 0 && fds[inputIndex].revents != 0) {
            writeInput();
        }
        if (outputIndex >= 0 && fds[outputIndex].revents != 0) {
            readOutput();
        }
        if (wakeIndex >= 0 && fds[wakeIndex].revents != 0) {
            // Reading resets the counter; otherwise the descriptor would stay ready. The flag
            // itself is acted on at the top of the next pass.
            eventfd_t ignored = 0;
            ::eventfd_read(m_wakeFd, &ignored);
        }
    }
    if (!m_exited) {
        return false;
    }
    reap();
    return true;
}

// WNOWAIT leaves the ended child uncollected, so its pid cannot be reused before reap() takes the
// mutex.
bool Process::checkExited() {
    // Zeroed, so that si_pid differs from m_pid when WNOHANG finds no exit to report.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        m_exited = info.si_pid == m_pid;
    } else if (errno == ECHILD) {
        // Already collected elsewhere; there is nothing left to wait for.
        m_exited = true;
    }
    return m_exited;
}

// Called after checkExited() saw the exit, so waitpid does not keep the mutex for long. If the
// status was collected elsewhere, the result is -1 with the reason `exited`.
void Process::reap() {
    std::lock_guard locker(m_reapMutex);
    if (m_reaped) {
        return;
    }
    int status = 0;
    pid_t result = -1;
    do {
        result = ::waitpid(m_pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    m_reaped = true;
    if (result != m_pid) {
        m_terminationStatus = -1;
        m_terminationReason = Termination::exited;
    } else if (WIFSIGNALED(status)) {
        m_terminationStatus = WTERMSIG(status);
        m_terminationReason = Termination::signalled;
    } else {
        m_terminationStatus = WEXITSTATUS(status);
        m_terminationReason = Termination::exited;
    }
}

// Writes until the pipe is full, then returns and keeps its place in m_inputWritten for the next
// POLLOUT. Closing after the last byte is what gives the child its end of file.
void Process::writeInput() {
    while (m_inputFd >= 0 && m_inputWritten < m_pendingInput.size()) {
        const ssize_t written = ::write(m_inputFd, m_pendingInput.constData() + m_inputWritten,
                                        static_cast<size_t>(m_pendingInput.size() - m_inputWritten));
        if (written > 0) {
            m_inputWritten += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            // The child closed its input (EPIPE) or the pipe broke: what it did not read is dropped.
            break;
        }
    }
    closeInput();
}

void Process::readOutput(std::optional<qsizetype> atMost) {
    char buffer[16384];
    qsizetype read = 0;
    // The bound is checked between reads, so the total may pass `atMost` by up to one buffer less
    // a byte.
    while (m_outputFd >= 0 && (!atMost || read < *atMost)) {
        const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
        if (n > 0) {
            appendOutput(buffer, n);
            read += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        } else {
            // End of file or a read error: the closed descriptor tells the wait that the output is
            // complete.
            closeOutput();
        }
    }
}

// Splits each chunk after its last non-blank byte and holds the rest back in m_trailingBlanks
// until more text shows that it was not the end. After "ab \n", m_output is "ab" and the blanks
// are " \n"; a following "c" makes it "ab \nc" and empties the blanks.
void Process::appendOutput(const char *data, qsizetype size) {
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype lastText = size - 1;
    while (lastText >= 0 && isBlank(data[lastText])) {
        --lastText;
    }
    if (lastText >= 0) {
        m_output.append(m_trailingBlanks);
        m_output.append(data, lastText + 1);
        m_trailingBlanks.clear();
    }
    m_trailingBlanks.append(data + lastText + 1, size - lastText - 1);
    // Blanks after the last text are what trimming drops: however many follow, they never push the text
    // out of the kept tail. Only the latest ones are kept, in case text follows them after all.
    if (m_trailingBlanks.size() > 2 * m_outputLimit) {
        m_trailingBlanks.remove(0, m_trailingBlanks.size() - m_outputLimit);
        m_outputDropped = true;
    }
    // Trimming only now and then keeps the cost per byte constant.
    if (m_output.size() > 2 * m_outputLimit) {
        m_output.remove(0, m_output.size() - m_outputLimit);
        m_outputDropped = true;
    }
}

QByteArray Process::output() const {
    QByteArray tail = m_output.right(m_outputLimit);
    if (tail.size() < m_output.size() || m_outputDropped) {
        // Drop the remains of a character whose first bytes were cut off, so the tail still decodes.
        qsizetype skip = 0;
        // Continuation bytes look like 10xxxxxx, and a UTF-8 character has at most three. With a
        // limit of 4, the bytes 61 C3 A9 E2 82 AC leave A9 E2 82 AC; A9 is skipped and the whole
        // character E2 82 AC remains.
        while (skip < tail.size() && skip < 3 && (static_cast<unsigned char>(tail[skip]) & 0xC0) == 0x80) {
            ++skip;
        }
        tail.remove(0, skip);
    }
    return tail + m_trailingBlanks.left(std::max<qsizetype>(0, m_outputLimit - tail.size()));
}

bool Process::outputTruncated() const {
    // The buffers may hold up to twice the limit before trimming, so sizes count as well: 150
    // bytes under a limit of 100 lose 50 in output() although nothing was removed yet.
    return m_outputDropped || m_output.size() + m_trailingBlanks.size() > m_outputLimit;
}

// The mutex is held across the check and the kill, so reap() cannot free the pid between them.
bool Process::sendSignal(int signal) {
    std::lock_guard locker(m_reapMutex);
    return !m_reaped && ::kill(m_pid, signal) == 0;
}

bool Process::signalGroup(int signal) {
    std::lock_guard locker(m_reapMutex);
    // A negative pid addresses the group. The test for a positive group matters because kill(0)
    // would signal our own group.
    return !m_reaped && m_processGroup > 0 && ::kill(-m_processGroup, signal) == 0;
}

// Asks the system instead of reading m_exited, which the waiting thread writes without the mutex.
bool Process::hasExited() const {
    std::lock_guard locker(m_reapMutex);
    if (m_reaped) {
        return true;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno == ECHILD;
    }
    return info.si_pid == m_pid;
}

void Process::abandonOutput() {
    // Stored before the wake-up, so the woken thread finds the flag set.
    m_outputAbandoned.store(true);
    if (m_wakeFd >= 0) {
        ::eventfd_write(m_wakeFd, 1);
    }
}

bool Process::hasBeenReaped() const {
    std::lock_guard locker(m_reapMutex);
    return m_reaped;
}

void Process::closeInput() {
    closeFd(m_inputFd);
}

void Process::closeOutput() {
    closeFd(m_outputFd);
}
