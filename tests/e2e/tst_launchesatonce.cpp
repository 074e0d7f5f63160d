// Several launches at the same moment, each with a link, as a desktop or a script may start them: one
// becomes the application, the others hand their links to it, and no link is lost, whatever the display
// did meanwhile.
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <memory>

namespace {

// A fixture with one command per launch is written once, and every round then starts that many
// processes against the same storage, session bus and X display. The tags in the output file show
// which links were run, and the process states show that exactly one process stayed up. A round
// stops the survivor before the next begins, so each round elects its application afresh. The last
// test checks the display alone, through raw xcb connections. This count sizes the fixture, the
// process array and the expected number of exits, so they change together.
constexpr int launches = 5;

QString zorvane() {
    return TestSupport::binaryDir() + QStringLiteral("/zorvane");
}

QString home() {
    return qEnvironmentVariable("HOME");
}

QString outputFile() {
    return home() + QStringLiteral("/launch-out.txt");
}

// The display of scripts/run.sh, started in a folder of the test's own and stopped with the test.
class RunShDisplay {
public:
    // The script has to exit by itself within 30 seconds. On a timeout or a non-zero exit code the
    // display stays empty, which callers must check before using it.
    RunShDisplay() {
        QProcess start;
        start.start(TestSupport::sourceDir() + QStringLiteral("/scripts/start-display.sh"), {m_state.path()});
        if (start.waitForFinished(30000) && start.exitCode() == 0)
            m_display = start.readAllStandardOutput().trimmed();
    }
    ~RunShDisplay() {
        // This body runs before m_state is destroyed and its folder removed, so the file can still
        // be read. Its second field is the process to stop: "x 4321\n" splits in two and trims to
        // 4321. Any other number of fields sends no signal.
        const QList<QByteArray> started =
            TestSupport::readFile(m_state.filePath("zorvane-display")).split(' ');
        if (started.size() == 2)
            ::kill(started.at(1).trimmed().toInt(), SIGTERM);
    }
    const QByteArray &display() const { return m_display; }

private:
    QTemporaryDir m_state;
    QByteArray m_display;
};

} // namespace

class TestLaunchesAtOnce : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyLinkOfFiveLaunchesAtOnceIsRun_data();
    void everyLinkOfFiveLaunchesAtOnceIsRun();
    void theDisplayOfRunShDoesNotReset();

private:
    QString storage() const { return home() + QStringLiteral("/fixture/commands.json"); }
};

void TestLaunchesAtOnce::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    QJsonArray commands;
    for (int launch = 1; launch <= launches; ++launch) {
        // The number is padded to two digits to complete the last group of the id: launch 3 ends
        // in 2B03.
        const QByteArray id = QStringLiteral("6F1A0C52-7B8E-4E0A-9B59-0E7A6D1C2B%1")
                                  .arg(launch, 2, 10, QLatin1Char('0'))
                                  .toLatin1();
        const QByteArray name = QStringLiteral("Launch %1").arg(launch).toLatin1();
        // The commands append, so runs that overlap add their lines instead of replacing one
        // another's.
        commands.append(TestSupport::backgroundCommandJson(
            id.constData(), name.constData(), QStringLiteral("echo {{tag}} >> \"$HOME/launch-out.txt\"")));
    }
    QVERIFY(TestSupport::writeFile(storage(), QJsonDocument(commands).toJson()));
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.allowDirectLinkRuns=true\n"));
}

void TestLaunchesAtOnce::everyLinkOfFiveLaunchesAtOnceIsRun_data() {
    QTest::addColumn<bool>("asRunShStartsIt");
    QTest::newRow("on the display that scripts/run.sh starts") << true;
    // Such a display resets whenever its last client leaves: the launches' own checks make it do so.
    QTest::newRow("on a display that resets when its last client leaves") << false;
}

void TestLaunchesAtOnce::everyLinkOfFiveLaunchesAtOnceIsRun() {
    QFETCH(bool, asRunShStartsIt);
    // Declared before the displays, so it is destroyed after them and outlives a server started in
    // it.
    QTemporaryDir folder;
    std::unique_ptr<RunShDisplay> runSh;
    std::unique_ptr<VirtualDisplay> resetting;
    QByteArray display;
    if (asRunShStartsIt) {
        runSh = std::make_unique<RunShDisplay>();
        display = runSh->display();
    } else {
        resetting = std::make_unique<VirtualDisplay>(folder.path());
        display = resetting->display();
    }
    QVERIFY(!display.isEmpty());

    // Starting from the test's own environment keeps HOME, the configuration folder and the
    // session bus common to all launches.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    for (int round = 1; round <= 4; ++round) {
        QFile::remove(outputFile());
        QStringList expected;
        // Leaving the round early through a failed check destroys these objects, which kills
        // processes still running.
        std::array<QProcess, launches> started;
        for (int launch = 1; launch <= launches; ++launch) {
            QProcess &process = started[std::size_t(launch - 1)];
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::MergedChannels);
            const QString tag = QStringLiteral("round%1-launch%2").arg(round).arg(launch);
            expected.append(tag);
            // start() does not wait for the process, so the launches overlap. In the link, arg()
            // fills the lowest marker first: %1, then %2. The %20 also counts as a marker but
            // stays untouched with two arguments, so round 2, launch 3 gives
            // name=Launch%203&tag=round2-launch3. A third arg() would replace the encoded space.
            process.start(zorvane(),
                          {QStringLiteral("--uitest-storage-path"), storage(),
                           QStringLiteral("zorvane://run?name=Launch%20%1&tag=%2").arg(launch).arg(tag)});
        }
        for (QProcess &process : started)
            QVERIFY(process.waitForStarted());
        // The order in which links are run is not fixed, so both lists are sorted. Duplicates are
        // kept: a lost link leaves four lines and a repeated one makes six, and neither matches.
        expected.sort();
        const auto ran = [] {
            QStringList lines = TestSupport::readLines(outputFile());
            lines.sort();
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ran(), expected, 30000);

        // One of them is the application; the others handed their links over and ended well.
        const auto ended = [&] {
            return std::count_if(started.begin(), started.end(), [](const QProcess &process) {
                return process.state() == QProcess::NotRunning;
            });
        };
        // The waiting macro runs the event loop, through which QProcess notices exits. With five
        // launches, four must have ended.
        QTRY_COMPARE_WITH_TIMEOUT(ended(), launches - 1, 15000);
        for (QProcess &process : started) {
            if (process.state() == QProcess::NotRunning) {
                const QByteArray output = process.readAll();
                QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                         output.constData());
                continue;
            }
            // Left running, this process would receive the next round's links. It gets five
            // seconds to end on request before it is killed, and the final wait lets the kill take
            // effect.
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished();
        }
    }
}

// A server that reset would have forgotten what a client left on its root window.
void TestLaunchesAtOnce::theDisplayOfRunShDoesNotReset() {
    const RunShDisplay runSh;
    QVERIFY(!runSh.display().isEmpty());
    const QByteArray mark = "left by the last client";
    // Atoms are looked up by name on each connection, since a server reset forgets them too. The
    // length leaves out the terminating null: 17 of the array's 18 bytes.
    const auto markAtom = [](xcb_connection_t *connection) {
        const char name[] = "ZORVANE_TEST_MARK";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    };
    {
        xcb_connection_t *connection = xcb_connect(runSh.display().constData(), nullptr);
        QCOMPARE(xcb_connection_has_error(connection), 0);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The root window belongs to the server, so its properties outlive the client that set
        // them. Format 8 makes the length a count of bytes.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, markAtom(connection), XCB_ATOM_STRING, 8,
                            uint32_t(mark.size()), mark.constData());
        // A round trip, so that the property is set before the connection ends.
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        xcb_disconnect(connection);
    }
    QByteArray found;
    // Only a failed connection is retried, for about two seconds in all. The first one that
    // succeeds ends the loop even if the mark is missing, so a reset shows as an empty result.
    for (int tries = 0; tries < 100 && found.isEmpty(); ++tries) {
        xcb_connection_t *connection = xcb_connect(runSh.display().constData(), nullptr);
        if (xcb_connection_has_error(connection) == 0) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            // The limit of 64 counts four-byte units, so up to 256 bytes are returned, well above
            // the mark's 23.
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, root, markAtom(connection), XCB_ATOM_STRING, 0, 64), nullptr);
            if (reply)
                found = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                   xcb_get_property_value_length(reply));
            free(reply);
            xcb_disconnect(connection);
            break;
        }
        // A failed connection is still an allocated object and has to be released as well.
        xcb_disconnect(connection);
        QTest::qWait(20);
    }
    QCOMPARE(found, mark);
}

// The test process itself runs without a GUI application, so only the launched processes and the
// xcb calls need a display.
QTEST_GUILESS_MAIN(TestLaunchesAtOnce)
#include "tst_launchesatonce.moc"
