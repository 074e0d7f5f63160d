// How long the built zorvane takes to show its popover, with 10,000 commands in its storage file, and how
// much memory it keeps:
//   - from starting the process (with "--uitest-open-popover") to the popover painted, minus the 0.15 s the
//     application must wait before it shows the popover for interface tests; side by side, in the same
//     runs, a bare Qt window (this program with "--bare") that reads the same file with Qt's JSON reader and
//     paints a list of the same names;
//   - the first show after start: a fresh instance, idle for a second, then the global hot key (Ctrl+Shift+R,
//     pressed through XTest) to the popover painted; and a later show by the hot key in the same instance;
//   - the resident memory of that instance when idle after the popover was shown and closed, beside that
//     of the bare window;
//   - in a running instance, from starting a second zorvane without links (a reopen, which the running
//     instance acts on 0.3 s after it arrives) to "popover shown", and from the hot key to "popover shown".
// It needs an X server and a session bus of its own, and keeps every file in a private folder. Run by hand:
//   xvfb-run -a dbus-run-session -- bench_startup [runs] [path/to/zorvane]
#include "core/model/CommandItem.h"
#include "core/storage/StorageService.h"
#include "support/BenchProcess.h"
#include "support/BenchStats.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

namespace {

using BenchProcess::Clock;
using BenchProcess::milliseconds;
using BenchProcess::start;
using BenchProcess::stop;
using BenchProcess::waitFor;

constexpr int commandCount = 10'000;
constexpr double requiredWaitMilliseconds = 150;
constexpr char bareArgument[] = "--bare";
constexpr char bareMarker[] = "bare painted";

// Presses key combinations on the X server, as the user's keyboard would.
class Keyboard {
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr)), m_symbols(xcb_key_symbols_alloc(m_connection)) {}
    ~Keyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    void chord(std::initializer_list<xcb_keysym_t> keys) {
        for (const xcb_keysym_t key : keys)
            send(key, XCB_KEY_PRESS);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            send(*it, XCB_KEY_RELEASE);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void send(xcb_keysym_t key, std::uint8_t type) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, key);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t *m_connection;
    xcb_key_symbols_t *m_symbols;
};

void pressHotKey(Keyboard &keyboard) {
    constexpr xcb_keysym_t control = 0xffe3;
    constexpr xcb_keysym_t shift = 0xffe1;
    keyboard.chord({control, shift, 'r'});
}

void report(const char *what, const QList<double> &values, const char *unit = "ms") {
    const BenchStats stats = BenchStats::of(values);
    std::printf("%-46s runs %3lld  median %8.1f %s  mean %8.1f  min %8.1f  max %8.1f\n", what,
                static_cast<long long>(values.size()), stats.median, unit, stats.mean, stats.min, stats.max);
}

// The resident set of a process, from the kernel's own account.
double residentMegabytes(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The bare window's side: the names of the file's top-level commands in a plain list view, and a line on
// standard output once its first frame has been drawn.
int bareWindow(int argc, char **argv) {
    QApplication application(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QStringList names;
    const QJsonArray items = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &item : items)
        names.append(item.toObject().value(QStringLiteral("name")).toString());
    QStringListModel model(names);
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(360, 480);

    struct FirstFrame : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (!done && event->type() == QEvent::Paint) {
                done = true;
                QMetaObject::invokeMethod(
                    this, [] { std::printf("%s\n", bareMarker), std::fflush(stdout); }, Qt::QueuedConnection);
            }
            return QObject::eventFilter(watched, event);
        }
        bool done = false;
    } firstFrame;
    view.viewport()->installEventFilter(&firstFrame);
    view.show();
    return application.exec();
}

bool writeCommands(const QString &path) {
    QList<CommandItem> items;
    items.reserve(commandCount);
    for (int i = 0; i < commandCount; ++i) {
        CommandItem item;
        item.name = QStringLiteral("Command %1").arg(i + 1, 5, 10, QLatin1Char('0'));
        item.command = QStringLiteral("echo %1").arg(i + 1);
        items.append(item);
    }
    return StorageService::write(items, path).has_value();
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], bareArgument) == 0)
        return bareWindow(argc, argv);
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    const QString zorvane = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZORVANE_EXECUTABLE);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "run under: xvfb-run -a dbus-run-session -- %s\n", argv[0]);
        return 1;
    }

    // Every file the application touches stays in this folder; its children inherit the environment.
    QTemporaryDir home;
    BenchProcess::usePrivateHome(home);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LOGGING_RULES", "zorvane.shell.debug=true");

    const QString storage = home.filePath(QStringLiteral("commands.json"));
    if (!writeCommands(storage)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(storage));
        return 1;
    }
    const QStringList storageArguments{QStringLiteral("--uitest-storage-path"), storage};
    const QString self = QCoreApplication::applicationFilePath();

    // Launches, the application and the bare window taking turns so that both see the same machine.
    QList<double> launches;
    QList<double> bareLaunches;
    QList<double> bareMemory;
    for (int i = 0; i < runs; ++i) {
        auto started = Clock::now();
        auto process =
            start(zorvane, QStringList{QStringLiteral("--uitest-open-popover")} + storageArguments);
        const auto painted = waitFor(*process, "popover painted", 1);
        stop(*process);
        if (!painted)
            return 1;
        launches.append(milliseconds(*painted - started) - requiredWaitMilliseconds);

        started = Clock::now();
        auto bare = start(self, {QString::fromLatin1(bareArgument), storage});
        const auto barePainted = waitFor(*bare, bareMarker, 1);
        if (!barePainted)
            return 1;
        bareLaunches.append(milliseconds(*barePainted - started));
        QThread::msleep(1000);
        bareMemory.append(residentMegabytes(bare->pid()));
        stop(*bare);
    }

    Keyboard keyboard;
    if (!keyboard.isConnected()) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }

    // A fresh instance for each first show; the user's hot key comes some time after the start.
    QList<double> firstShows;
    QList<double> laterShows;
    QList<double> idleMemory;
    for (int i = 0; i < runs; ++i) {
        auto instance = start(zorvane, storageArguments);
        if (!waitFor(*instance, "launching finished", 1))
            return 1;
        QThread::msleep(1000);
        for (int show = 1; show <= 2; ++show) {
            const auto pressed = Clock::now();
            pressHotKey(keyboard);
            const auto painted = waitFor(*instance, "popover painted", show);
            if (!painted)
                return 1;
            (show == 1 ? firstShows : laterShows).append(milliseconds(*painted - pressed));
            pressHotKey(keyboard);
            if (!waitFor(*instance, "popover closed", show))
                return 1;
        }
        QThread::msleep(1500);
        idleMemory.append(residentMegabytes(instance->pid()));
        stop(*instance);
    }

    QList<double> reopens;
    QList<double> hotKeys;
    auto running = start(zorvane, storageArguments);
    if (!waitFor(*running, "launching finished", 1))
        return 1;
    for (int i = 0; i < runs; ++i) {
        const auto reopened = Clock::now();
        auto second = start(zorvane, {});
        const auto shownByReopen = waitFor(*running, "popover shown", 2 * i + 1);
        second->waitForFinished(Clock::now() + std::chrono::seconds(5));
        if (!shownByReopen)
            return 1;
        reopens.append(milliseconds(*shownByReopen - reopened));
        pressHotKey(keyboard);
        if (!waitFor(*running, "popover closed", 2 * i + 1))
            return 1;

        const auto pressed = Clock::now();
        pressHotKey(keyboard);
        const auto shownByHotKey = waitFor(*running, "popover shown", 2 * i + 2);
        if (!shownByHotKey)
            return 1;
        hotKeys.append(milliseconds(*shownByHotKey - pressed));
        pressHotKey(keyboard);
        if (!waitFor(*running, "popover closed", 2 * i + 2))
            return 1;
    }
    stop(*running);

    std::printf("zorvane with %d commands in its storage file\n", commandCount);
    report("start to popover painted, minus the 150 ms wait", launches);
    report("bare Qt window: start to list painted", bareLaunches);
    std::printf("%-46s %.2f\n", "  ratio of the medians",
                BenchStats::of(launches).median / BenchStats::of(bareLaunches).median);
    report("first show after start: hot key to painted", firstShows);
    report("later show: hot key to painted", laterShows);
    report("idle memory (resident) after a show", idleMemory, "MB");
    report("bare Qt window: idle memory (resident)", bareMemory, "MB");
    report("reopen to popover shown (incl. 300 ms wait)", reopens);
    report("hot key to popover shown", hotKeys);
    return 0;
}
