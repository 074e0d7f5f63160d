// How long a background run of `true` takes from the run call to its result, through the whole entry
// (checks on the general pool, the shell on the runner's queue, registering and removal). Run by hand:
//   bench_background [runs]
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "support/BenchStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;

    BackgroundJobRegistry registry;
    TerminalRunner runner(nullptr, TerminalRunner::Services{nullptr, nullptr, &registry});

    QList<double> milliseconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto future = runner.executePreparedCommand(QStringLiteral("true"), TargetTerminal::background,
                                                    ExecutionMode::newTab, std::nullopt,
                                                    QStringLiteral("bench"), false);
        future.waitForFinished();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // Deliver the registry's announcements, as the main loop would between runs.
        QCoreApplication::processEvents();
        if (!future.result()) {
            std::fprintf(stderr, "run %d failed\n", i);
            return 1;
        }
        milliseconds.append(elapsed);
    }
    const BenchStats stats = BenchStats::of(milliseconds);
    std::printf("background run of `true`, %d runs: min %.2f ms, median %.2f ms, p90 %.2f ms, max %.2f ms, "
                "mean %.2f ms\n",
                runs, stats.min, stats.median, stats.p90, stats.max, stats.mean);
    return 0;
}
