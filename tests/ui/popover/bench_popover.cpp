// How long the whole popover takes with 10,000 commands at the top level: from a reopen request to the
// popover painted, and from a change of the search text to the popover painted again. Run by hand, in a
// Release build, headless:
//   QT_QPA_PLATFORM=offscreen bench_popover [rounds]
#include "PopoverFixture.h"
#include "app/PopoverWindow.h"
#include "support/BenchStats.h"
#include "ui/popover/MenuBarPopoverView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int commandCount = 10000;

double timed(const std::function<void()> &step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;

    QList<CommandItem> tree;
    tree.reserve(commandCount);
    for (int i = 0; i < commandCount; ++i)
        tree.append(StoreFixture::item(QStringLiteral("Command %1").arg(i),
                                       QStringLiteral("echo run %1 && make target-%1").arg(i)));
    PopoverFixture fixture;
    if (!fixture.open(tree))
        return 1;
    WindowEnvironment environment = fixture.state().environment();
    auto *view = new MenuBarPopoverView(environment);
    PopoverWindow window(view);
    window.placeUnder(QRect(600, 0, 24, 24));
    window.show();
    QApplication::processEvents();

    // The popover closed and asked to open again, as the hot key, the tray or a reopen does.
    QList<double> reopen;
    for (int i = 0; i < rounds; ++i) {
        window.hide();
        QApplication::processEvents();
        reopen.append(timed([&] {
            window.placeUnder(QRect(600, 0, 24, 24));
            window.show();
            fixture.bridge.incrementOpenCount();
            QApplication::processEvents();
            window.repaint();
        }));
    }

    // Typing a search one key at a time, then clearing it: each step redraws the list.
    const QStringList searches{QStringLiteral("c"),
                               QStringLiteral("co"),
                               QStringLiteral("com"),
                               QStringLiteral("command 1"),
                               QStringLiteral("command 12"),
                               QStringLiteral("target-9"),
                               QString()};
    QList<double> search;
    for (int i = 0; i < rounds; ++i) {
        for (const QString &text : searches) {
            search.append(timed([&] {
                view->state().setSearchText(text);
                QApplication::processEvents();
                window.repaint();
            }));
        }
    }
    std::printf("%d commands at the top level, %d rounds\n", commandCount, rounds);
    BenchStats::print("reopen to painted", reopen);
    BenchStats::print("search change to painted", search);
    return 0;
}
