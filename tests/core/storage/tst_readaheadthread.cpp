// Reading the storage file ahead starts a thread before the application object exists: the thread that
// asked must stay the application's main thread, however soon the reading thread opens the file. A program
// of its own, since the test harness makes its application object first.
#include "core/storage/StorageFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

bool warnedAboutTheMainThread = false;

void watch(QtMsgType, const QMessageLogContext &, const QString &message) {
    if (message.contains(QLatin1String("main() thread")))
        warnedAboutTheMainThread = true;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler(watch);
    // Written without Qt, so that nothing of Qt has run on this thread before the read-ahead starts; large
    // enough that the reading thread is still at work when the application object is made.
    const std::string path = std::string(std::getenv("HOME")) + "/read-ahead.json";
    constexpr int count = 30000;
    {
        std::ofstream file(path);
        file << "[";
        char id[40];
        for (int i = 0; i < count; ++i) {
            std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
            file << (i ? "," : "") << R"({"id":")" << id << R"(","name":"Command )" << i
                 << R"(","command":"echo )" << i << R"("})";
        }
        file << "]";
    }
    StorageFormat::prefetchFile(QString::fromStdString(path));
    // Time for the reading thread to open the file first, which is what went wrong.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

    QCoreApplication application(argc, argv);
    const auto items = StorageFormat::readFile(QString::fromStdString(path));
    const bool ok = !warnedAboutTheMainThread && items && items->size() == count &&
                    QCoreApplication::instance()->thread() == QThread::currentThread();
    std::printf("%s\n", ok ? "PASS: the asking thread stays the main thread" : "FAIL");
    return ok ? 0 : 1;
}
