#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

// Why a process could not be started.
struct ProcessLaunchError {
    QString program;
    int errorNumber = 0;

    // The system's text for the failure, prefixed with the program's path.
    QString localizedDescription() const;
    bool operator==(const ProcessLaunchError &) const = default;
};

// One child process started with posix_spawn from an argument list (never a shell string of our own
// making). Standard output and standard error share one pipe; only the last `outputLimit` bytes are kept,
// so a chatty child can neither fill memory nor block on a full pipe while we wait. Every descriptor we
// open is close-on-exec, and the child gets none but its three standard ones.
//
// Shared between the thread that waits and threads that signal: the child is reaped only by
// waitForFinished() (or, if nobody waits, in the background after the handle is dropped), and signals are
// refused once it has been reaped, so a recycled pid is never hit.
class Process {
public:
    using Clock = std::chrono::steady_clock;

    enum class Input {
        inherit,    // the application's own standard input
        nullDevice, // /dev/null
        pipe,       // Options::inputData, then end of file
    };
    enum class Termination { exited, signalled };

    static constexpr qsizetype defaultOutputLimit = 256 * 1024;

    struct Options {
        // An absolute path; PATH is not searched.
        QString program;
        // Without the program name; argv[0] is the program path.
        QStringList arguments;
        Input input = Input::inherit;
        QByteArray inputData;
        // The child starts a session and process group of its own (its pid), so that the whole group can
        // be signalled and no terminal job control reaches it.
        bool newSession = false;
        qsizetype outputLimit = defaultOutputLimit;
    };

    // Also makes SIGPIPE ignored in this process (once), so a child that stops reading cannot kill us.
    static std::expected<std::shared_ptr<Process>, ProcessLaunchError> start(const Options &options);

    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    ~Process();

    pid_t pid() const { return m_pid; }
    // The group that signalGroup() reaches: the pid with Options::newSession, else 0.
    pid_t processGroup() const { return m_processGroup; }

    // Feeds the input and drains the output until the process has exited and its output has reached its
    // end, or until the deadline. Returns true when the process exited in time: it is then reaped and the
    // output holds what arrived before the end or the deadline. Returns false when it is still running at
    // the deadline (it is left running). Only one thread may wait.
    bool waitForFinished(std::optional<Clock::time_point> deadline = std::nullopt);

    // Valid after waitForFinished() returned true: the exit status, or the number of the signal that ended
    // the process.
    int terminationStatus() const { return m_terminationStatus; }
    Termination terminationReason() const { return m_terminationReason; }

    // The kept tail of the output: at most `outputLimit` bytes that end with the last byte that is not white
    // space, followed by as much of the white space after it as fits. When older bytes were dropped it
    // starts at a UTF-8 character boundary.
    QByteArray output() const;
    bool outputTruncated() const;

    // Safe from any thread. Both refuse (false) once the process has been reaped.
    bool sendSignal(int signal);
    bool signalGroup(int signal);
    // The process has ended (it may not yet be reaped); a stopped process has not.
    bool hasExited() const;
    bool hasBeenReaped() const;
    // Safe from any thread: the wait takes what the output holds at that moment and stops reading it, so
    // it ends with the exit alone. For output held open by a process that left the child's session.
    void abandonOutput();

private:
    Process() = default;

    bool checkExited();
    void reap();
    void writeInput();
    // Until the pipe is empty, or `atMost` bytes, for a writer that never pauses.
    void readOutput(std::optional<qsizetype> atMost = std::nullopt);
    void appendOutput(const char *data, qsizetype size);
    void closeInput();
    void closeOutput();

    pid_t m_pid = 0;
    pid_t m_processGroup = 0;
    int m_inputFd = -1;
    int m_outputFd = -1;
    int m_pidFd = -1;
    // Wakes the wait when the output is abandoned.
    int m_wakeFd = -1;
    std::atomic<bool> m_outputAbandoned{false};
    QByteArray m_pendingInput;
    qsizetype m_inputWritten = 0;
    qsizetype m_outputLimit = defaultOutputLimit;
    QByteArray m_output;
    QByteArray m_trailingBlanks;
    bool m_outputDropped = false;
    bool m_exited = false;
    int m_terminationStatus = -1;
    Termination m_terminationReason = Termination::exited;

    mutable std::mutex m_reapMutex;
    bool m_reaped = false;
};
