// How long the storage file takes to load and save, for a tree of 10,000 commands and one of 100:
//   - encode: the tree to the file's bytes;
//   - save: the whole atomic write of the tree;
//   - store save: the store's save of the same tree, with what it does around the write;
//   - load: reading and decoding the file in a process that has loaded it before;
//   - first load: the same in a fresh process (started anew for each run), where the heap still grows;
//   - the memory the first load leaves behind in that fresh process (resident set, after versus before).
// Each time is given twice: as it passed on the clock, and as processor time of the measuring thread, which
// a machine busy with other work disturbs far less. Run by hand:
//   bench_storage [runs]
#include "core/model/CommandItem.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "platform/InMemoryUserDefaults.h"
#include "platform/Process.h"
#include "support/BenchStats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

constexpr char firstLoadArgument[] = "--first-load";

// Folders of twenty commands, a few with a folder, an icon, a colour or a tmux target of their own, and
// names and commands with the quotes, slashes and non-ASCII text real trees hold.
QList<CommandItem> tree(int commandCount) {
    QList<CommandItem> folders;
    const int perFolder = 20;
    for (int start = 0; start < commandCount; start += perFolder) {
        CommandItem folder;
        folder.name = QStringLiteral("Project %1").arg(start / perFolder + 1);
        folder.command = QStringLiteral("cd ~/src/project-%1 && git status").arg(start / perFolder + 1);
        folder.workingDirectory = QStringLiteral("~/src/project-%1").arg(start / perFolder + 1);
        folder.iconName = QStringLiteral("folder");
        folder.colorTag = CommandColorTag::blue;
        for (int i = start + 1; i < std::min(commandCount, start + perFolder); ++i) {
            CommandItem item;
            item.name = QStringLiteral("Run step %1 \u2014 \"build\"").arg(i);
            item.command = QStringLiteral("make -C build/%1 && ./bin/tool --id=%1").arg(i);
            item.executionMode = i % 3 == 0 ? ExecutionMode::activeWindow : ExecutionMode::newTab;
            item.targetTerminal = i % 7 == 0 ? TargetTerminal::tmux : TargetTerminal::terminalApp;
            if (i % 7 == 0)
                item.tmuxTarget = QStringLiteral("work:%1").arg(i % 10);
            if (i % 5 == 0)
                item.iconName = QStringLiteral("hammer");
            item.requiresConfirmation = i % 11 == 0;
            folder.subcommands.append(item);
        }
        folders.append(folder);
    }
    return folders;
}

int count(const QList<CommandItem> &items) {
    int total = 0;
    for (const CommandItem &item : items)
        total += 1 + count(item.subcommands);
    return total;
}

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Clock time and processor time of one step.
class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart() {
        m_clock.start();
        m_processor = threadMilliseconds();
    }
    double clock() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double processor() const { return threadMilliseconds() - m_processor; }

private:
    QElapsedTimer m_clock;
    double m_processor = 0;
};

struct Timings {
    QList<double> clock;
    QList<double> processor;
    void add(const Stopwatch &watch) { add(watch.clock(), watch.processor()); }
    void add(double clockTime, double processorTime) {
        clock.append(clockTime);
        processor.append(processorTime);
    }
};

long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void report(const char *what, int commands, const QList<double> &values, const char *unit = "ms") {
    const BenchStats stats = BenchStats::of(values);
    std::printf("%-12s %6d commands  runs %3lld  median %8.2f %s  min %8.2f  max %8.2f\n", what, commands,
                static_cast<long long>(values.size()), stats.median, unit, stats.min, stats.max);
}

void report(const char *what, int commands, const Timings &timings) {
    const BenchStats clock = BenchStats::of(timings.clock);
    const BenchStats processor = BenchStats::of(timings.processor);
    std::printf("%-12s %6d commands  runs %3lld  median %8.2f ms  min %8.2f  max %8.2f  |  processor: median "
                "%8.2f ms  min %8.2f\n",
                what, commands, static_cast<long long>(timings.clock.size()), clock.median, clock.min,
                clock.max, processor.median, processor.min);
}

// The child's side of a first load: one load, then its time and the resident memory it added.
int firstLoad(const QString &path) {
    const long before = residentKilobytes();
    const Stopwatch watch;
    const auto items = StorageFormat::readFile(path);
    const double clock = watch.clock();
    const double processor = watch.processor();
    if (!items)
        return 1;
    std::printf("%f %f %ld\n", clock, processor, residentKilobytes() - before);
    return 0;
}

bool measure(int commandCount, int runs, const QString &self, const QString &folder) {
    const QList<CommandItem> items = tree(commandCount);
    const QString path = folder + QStringLiteral("/commands-%1.json").arg(commandCount);
    Timings encodes, saves, storeSaves, loads, firstLoads;
    QList<double> firstLoadMemory;
    qsizetype bytes = 0;
    InMemoryUserDefaults defaults;
    CommandStore store(
        std::make_unique<StorageService>(folder + QStringLiteral("/store-%1.json").arg(commandCount)),
        nullptr, defaults);
    store.setCommands(items);
    for (int i = 0; i < runs; ++i) {
        Stopwatch watch;
        bytes = StorageFormat::encode(items).size();
        encodes.add(watch);

        watch.restart();
        if (!StorageService::write(items, path))
            return false;
        saves.add(watch);

        watch.restart();
        store.saveCommands();
        if (store.lastSaveFailed())
            return false;
        storeSaves.add(watch);

        watch.restart();
        const auto loaded = StorageFormat::readFile(path);
        loads.add(watch);
        if (!loaded || loaded->size() != items.size())
            return false;

        auto child = Process::start(
            {self, {QString::fromLatin1(firstLoadArgument), path}, Process::Input::nullDevice});
        if (!child || !(*child)->waitForFinished() || (*child)->terminationStatus() != 0)
            return false;
        const QList<QByteArray> answer = (*child)->output().trimmed().split(' ');
        firstLoads.add(answer.value(0).toDouble(), answer.value(1).toDouble());
        firstLoadMemory.append(answer.value(2).toDouble() / 1024);
    }
    const int commands = count(items);
    std::printf("file of %d commands: %.1f KB\n", commands, double(bytes) / 1024);
    report("encode", commands, encodes);
    report("save", commands, saves);
    report("store save", commands, storeSaves);
    report("load", commands, loads);
    report("first load", commands, firstLoads);
    report("first load", commands, firstLoadMemory, "MB");
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], firstLoadArgument) == 0)
        return firstLoad(QString::fromLocal8Bit(argv[2]));

    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    QTemporaryDir folder;
    const QString self = QCoreApplication::applicationFilePath();
    for (const int commands : {10'000, 100}) {
        if (!measure(commands, runs, self, folder.path())) {
            std::fprintf(stderr, "the tree of %d commands did not save and load\n", commands);
            return 1;
        }
    }
    return 0;
}
