#pragma once

// What the benchmarks that start the real zorvane share: a private home for everything it touches, starting
// and stopping a program, and waiting for a line of its output.
#include "platform/Process.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace BenchProcess {

using Clock = std::chrono::steady_clock;

inline constexpr auto markerTimeout = std::chrono::seconds(20);

inline double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Points HOME and the XDG folders of this process, and so of every child it starts, into `home`.
inline void usePrivateHome(const QTemporaryDir &home) {
    for (const char *folder : {"config", "data", "cache", "runtime"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
}

// Ends the benchmark when the program cannot be started.
inline std::shared_ptr<Process> start(const QString &program, const QStringList &arguments) {
    auto started = Process::start({program, arguments, Process::Input::nullDevice});
    if (!started) {
        std::fprintf(stderr, "%s\n", qPrintable(started.error().localizedDescription()));
        std::exit(1);
    }
    return *started;
}

// Waits until `marker` has appeared `count` times in the process's output and gives the moment it was
// seen; the output is drained in steps of one millisecond.
inline std::optional<Clock::time_point> waitFor(Process &process, const QByteArray &marker, int count) {
    const auto deadline = Clock::now() + markerTimeout;
    while (Clock::now() < deadline) {
        const bool ended = process.waitForFinished(Clock::now() + std::chrono::milliseconds(1));
        if (process.output().count(marker) >= count)
            return Clock::now();
        if (ended)
            break;
    }
    std::fprintf(stderr, "no \"%s\" #%d; output:\n%s\n", marker.constData(), count,
                 process.output().constData());
    return std::nullopt;
}

inline void stop(Process &process) {
    process.sendSignal(SIGTERM);
    process.waitForFinished(Clock::now() + std::chrono::seconds(5));
}

} // namespace BenchProcess
