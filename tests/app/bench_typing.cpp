// How long a key takes in the popover's search, seen from outside on a real X server: the built zorvane with
// 10,000 and with 100 commands at the top level, its popover opened by the hot key, keys pressed through
// XTest, and each key timed from the press to the first repaint of the popover's window as the server
// records it (the DAMAGE extension). The keys: a word typed letter by letter, Backspace back to an empty
// search, Down and Up through the list, and Escape clearing a typed search.
//
// Beside it, in the same run, `rofi -dmenu` over the same names with the same keys (its Escape bound to
// clearing the line, as Zorvane's does). rofi is only a peer to compare with, never something Zorvane needs:
// it is measured when it is installed (`apt-get install rofi`) and skipped otherwise.
//
// It needs an X server and a session bus of its own, and keeps every file in a private folder. Run by hand:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" dbus-run-session -- bench_typing [rounds]
//   [path/to/zorvane]
#include "core/model/CommandItem.h"
#include "core/storage/StorageService.h"
#include "support/BenchProcess.h"
#include "support/BenchStats.h"
#include "support/XTestInput.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <array>
#include <cstdio>
#include <optional>

namespace {

using BenchProcess::Clock;
using BenchProcess::milliseconds;

using namespace XTest::Keys;

constexpr auto repaintTimeout = std::chrono::seconds(2);
// A window is taken to have finished a key's repaints once nothing was drawn into it for this long.
constexpr auto quietSpan = std::chrono::milliseconds(60);
// Without keys nothing should be drawn that counts as a repaint; checked this long before the keys.
constexpr auto idleSpan = std::chrono::seconds(2);
// A drawing no wider than this is a text cursor blinking, not an answer to a key.
constexpr int cursorWidth = 12;

enum class KeyKind { letter, backspace, down, up, escape };
constexpr std::array kindNames{"type a letter", "Backspace", "Down", "Up", "Escape (clears the search)"};
using Samples = std::array<QList<double>, kindNames.size()>;

struct Step {
    std::uint32_t symbol;
    // Keys without a kind only bring the window where the next timed key needs it.
    std::optional<KeyKind> kind;
};

// One round: "deploy 12" typed, erased again, the selection moved down and back up, then a typed search
// cleared at once.
QList<Step> round() {
    QList<Step> steps;
    const QString word = QStringLiteral("deploy 12");
    for (const QChar c : word)
        steps.append({c.unicode(), KeyKind::letter});
    for (qsizetype i = 0; i < word.size(); ++i)
        steps.append({keyBackSpace, KeyKind::backspace});
    for (int i = 0; i < 8; ++i)
        steps.append({keyDown, KeyKind::down});
    for (int i = 0; i < 8; ++i)
        steps.append({keyUp, KeyKind::up});
    for (const QChar c : QStringLiteral("deploy"))
        steps.append({c.unicode(), std::nullopt});
    steps.append({keyEscape, KeyKind::escape});
    return steps;
}

// Names a user with many commands might have: ten verbs, each over a run of numbered targets.
QList<CommandItem> commands(int count) {
    static const QStringList verbs{"Build",   "Deploy", "Test", "Lint",  "Release",
                                   "Migrate", "Backup", "Sync", "Serve", "Clean"};
    QList<CommandItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString &verb = verbs.at(i % verbs.size());
        CommandItem item;
        item.name = QStringLiteral("%1 %2").arg(verb).arg(i / verbs.size() + 1);
        item.command = QStringLiteral("./scripts/%1.sh --host host-%2").arg(verb.toLower()).arg(i);
        items.append(item);
    }
    return items;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    auto *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

// The mapped top-level window of `process`, once it has one; none when it ended first.
std::optional<xcb_window_t> windowOf(Process &process) {
    const pid_t pid = process.pid();
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    std::optional<xcb_window_t> found;
    const auto deadline = Clock::now() + BenchProcess::markerTimeout;
    while (!found && Clock::now() < deadline) {
        auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            auto *property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && property &&
                xcb_get_property_value_length(property) == 4 &&
                *static_cast<const std::uint32_t *>(xcb_get_property_value(property)) == std::uint32_t(pid))
                found = children[i];
            std::free(attributes);
            std::free(property);
        }
        std::free(tree);
        if (!found && process.waitForFinished(Clock::now() + std::chrono::milliseconds(20)))
            break;
    }
    xcb_disconnect(connection);
    return found;
}

// Every drawing into one window, as the X server records it.
class RepaintWatch {
public:
    explicit RepaintWatch(xcb_window_t window) : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!extension || !extension->present)
            return;
        m_firstEvent = extension->first_event;
        std::free(xcb_damage_query_version_reply(
            m_connection,
            xcb_damage_query_version(m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        m_damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        XTest::sync(m_connection);
    }
    ~RepaintWatch() { xcb_disconnect(m_connection); }
    RepaintWatch(const RepaintWatch &) = delete;
    RepaintWatch &operator=(const RepaintWatch &) = delete;

    bool isWatching() const { return m_damage != 0; }

    // The moment the first drawing reached the window, unless the deadline came first.
    std::optional<Clock::time_point> next(Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const auto seen = Clock::now();
                const bool repaint =
                    (event->response_type & 0x7f) == m_firstEvent + XCB_DAMAGE_NOTIFY &&
                    reinterpret_cast<xcb_damage_notify_event_t *>(event)->area.width > cursorWidth;
                std::free(event);
                if (repaint)
                    return seen;
            }
            const auto now = Clock::now();
            if (now >= deadline || xcb_connection_has_error(m_connection))
                return std::nullopt;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
        }
    }

    // How many drawings reach the window in `span` without any key: a blinking cursor must not count.
    int idleRepaints(Clock::duration span) {
        int count = 0;
        for (const auto end = Clock::now() + span; next(end);)
            ++count;
        return count;
    }

    // Waits until nothing has been drawn for `quiet`, or at most a few seconds.
    void settle(Clock::duration quiet = quietSpan) {
        const auto limit = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < limit && next(std::min(limit, Clock::now() + quiet))) {
        }
    }

private:
    xcb_connection_t *m_connection;
    xcb_damage_damage_t m_damage = 0;
    std::uint8_t m_firstEvent = 0;
};

// Presses the keys of `rounds` rounds into the window `watch` sees, one at a time once the last has been
// drawn; adds each timed key's delay to `samples` and counts the keys that drew nothing.
void pressRounds(XTest::Keyboard &keyboard, RepaintWatch &watch, int rounds, Samples &samples, int &missed) {
    const QList<Step> steps = round();
    for (int i = 0; i < rounds; ++i) {
        for (const Step &step : steps) {
            watch.settle();
            const auto pressed = Clock::now();
            keyboard.press({step.symbol});
            const std::optional<Clock::time_point> drawn = watch.next(pressed + repaintTimeout);
            if (!drawn)
                ++missed;
            else if (step.kind)
                samples[size_t(*step.kind)].append(milliseconds(*drawn - pressed));
        }
    }
}

struct Figures {
    Samples samples;
    int missed = 0;
    int idleRepaints = 0;
    bool measured = false;
};

bool shown(const Process &process, qsizetype count) {
    return process.output().count("popover shown") >= count;
}

// The rounds pressed into `window` of `program`, which is stopped afterwards; nothing measured without one.
Figures measureWindow(XTest::Keyboard &keyboard, Process &program, const char *name,
                      const std::optional<xcb_window_t> &window, int rounds) {
    Figures figures;
    if (window) {
        RepaintWatch watch(*window);
        // Until the first picture is complete: rofi goes on reading names for a moment after it shows.
        watch.settle(std::chrono::milliseconds(500));
        figures.idleRepaints = watch.idleRepaints(idleSpan);
        pressRounds(keyboard, watch, rounds, figures.samples, figures.missed);
        figures.measured = watch.isWatching();
    } else {
        const bool ended = program.waitForFinished(Clock::now());
        std::fprintf(stderr, "%s showed no window%s; output:\n%s\n", name, ended ? " and ended" : "",
                     program.output().constData());
    }
    BenchProcess::stop(program);
    return figures;
}

Figures measureZorvane(XTest::Keyboard &keyboard, const QString &zorvane, const QString &storage,
                       int rounds) {
    auto app = BenchProcess::start(zorvane, {QStringLiteral("--uitest-storage-path"), storage});
    if (!BenchProcess::waitFor(*app, "launching finished", 1))
        return measureWindow(keyboard, *app, "zorvane", std::nullopt, rounds);
    // The hot key is grabbed a moment after start-up; pressed again only when a press showed nothing.
    for (int attempt = 0; attempt < 10 && !shown(*app, 1); ++attempt) {
        keyboard.press({keyControl, keyShift, 'r'});
        const auto patience = Clock::now() + std::chrono::seconds(2);
        while (!shown(*app, 1) && Clock::now() < patience)
            app->waitForFinished(Clock::now() + std::chrono::milliseconds(5));
    }
    const std::optional<xcb_window_t> window = shown(*app, 1) ? windowOf(*app) : std::nullopt;
    return measureWindow(keyboard, *app, "zorvane", window, rounds);
}

Figures measureRofi(XTest::Keyboard &keyboard, const QString &rofi, const QString &names, int rounds) {
    auto peer = BenchProcess::start(
        rofi, {QStringLiteral("-dmenu"), QStringLiteral("-input"), names, QStringLiteral("-kb-cancel"),
               QStringLiteral("Control+g"), QStringLiteral("-kb-clear-line"), QStringLiteral("Escape"),
               QStringLiteral("-theme-str"), QStringLiteral("* { blink: false; }")});
    return measureWindow(keyboard, *peer, "rofi", windowOf(*peer), rounds);
}

void report(int count, int rounds, const Figures &zorvane, const std::optional<Figures> &rofi) {
    std::printf("\n%d commands at the top level, %d rounds: from the key press to the first repaint (ms)\n",
                count, rounds);
    std::printf("%-28s %10s %8s %10s %8s %8s\n", "key", "zorvane", "p90", "rofi", "p90", "samples");
    for (size_t kind = 0; kind < kindNames.size(); ++kind) {
        const QList<double> &own = zorvane.samples[kind];
        if (own.isEmpty())
            continue;
        const BenchStats stats = BenchStats::of(own);
        std::printf("%-28s %10.2f %8.2f", kindNames[kind], stats.median, stats.p90);
        if (rofi && !rofi->samples[kind].isEmpty()) {
            const BenchStats peer = BenchStats::of(rofi->samples[kind]);
            std::printf(" %10.2f %8.2f", peer.median, peer.p90);
        } else {
            std::printf(" %10s %8s", "-", "-");
        }
        std::printf(" %8lld\n", static_cast<long long>(own.size()));
    }
    QList<double> allOwn;
    QList<double> allPeer;
    for (size_t kind = 0; kind < kindNames.size(); ++kind) {
        allOwn += zorvane.samples[kind];
        if (rofi)
            allPeer += rofi->samples[kind];
    }
    if (!allOwn.isEmpty()) {
        const BenchStats stats = BenchStats::of(allOwn);
        std::printf("%-28s %10.2f %8.2f", "every key", stats.median, stats.p90);
        if (!allPeer.isEmpty())
            std::printf(" %10.2f %8.2f", BenchStats::of(allPeer).median, BenchStats::of(allPeer).p90);
        std::printf("\n");
    }
    std::printf("keys that drew nothing: zorvane %d", zorvane.missed);
    if (rofi)
        std::printf(", rofi %d", rofi->missed);
    std::printf("; repaints counted in %lld s without keys: zorvane %d",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(idleSpan).count()),
                zorvane.idleRepaints);
    if (rofi)
        std::printf(", rofi %d", rofi->idleRepaints);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 12;
    const QString zorvane = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZORVANE_EXECUTABLE);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr,
                     "run under: xvfb-run -a -s \"-screen 0 1280x1024x24 -noreset\" dbus-run-session -- %s\n",
                     argv[0]);
        return 1;
    }
    const QString rofi = QStandardPaths::findExecutable(QStringLiteral("rofi"));
    if (rofi.isEmpty())
        std::printf("rofi is not installed: Zorvane is measured alone\n");

    QTemporaryDir home;
    BenchProcess::usePrivateHome(home);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LOGGING_RULES", "zorvane.shell.debug=true");
    // Also the one connection that stays open all along: a server that resets when its last client leaves
    // would drop the others between one program and the next.
    XTest::Keyboard keyboard;

    for (const int count : {10'000, 100}) {
        const QList<CommandItem> items = commands(count);
        const QString storage = home.filePath(QStringLiteral("commands-%1.json").arg(count));
        const QString names = home.filePath(QStringLiteral("names-%1.txt").arg(count));
        QFile nameFile(names);
        if (!StorageService::write(items, storage) || !nameFile.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "could not write the commands\n");
            return 1;
        }
        for (const CommandItem &item : items)
            nameFile.write(item.name.toUtf8() + '\n');
        nameFile.close();

        const Figures own = measureZorvane(keyboard, zorvane, storage, rounds);
        if (!own.measured)
            return 1;
        std::optional<Figures> peer;
        if (!rofi.isEmpty()) {
            peer = measureRofi(keyboard, rofi, names, rounds);
            if (!peer->measured)
                peer.reset();
        }
        report(count, rounds, own, peer);
    }
    return 0;
}
