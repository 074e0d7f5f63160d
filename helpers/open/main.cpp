// Stands in for the system's application opener, for the two forms Zorvane uses:
//   zorvane-open -na APP --args A...   starts the executable APP with A..., detached, and exits 0 once it
//                                      runs, or 1 with a message when it cannot be started;
//   zorvane-open -a APP                brings APP to the front: the desktop does that itself, so it exits 0.
#include "DetachedStart.h"

#include "platform/SystemError.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "zorvane-open: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int usage() {
    return fail(QStringLiteral("usage: zorvane-open -na APP [--args ARGUMENT...] | zorvane-open -a APP"));
}

} // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("-a")) {
        return 0;
    }
    if (arguments.size() < 2 || arguments.at(0) != QLatin1String("-na")) {
        return usage();
    }
    const QString application = arguments.at(1);
    QStringList applicationArguments = arguments.mid(2);
    if (!applicationArguments.isEmpty()) {
        if (applicationArguments.takeFirst() != QLatin1String("--args")) {
            return usage();
        }
    }
    const auto started = DetachedStart::start(application, applicationArguments);
    if (!started) {
        return fail(QStringLiteral("cannot start %1: %2").arg(application, systemErrorText(started.error())));
    }
    return 0;
}
