#include "platform/Process.h"
#include "platform/ProcessInfo.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::shared_ptr<Process> startShell(const QString &script, Process::Options options = {}) {
    options.program = QStringLiteral("/bin/sh");
    options.arguments = QStringList{QStringLiteral("-c"), script} + options.arguments;
    auto started = Process::start(options);
    if (!started) {
        qWarning("could not start /bin/sh: %s", qPrintable(started.error().localizedDescription()));
        return nullptr;
    }
    return *started;
}

Process::Clock::time_point in(std::chrono::milliseconds delay) {
    return Process::Clock::now() + delay;
}

} // namespace

class TestProcess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void argumentsReachTheChildVerbatim() {
        Process::Options options;
        // sh -c SCRIPT NAME ARGS...: the arguments after the script become $0, $1, ...
        options.arguments = {QStringLiteral("name"), QStringLiteral("a b"), QStringLiteral("\"$HOME\";`x`"),
                             QString::fromUtf8("ü")};
        auto process = startShell(QStringLiteral("printf '<%s>' \"$@\"; echo err >&2; exit 7"), options);
        QVERIFY(process);
        QVERIFY(process->waitForFinished(in(10s)));
        QCOMPARE(process->terminationStatus(), 7);
        QCOMPARE(process->terminationReason(), Process::Termination::exited);
        QCOMPARE(QString::fromUtf8(process->output()), QString::fromUtf8("<a b><\"$HOME\";`x`><ü>err\n"));
    }

    void inputModes_data() {
        QTest::addColumn<int>("input");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("pipe feeds the data, then end of file")
            << int(Process::Input::pipe) << QByteArray("one\ntwo\n") << QByteArray("[one\ntwo]");
        QTest::newRow("null device reads as empty")
            << int(Process::Input::nullDevice) << QByteArray() << QByteArray("[]");
        QTest::newRow("empty pipe is closed at once")
            << int(Process::Input::pipe) << QByteArray() << QByteArray("[]");
    }

    void inputModes() {
        QFETCH(int, input);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        Process::Options options;
        options.input = Process::Input(input);
        options.inputData = data;
        auto process = startShell(QStringLiteral("printf '[%s]' \"$(cat)\""), options);
        QVERIFY(process);
        QVERIFY(process->waitForFinished(in(10s)));
        QCOMPARE(process->output(), expected);
    }

    void childThatStopsReadingIsNotFatal() {
        // Far more input than a pipe holds, to a child that never reads it: the broken pipe is dropped, and
        // with SIGPIPE ignored this test process survives the write.
        Process::Options options;
        options.input = Process::Input::pipe;
        options.inputData = QByteArray(4 * 1024 * 1024, 'x');
        auto process = startShell(QStringLiteral("exit 0"), options);
        QVERIFY(process);
        QVERIFY(process->waitForFinished(in(10s)));
        QCOMPARE(process->terminationStatus(), 0);
        struct sigaction current {};
        ::sigaction(SIGPIPE, nullptr, &current);
        QVERIFY(current.sa_handler == SIG_IGN);
    }

    void childStartsWithDefaultSignalsAndNoStrayDescriptors() {
        // A descriptor opened without close-on-exec, as careless library code might.
        const int stray = ::open("/dev/null", O_RDONLY);
        QVERIFY(stray > 2);
        auto process = startShell(QStringLiteral("grep '^SigIgn' /proc/$$/status; test -e /proc/$$/fd/%1 && "
                                                 "echo leaked || echo closed")
                                      .arg(stray));
        ::close(stray);
        QVERIFY(process);
        QVERIFY(process->waitForFinished(in(10s)));
        const QList<QByteArray> lines = process->output().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const qulonglong ignored = lines[0].mid(lines[0].indexOf(':') + 1).trimmed().toULongLong(nullptr, 16);
        QCOMPARE(ignored & (1ULL << (SIGPIPE - 1)), 0ULL);
        QCOMPARE(lines[1], QByteArray("closed"));
    }

    void chattyChildIsDrainedAndKeepsOnlyItsTail() {
        // 3 MiB of two-byte characters through a small limit: the wait must not stall on a full pipe, and
        // the kept tail starts on a character boundary so it still decodes.
        Process::Options options;
        options.outputLimit = 1000;
        auto process =
            startShell(QStringLiteral("i=0; while [ $i -lt 1536 ]; do printf '%1'; i=$((i+1)); done; "
                                      "printf END")
                           .arg(QString(1024, QChar(0x00E9))),
                       options);
        QVERIFY(process);
        QVERIFY(process->waitForFinished(in(60s)));
        QVERIFY(process->outputTruncated());
        const QByteArray tail = process->output();
        QCOMPARE(tail.size(), 999);
        QVERIFY(tail.endsWith("END"));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(tail);
        QVERIFY(!decoder.hasError());
        QCOMPARE(text, QString(997 / 2, QChar(0x00E9)) + QStringLiteral("END"));
    }

    void deadlineLeavesTheProcessRunning() {
        auto process = startShell(QStringLiteral("exec sleep 30"));
        QVERIFY(process);
        QVERIFY(!process->waitForFinished(in(200ms)));
        QVERIFY(!process->hasExited());
        QVERIFY(ProcessInfo::isAlive(process->pid()));
        QVERIFY(process->sendSignal(SIGTERM));
        QVERIFY(process->waitForFinished(in(10s)));
        QCOMPARE(process->terminationReason(), Process::Termination::signalled);
        QCOMPARE(process->terminationStatus(), SIGTERM);
        // Reaped: its pid may be reused, so signals are refused from now on.
        QVERIFY(process->hasBeenReaped());
        QVERIFY(!process->sendSignal(SIGTERM));
    }

    void exitIsReportedWhileAGrandchildHoldsTheOutput() {
        // The shell exits at once, its background child keeps the pipe: with a deadline the wait returns
        // the shell's own status at the deadline instead of hanging.
        Process::Options options;
        options.newSession = true;
        auto process = startShell(QStringLiteral("echo started; sleep 30 & exit 4"), options);
        QVERIFY(process);
        const pid_t group = process->processGroup();
        QCOMPARE(group, process->pid());
        // Each wait can only end at its deadline; repeated, so that a slow start is no failure.
        bool exited = false;
        for (int attempt = 0; attempt < 50 && !exited; ++attempt) {
            exited = process->waitForFinished(in(200ms));
        }
        QVERIFY(exited);
        QCOMPARE(process->terminationStatus(), 4);
        QCOMPARE(process->output(), QByteArray("started\n"));
        const QList<pid_t> leftOver = ProcessInfo::processGroupMembers(group);
        QCOMPARE(leftOver.size(), 1);
        ::kill(leftOver.first(), SIGKILL);
    }

    void newSessionGroupCanBeSignalledAsAWhole() {
        Process::Options options;
        options.newSession = true;
        auto process = startShell(QStringLiteral("sleep 30 & sleep 30 & wait"), options);
        QVERIFY(process);
        QTRY_COMPARE(ProcessInfo::descendantProcessIDs(process->pid()).size(), 2);
        const QList<pid_t> members = ProcessInfo::processGroupMembers(process->processGroup());
        QCOMPARE(members.size(), 3);
        QVERIFY(members.contains(process->pid()));
        QVERIFY(process->signalGroup(SIGKILL));
        QVERIFY(process->waitForFinished(in(10s)));
        QTRY_VERIFY(ProcessInfo::processGroupMembers(process->processGroup()).isEmpty());
    }

    void handlesLeaveNeitherDescriptorsNorZombies() {
        const auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
        };
        const qsizetype before = openDescriptors();
        pid_t abandonedPid = 0;
        {
            Process::Options fed;
            fed.input = Process::Input::pipe;
            fed.inputData = "data";
            auto finished = startShell(QStringLiteral("cat"), fed);
            QVERIFY(finished);
            QVERIFY(finished->waitForFinished(in(10s)));
            Process::Options missing;
            missing.program = QStringLiteral("/nonexistent/zorvane-tool");
            QVERIFY(!Process::start(missing));
            // Given up at its deadline and dropped while it still runs, as a launcher past its time limit is.
            // Long enough that a test thread held up on a busy machine still finds it running.
            auto abandoned = startShell(QStringLiteral("exec sleep 3"));
            QVERIFY(abandoned);
            abandonedPid = abandoned->pid();
            QVERIFY(!abandoned->waitForFinished(in(50ms)));
        }
        QCOMPARE(openDescriptors(), before);
        // Once it ends it is collected: not even a zombie is left under its pid.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessInfo::status(abandonedPid), 60'000);
    }

    void launchErrorNamesTheProgram() {
        Process::Options options;
        options.program = QStringLiteral("/nonexistent/zorvane-tool");
        const auto started = Process::start(options);
        QVERIFY(!started);
        QCOMPARE(started.error().errorNumber, ENOENT);
        QVERIFY(
            started.error().localizedDescription().startsWith(QStringLiteral("/nonexistent/zorvane-tool: ")));
    }

    void parseStatReadsNamesWithParentheses() {
        const auto status = ProcessInfo::parseStat("4242 (a) (b) c) T 17 4240 4240 0 -1 4194560 95 0 0 0");
        QVERIFY(status);
        QCOMPARE(status->pid, pid_t(4242));
        QCOMPARE(status->state, 'T');
        QCOMPARE(status->parentPid, pid_t(17));
        QCOMPARE(status->processGroup, pid_t(4240));
        QCOMPARE(status->startTime, quint64(0));
        const auto full = ProcessInfo::parseStat(
            "4242 (a) (b) c) S 17 4240 4240 0 -1 4194560 95 0 0 0 1 2 0 0 20 0 1 0 123456 1000 20 0\n");
        QVERIFY(full);
        QCOMPARE(full->startTime, quint64(123456));
        QVERIFY(!ProcessInfo::parseStat("garbage"));
    }

    void signalsReachOnlyTheProcessThatWasListed() {
        auto process = startShell(QStringLiteral("exec sleep 30"));
        QVERIFY(process);
        const auto current = ProcessInfo::status(process->pid());
        QVERIFY(current);
        QVERIFY(current->startTime > 0);
        // The record of an earlier process that had the same pid: it is gone, and a signal meant for it must
        // not reach the process that holds the pid now.
        ProcessInfo::Status earlier = *current;
        earlier.startTime = current->startTime - 1;
        QVERIFY(!ProcessInfo::isAlive(earlier));
        QVERIFY(!ProcessInfo::sendSignal(earlier, SIGKILL));
        QVERIFY(!process->waitForFinished(in(200ms)));
        QVERIFY(ProcessInfo::isAlive(*current));

        QVERIFY(ProcessInfo::sendSignal(*current, SIGKILL));
        QVERIFY(process->waitForFinished(in(10s)));
        QCOMPARE(process->terminationReason(), Process::Termination::signalled);
        QCOMPARE(process->terminationStatus(), SIGKILL);
        QVERIFY(!ProcessInfo::isAlive(*current));
        QVERIFY(!ProcessInfo::sendSignal(*current, SIGKILL));
    }

    void descendantsAndStates() {
        // Parent -> child -> grandchild, listed in order of discovery.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto process = startShell(
            QStringLiteral("sh -c 'sleep 30 & echo $! > %1/grandchild; wait' & wait").arg(dir.path()));
        QVERIFY(process);
        // The file is there from the moment the shell opens it; the pid follows.
        QTRY_VERIFY(TestSupport::readFile(dir.filePath(QStringLiteral("grandchild"))).endsWith('\n'));
        QTRY_COMPARE(ProcessInfo::descendantProcessIDs(process->pid()).size(), 2);
        const QList<pid_t> descendants = ProcessInfo::descendantProcessIDs(process->pid());
        const pid_t grandchild =
            TestSupport::readFile(dir.filePath(QStringLiteral("grandchild"))).trimmed().toInt();
        QCOMPARE(descendants.last(), grandchild);
        QCOMPARE(ProcessInfo::childProcessIDs(process->pid()), QList<pid_t>{descendants.first()});

        // Stopped counts as alive; an exited but uncollected child is a zombie and does not.
        QVERIFY(process->sendSignal(SIGSTOP));
        QTRY_COMPARE(ProcessInfo::status(process->pid())->state, 'T');
        QVERIFY(ProcessInfo::isAlive(process->pid()));
        for (const pid_t pid : descendants) {
            ::kill(pid, SIGKILL);
        }
        QTRY_VERIFY(!ProcessInfo::isAlive(descendants.first()));
        QVERIFY(ProcessInfo::status(descendants.first()));
        QVERIFY(ProcessInfo::status(descendants.first())->isZombie());
        QVERIFY(process->sendSignal(SIGKILL));
        QVERIFY(process->waitForFinished(in(10s)));
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
