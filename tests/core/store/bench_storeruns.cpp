// How long a background run of `true` takes from the store's run call to its result in the store: the
// preamble, the shell line built on the general pool, the runner's checks and shell, and the outcome handled
// back on the main thread. Run by hand:
//   bench_storeruns [runs]
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "platform/InMemoryUserDefaults.h"
#include "support/BenchStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;

    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    BackgroundJobRegistry registry;
    auto runner =
        std::make_shared<TerminalRunner>(nullptr, TerminalRunner::Services{nullptr, nullptr, &registry});
    CommandStore store(std::make_unique<StorageService>(dir.filePath(QStringLiteral("commands.json"))),
                       runner, defaults, registry);

    CommandItem command;
    command.name = QStringLiteral("bench");
    command.command = QStringLiteral("true");
    command.targetTerminal = TargetTerminal::background;

    QList<double> milliseconds;
    for (int i = 0; i < runs; ++i) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        watcher.setFuture(store.run(command, {}, {}));
        loop.exec();
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (store.lastError()) {
            std::fprintf(stderr, "run %d failed: %s\n", i, qPrintable(store.lastError()->errorDescription()));
            return 1;
        }
        milliseconds.append(elapsed);
    }
    const BenchStats stats = BenchStats::of(milliseconds);
    std::printf("store run of background `true`, %d runs: min %.2f ms, median %.2f ms, p90 %.2f ms, "
                "max %.2f ms, mean %.2f ms\n",
                runs, stats.min, stats.median, stats.p90, stats.max, stats.mean);
    return 0;
}
