// How long the popover's command list takes, with 10,000 commands in one folder, from a change to the list
// painted again: opening the folder, scrolling one page, and each keystroke of a search. Run by hand, in a
// Release build, headless:
//   QT_QPA_PLATFORM=offscreen bench_commandlist [rounds]
#include "support/BenchStats.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverFixture.h"
#include "ui/popover/list/CommandListSection.h"
#include "ui/popover/list/CommandListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <functional>

namespace {

constexpr int commandCount = 10000;

// The change, then the list painted at once.
double timed(QWidget &painted, const std::function<void()> &change) {
    QElapsedTimer timer;
    timer.start();
    change();
    painted.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 30;

    QList<CommandItem> many;
    many.reserve(commandCount);
    for (int i = 0; i < commandCount; ++i)
        many.append(StoreFixture::item(QStringLiteral("Command %1").arg(i),
                                       QStringLiteral("echo {{value}} %1").arg(i)));
    PopoverFixture popover;
    if (!popover.open({StoreFixture::item(QStringLiteral("Big"), {}, many),
                       StoreFixture::item(QStringLiteral("Small"))}))
        return 1;
    PopoverController controller(popover.state());
    CommandListSection section(controller);
    section.resize(420, 480);
    section.show();
    QApplication::processEvents();
    const QUuid big = popover.idOf(QStringLiteral("Big"));

    QList<double> opening;
    for (int round = 0; round < rounds; ++round) {
        opening.append(timed(section, [&] { popover.store().enter(big, true); }));
        popover.store().goBack();
        QApplication::processEvents();
    }
    BenchStats::print("open the folder", opening, 24);

    popover.store().enter(big, true);
    QScrollBar *bar = section.listView()->verticalScrollBar();
    QList<double> scrolling;
    for (int round = 0; round < rounds; ++round)
        scrolling.append(timed(section, [&] { bar->setValue(bar->value() + bar->pageStep()); }));
    BenchStats::print("scroll one page", scrolling, 24);

    const QString typed = QStringLiteral("Command 42");
    QList<double> typing;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype length = 1; length <= typed.size(); ++length)
            typing.append(timed(section, [&] { popover.state().setSearchText(typed.left(length)); }));
        popover.state().setSearchText(QString());
    }
    BenchStats::print("filter by a keystroke", typing, 24);
    return 0;
}
