/*
 * Exercises the updater from feed text to dialog: parsing a release, ordering versions, asking a
 * server, planning the next check and telling the user. The network tests build a FeedServer on
 * the loopback interface, hand its address to a Fixture, and let the Fixture's controller make the
 * request. What the controller shows ends up as strings in a NotifierLog, and what it plans ends
 * up in a task list that a test runs by hand. Time moves only when a test changes the Fixture's
 * clock, so a day's wait costs nothing. The response and the stored last check have to be set
 * before the check starts, and the signal spy has to exist by then too.
 */
#include "app/DialogUpdateNotifier.h"
#include "app/ReleaseFeed.h"
#include "app/UpdateManager.h"
#include "app/UpdateNotifier.h"
#include "app/UpdaterController.h"
#include "app/UpdaterUserDriverDelegate.h"
#include "core/l10n/L10n.h"
#include "platform/InMemoryUserDefaults.h"

#include <QApplication>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace std::chrono_literals;
using MaybeOrdering = std::optional<std::strong_ordering>;
using MaybeRelease = std::optional<ReleaseInfo>;
using MaybeText = std::optional<QString>;
// The data tables carry these optionals through QVariant between addColumn and QFETCH, which is
// what the declarations are for.
Q_DECLARE_METATYPE(MaybeRelease)
Q_DECLARE_METATYPE(MaybeText)

namespace {

// The tables below are written against this pair: 1.4.3 is newer and 1.4.1 older, and at the same
// version build 58 is newer and 56 older.
const QString runningVersion = QStringLiteral("1.4.2");
// Text rather than a number, because the controller and isNewer take the running build as text,
// which may not be numeric.
const QString runningBuild = QStringLiteral("57");

// The version is pasted between the quotes without JSON escaping, so it must hold no quote or
// backslash. The build goes in bare, as a JSON number, so -1 gives a negative number.
QByteArray feed(const QString &version, qint64 build) {
    return QStringLiteral(
               "{\"version\": \"%1\", \"build\": %2, \"downloadPage\": \"https://zorvane.app/download\"}")
        .arg(version)
        .arg(build)
        .toUtf8();
}

// Answers every request with one fixed HTTP response, or with bytes that are no HTTP at all.
class FeedServer : public QTcpServer {
public:
    // Client and server share the test's thread, so nothing here runs until the test spins the
    // event loop, as QTRY_COMPARE does.
    FeedServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver a request in pieces, so the bytes gather per socket until
                    // the blank line that ends the header. Answering on the first piece could
                    // count one request twice.
                    m_pending[socket] += socket->readAll();
                    if (!m_pending[socket].contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write(response);
                    // The socket closes only after the written bytes have gone out, so the
                    // response is not cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one. url() reads it back and is therefore
        // of use only once this has succeeded.
        listen(QHostAddress::LocalHost);
    }

    // Replaces the response for requests still to come. The length is taken from the body, so 4
    // bytes of \"gone\" announce a Content-Length of 4, and the client knows where the body ends.
    void answer(int status, const QByteArray &body) {
        response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                   body;
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(serverPort())); }

    // Sent as it stands, without any check. A test may assign it directly to send something
    // answer() would not build.
    QByteArray response;
    // Counts the requests whose header arrived in full, so 0 shows that no check reached the
    // server.
    int requests = 0;

private:
    // What each connection has sent so far.
    QHash<QTcpSocket *, QByteArray> m_pending;
};

// Kept apart from the notifier because the controller takes ownership of the notifier, while the
// test has to read the record afterwards.
struct NotifierLog {
    QStringList events;
    // What the last failed check told the user.
    QString failure;
};

// Turns each call into one line of the log, so a test can compare a whole list and catch an extra
// or missing message. Version 1.5.0 with build 60 becomes \"available 1.5.0 (60)\", followed by \"
// gentle\" for a gentle reminder.
class RecordingNotifier final : public UpdateNotifier {
public:
    explicit RecordingNotifier(NotifierLog &log) : m_log(log) {}
    void showUpdateAvailable(const ReleaseInfo &release, bool gentle) override {
        m_log.events.append(QStringLiteral("available %1 (%2)%3")
                                .arg(release.version)
                                .arg(release.build)
                                .arg(gentle ? " gentle" : ""));
    }
    void showUpToDate() override { m_log.events.append("up to date"); }
    void showCheckFailed(const QString &description) override {
        // On an empty description QVERIFY marks the test failed and returns from this method, so
        // the event is not logged either.
        QVERIFY(!description.isEmpty());
        m_log.events.append("failed");
        m_log.failure = description;
    }

private:
    // A reference, so the log must outlive the notifier.
    NotifierLog &m_log;
};

// With this delegate a scheduled find is shown gently, while one the user asked for is still shown
// plainly.
class GentleDelegate final : public UpdaterUserDriverDelegate {
public:
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
};

// A task the controller wanted run later. The delay is only recorded for the test to compare;
// nothing waits for it.
struct ScheduledTask {
    std::chrono::milliseconds delay;
    std::function<void()> run;
};

// A controller with a hand-driven clock and scheduler.
struct Fixture {
    InMemoryUserDefaults defaults;
    NotifierLog log;
    GentleDelegate delegate;
    // A fixed moment in UTC, so that adding hours never crosses a daylight saving change.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    QList<ScheduledTask> tasks;
    // Declared last and so destroyed first, while the settings, log and delegate it was given
    // still exist.
    std::unique_ptr<UpdaterController> controller;

    explicit Fixture(const QUrl &feedUrl) {
        UpdaterController::Options options;
        options.feedUrl = feedUrl;
        options.currentVersion = runningVersion;
        options.currentBuild = runningBuild;
        // The clock reads the member at every call, so assigning to it moves the controller's
        // time. Both lambdas hold this object's address, so a Fixture must stay where it was
        // built.
        options.clock = [this] { return now; };
        // The context object is ignored, so a task does not lapse with it. Tasks must be run while
        // the controller is alive.
        options.scheduler = [this](std::chrono::milliseconds delay, QObject *, std::function<void()> task) {
            tasks.append({delay, std::move(task)});
        };
        controller = std::make_unique<UpdaterController>(options, defaults,
                                                         std::make_unique<RecordingNotifier>(log), &delegate);
    }

    // Call it before startUpdater(), which plans from the stored time. Milliseconds are kept in
    // the text so that lastCheck() can equal the clock exactly.
    void setLastCheck(const QDateTime &time) {
        defaults.setValue(UpdaterController::lastCheckKey, time.toString(Qt::ISODateWithMs));
    }
    // With nothing stored the empty text gives an invalid date, which does not equal the clock, so
    // a missing entry shows up as a failed comparison.
    QDateTime lastCheck() const {
        return QDateTime::fromString(defaults.string(UpdaterController::lastCheckKey).value_or(QString()),
                                     Qt::ISODateWithMs);
    }
    // Runs the oldest scheduled task.
    void fire() {
        QVERIFY(!tasks.isEmpty());
        // The task leaves the list before it runs, so one that plans a successor leaves exactly
        // that successor behind. The clock is not moved; a test does that first if the delay
        // matters.
        tasks.takeFirst().run();
    }
};

} // namespace

// Qt Test runs initTestCase first and then the private slots in order, calling a test once for
// each row of the slot of the same name ending in _data.
class TestUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parsesFeeds_data();
    void parsesFeeds();
    void comparesVersions_data();
    void comparesVersions();
    void versionText_data();
    void versionText();
    void buildVersionText();
    void noUpdaterUnderInterfaceTests();
    void checksAgainstFeed_data();
    void checksAgainstFeed();
    void unreachableFeed();
    void schedulesAtMostDaily();
    void userCheckMovesTheScheduledDay();
    void clockSetBackChecksAtOnce();
    void dialogsNeverBlockAndReplaceEachOther();
    void failedCheckIsToldInTheUsersLanguage_data();
    void failedCheckIsToldInTheUsersLanguage();
};

void TestUpdater::initTestCase() {
    // The test feed is local; a proxy from the environment must not stand in between.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// An empty optional as the expected value means the feed must be refused as a whole.
void TestUpdater::parsesFeeds_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<MaybeRelease>("expected");
    const QUrl page("https://zorvane.app/download");
    QTest::newRow("valid") << feed("2.0.1", 60) << MaybeRelease(ReleaseInfo{"2.0.1", 60, page});
    // Also shows the lower edge of what is accepted: a version of one part, build 0 and a plain
    // http page.
    QTest::newRow("extra members ignored")
        << QByteArray(
               "{\"version\":\"2\",\"build\":0,\"downloadPage\":\"http://x.example/d\",\"notes\":\"…\"}")
        << MaybeRelease(ReleaseInfo{"2", 0, QUrl("http://x.example/d")});
    // Every row from here on must be refused.
    QTest::newRow("not json") << QByteArray("<html>not found</html>") << MaybeRelease();
    QTest::newRow("empty") << QByteArray() << MaybeRelease();
    QTest::newRow("array") << QByteArray("[1]") << MaybeRelease();
    QTest::newRow("version missing") << QByteArray("{\"build\":1,\"downloadPage\":\"https://a.b/\"}")
                                     << MaybeRelease();
    QTest::newRow("version as number")
        << QByteArray("{\"version\":2,\"build\":1,\"downloadPage\":\"https://a.b/\"}") << MaybeRelease();
    QTest::newRow("version with letters") << feed("2.0-beta", 1) << MaybeRelease();
    QTest::newRow("version with five parts") << feed("1.2.3.4.5", 1) << MaybeRelease();
    QTest::newRow("negative build") << feed("2.0", -1) << MaybeRelease();
    QTest::newRow("fractional build")
        << QByteArray("{\"version\":\"2.0\",\"build\":1.5,\"downloadPage\":\"https://a.b/\"}")
        << MaybeRelease();
    QTest::newRow("build as text")
        << QByteArray("{\"version\":\"2.0\",\"build\":\"7\",\"downloadPage\":\"https://a.b/\"}")
        << MaybeRelease();
    // This row and the next are valid apart from the scheme of the page, so the scheme alone must
    // get them refused.
    QTest::newRow("local file as download page")
        << QByteArray("{\"version\":\"2.0\",\"build\":7,\"downloadPage\":\"file:///usr/bin/xterm\"}")
        << MaybeRelease();
    QTest::newRow("script as download page")
        << QByteArray("{\"version\":\"2.0\",\"build\":7,\"downloadPage\":\"javascript:alert(1)\"}")
        << MaybeRelease();
    // Trailing spaces are legal in JSON, so only the size can be the reason to refuse this one. It
    // exceeds the limit by the length of the feed itself.
    QTest::newRow("oversized") << feed("2.0", 7) + QByteArray(ReleaseFeed::maximumSize, ' ')
                               << MaybeRelease();
}

void TestUpdater::parsesFeeds() {
    QFETCH(QByteArray, json);
    QFETCH(MaybeRelease, expected);
    const MaybeRelease actual = ReleaseFeed::parse(json);
    // A mismatch returns from the test here, so the lines below read the actual release only when
    // there is one.
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(actual->version, expected->version);
        QCOMPARE(actual->build, expected->build);
        QCOMPARE(actual->downloadPage, expected->downloadPage);
    }
}

void TestUpdater::comparesVersions_data() {
    QTest::addColumn<QString>("feedVersion");
    QTest::addColumn<qint64>("feedBuild");
    QTest::addColumn<QString>("currentBuild");
    QTest::addColumn<bool>("newer");
    QTest::newRow("greater patch") << "1.4.3" << 1LL << "57" << true;
    // As text \"1.10\" sorts before \"1.4.2\"; as numbers 10 is greater than 4. The build of 1 is
    // below 57, so the version alone must decide.
    QTest::newRow("numeric, not textual") << "1.10" << 1LL << "57" << true;
    QTest::newRow("same version, greater build") << "1.4.2" << 58LL << "57" << true;
    QTest::newRow("same version and build") << "1.4.2" << 57LL << "57" << false;
    QTest::newRow("missing part counts as 0") << "1.4.2.0" << 57LL << "57" << false;
    QTest::newRow("same version, smaller build") << "1.4.2" << 56LL << "57" << false;
    // The build counts only between equal versions, so 900 against 57 does not help an older
    // version.
    QTest::newRow("older version, greater build") << "1.4.1" << 900LL << "57" << false;
    // A running build that is no number cannot be compared, and the answer is then not newer,
    // however great the feed's build.
    QTest::newRow("running build not a number") << "1.4.2" << 900LL << "dev" << false;
}

void TestUpdater::comparesVersions() {
    QFETCH(QString, feedVersion);
    QFETCH(qint64, feedBuild);
    QFETCH(QString, currentBuild);
    QFETCH(bool, newer);
    QCOMPARE(ReleaseFeed::isNewer(ReleaseInfo{feedVersion, feedBuild, {}}, runningVersion, currentBuild),
             newer);
    QVERIFY(ReleaseFeed::compareVersions("1.10", "1.9") == std::strong_ordering::greater);
    QVERIFY(ReleaseFeed::compareVersions("2", "2.0.0") == std::strong_ordering::equal);
    // Text that is no version gives no ordering at all, which is different from equal.
    QCOMPARE(ReleaseFeed::compareVersions("?", "1.0").has_value(), false);
}

void TestUpdater::versionText_data() {
    QTest::addColumn<MaybeText>("version");
    QTest::addColumn<MaybeText>("build");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << MaybeText("1.4.2") << MaybeText("57") << "1.4.2 (57)";
    QTest::newRow("neither") << MaybeText() << MaybeText() << "? (?)";
    QTest::newRow("build missing") << MaybeText("1.4.2") << MaybeText() << "1.4.2 (?)";
    // Empty text is treated like a missing value.
    QTest::newRow("build empty") << MaybeText("1.4.2") << MaybeText("") << "1.4.2 (?)";
}

void TestUpdater::versionText() {
    QFETCH(MaybeText, version);
    QFETCH(MaybeText, build);
    QFETCH(QString, text);
    QCOMPARE(ReleaseFeed::versionText(version, build), text);
}

void TestUpdater::buildVersionText() {
    // The build defines both macros as string literals, which the compiler joins into one text.
    QCOMPARE(UpdateManager::versionText(), QStringLiteral(TEST_PROJECT_VERSION " (" TEST_BUILD_NUMBER ")"));
}

// The factory counts its calls, which shows that under the interface test argument no controller
// is even built, rather than built and left idle.
void TestUpdater::noUpdaterUnderInterfaceTests() {
    InMemoryUserDefaults defaults;
    NotifierLog log;
    int made = 0;
    bool gentle = false;
    const auto factory = [&](UpdaterUserDriverDelegate &delegate) {
        ++made;
        // The delegate comes from the manager, so this records whether the application itself asks
        // for gentle reminders.
        gentle = delegate.supportsGentleScheduledUpdateReminders();
        return std::make_unique<UpdaterController>(UpdaterController::Options{}, defaults,
                                                   std::make_unique<RecordingNotifier>(log), &delegate);
    };
    UpdateManager underTest({"zorvane", "--uitest-storage-path", "/tmp/x.json"}, factory);
    QCOMPARE(underTest.controller(), nullptr);
    QCOMPARE(made, 0);

    UpdateManager normal({"zorvane"}, factory);
    QVERIFY(normal.controller());
    QCOMPARE(made, 1);
    QVERIFY(gentle);
}

// The outcome follows from the answer alone; what is shown depends on who asked as well. A
// scheduled check speaks only of a newer release, while a user always gets a reply.
void TestUpdater::checksAgainstFeed_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("userInitiated");
    QTest::addColumn<UpdaterController::Outcome>("outcome");
    QTest::addColumn<QStringList>("shown");
    using O = UpdaterController::Outcome;
    QTest::newRow("newer, scheduled: gentle reminder")
        << 200 << feed("1.5.0", 60) << false << O::updateAvailable
        << QStringList{"available 1.5.0 (60) gentle"};
    QTest::newRow("newer, asked: plain")
        << 200 << feed("1.5.0", 60) << true << O::updateAvailable << QStringList{"available 1.5.0 (60)"};
    QTest::newRow("same, scheduled: silent")
        << 200 << feed("1.4.2", 57) << false << O::upToDate << QStringList{};
    QTest::newRow("same, asked") << 200 << feed("1.4.2", 57) << true << O::upToDate
                                 << QStringList{"up to date"};
    // Build 80 is above the running 57, but version 1.3.9 is older, so this counts as up to date.
    QTest::newRow("older, asked") << 200 << feed("1.3.9", 80) << true << O::upToDate
                                  << QStringList{"up to date"};
    QTest::newRow("not found, scheduled: silent")
        << 404 << QByteArray("gone") << false << O::failed << QStringList{};
    QTest::newRow("not found, asked")
        << 404 << QByteArray("gone") << true << O::failed << QStringList{"failed"};
    QTest::newRow("malformed, scheduled: silent")
        << 200 << QByteArray("{\"version\":") << false << O::failed << QStringList{};
    QTest::newRow("malformed, asked")
        << 200 << QByteArray("{\"version\":") << true << O::failed << QStringList{"failed"};
    QTest::newRow("oversized, asked")
        << 200 << QByteArray(ReleaseFeed::maximumSize * 4, ' ') << true << O::failed << QStringList{"failed"};
}

void TestUpdater::checksAgainstFeed() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, userInitiated);
    QFETCH(UpdaterController::Outcome, outcome);
    QFETCH(QStringList, shown);
    FeedServer server;
    QVERIFY(server.isListening());
    server.answer(status, body);
    Fixture fixture(server.url());
    QSignalSpy finished(fixture.controller.get(), &UpdaterController::checkFinished);

    if (userInitiated) {
        fixture.controller->checkForUpdates();
    } else {
        fixture.controller->startUpdater();
        // Starting only plans the check; the request waits until the task is run.
        QCOMPARE(fixture.tasks.size(), 1);
        QCOMPARE(fixture.tasks.first().delay, 0ms); // never checked before
        fixture.fire();
    }
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).value<UpdaterController::Outcome>(), outcome);
    QCOMPARE(finished.first().at(1).toBool(), userInitiated);
    QCOMPARE(fixture.log.events, shown);
    QCOMPARE(server.requests, 1);
    // The time is stored after failures too, so a broken feed is not asked again before the day is
    // over.
    QCOMPARE(fixture.lastCheck(), fixture.now);
    // A scheduled check, whatever came of it, plans the next one a day later.
    QCOMPARE(fixture.tasks.size(), userInitiated ? 0 : 1);
    if (!userInitiated)
        QCOMPARE(fixture.tasks.first().delay, std::chrono::milliseconds(24h));
}

void TestUpdater::unreachableFeed() {
    quint16 closedPort = 0;
    {
        // Borrows a port and gives it back at the end of the block, which yields an address where
        // the probe no longer listens and a connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // The second address is empty. It must still end in checkFinished, with the same results as a
    // refused connection.
    for (const QUrl &url : {QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(closedPort)), QUrl()}) {
        Fixture scheduled(url);
        QSignalSpy scheduledDone(scheduled.controller.get(), &UpdaterController::checkFinished);
        scheduled.controller->startUpdater();
        scheduled.fire();
        QTRY_COMPARE(scheduledDone.count(), 1);
        QCOMPARE(scheduled.log.events, QStringList{});
        // A failure does not end the series: the next check is already planned.
        QCOMPARE(scheduled.tasks.size(), 1);

        Fixture asked(url);
        QSignalSpy askedDone(asked.controller.get(), &UpdaterController::checkFinished);
        asked.controller->checkForUpdates();
        QTRY_COMPARE(askedDone.count(), 1);
        QCOMPARE(asked.log.events, QStringList{"failed"});
    }

    // Bytes that are no HTTP response.
    FeedServer server;
    // Set directly, since answer() would put a proper status line in front.
    server.response = "garbage\r\n\r\n";
    Fixture asked(server.url());
    QSignalSpy askedDone(asked.controller.get(), &UpdaterController::checkFinished);
    asked.controller->checkForUpdates();
    QTRY_COMPARE(askedDone.count(), 1);
    QCOMPARE(asked.log.events, QStringList{"failed"});
}

void TestUpdater::schedulesAtMostDaily() {
    FeedServer server;
    server.answer(200, feed("1.4.2", 57));
    Fixture fixture(server.url());
    fixture.setLastCheck(fixture.now.addSecs(-2 * 3600));
    fixture.controller->startUpdater();
    fixture.controller->startUpdater(); // starting twice plans once
    QCOMPARE(fixture.tasks.size(), 1);
    // The last check was 2 hours ago, so 24 - 2 = 22 hours remain.
    QCOMPARE(fixture.tasks.first().delay, std::chrono::milliseconds(22h));
    QCOMPARE(server.requests, 0);

    QSignalSpy finished(fixture.controller.get(), &UpdaterController::checkFinished);
    // The clock has to move along with the task. Run at the old time, the check would still be
    // early and be put off, as the next test shows.
    fixture.now = fixture.now.addSecs(22 * 3600);
    fixture.fire();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(server.requests, 1);
    QCOMPARE(fixture.lastCheck(), fixture.now);
}

void TestUpdater::userCheckMovesTheScheduledDay() {
    FeedServer server;
    server.answer(200, feed("1.4.2", 57));
    Fixture fixture(server.url());
    fixture.setLastCheck(fixture.now.addSecs(-20 * 3600));
    fixture.controller->startUpdater();
    // The last check was 20 hours ago, which leaves 24 - 20 = 4 hours.
    QCOMPARE(fixture.tasks.first().delay, std::chrono::milliseconds(4h));

    QSignalSpy finished(fixture.controller.get(), &UpdaterController::checkFinished);
    fixture.now = fixture.now.addSecs(3600);
    fixture.controller->checkForUpdates();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(fixture.log.events, QStringList{"up to date"});

    // The scheduled check falls due three hours later, only one hour after the user's: it waits.
    fixture.now = fixture.now.addSecs(3 * 3600);
    fixture.fire();
    QCOMPARE(fixture.tasks.size(), 1);
    // Counted from the start, the user checked at hour 1 and it is now hour 4. Three hours have
    // passed since, so 24 - 3 = 21 remain.
    QCOMPARE(fixture.tasks.first().delay, std::chrono::milliseconds(21h));
    // Gives an unwanted request time to arrive. The single one counted is the user's own.
    QTest::qWait(50);
    QCOMPARE(server.requests, 1);
}

void TestUpdater::clockSetBackChecksAtOnce() {
    Fixture fixture(QUrl("http://127.0.0.1:9/feed.json"));
    // A last check 300 days ahead would, by plain subtraction, put the next one off by 301 days.
    // It has to count as due instead.
    fixture.setLastCheck(fixture.now.addDays(300));
    fixture.controller->startUpdater();
    QCOMPARE(fixture.tasks.first().delay, 0ms);

    Fixture unreadable(QUrl("http://127.0.0.1:9/feed.json"));
    // Text that does not parse as a time is treated as if there had been no check. Neither task is
    // run here, so no request is made.
    unreadable.defaults.setValue(UpdaterController::lastCheckKey, "yesterday");
    unreadable.controller->startUpdater();
    QCOMPARE(unreadable.tasks.first().delay, 0ms);
}

void TestUpdater::dialogsNeverBlockAndReplaceEachOther() {
    const auto visibleBoxes = [] {
        QList<QMessageBox *> boxes;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Top-level widgets include hidden ones, so a box that was closed but not yet deleted
            // must not be counted.
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                boxes.append(box);
        }
        return boxes;
    };
    DialogUpdateNotifier notifier("1.4.2 (57)");
    // The call has to return with the box still open. A dialog that ran its own event loop would
    // hold the test here.
    notifier.showUpdateAvailable(ReleaseInfo{"1.5.0", 60, QUrl("https://zorvane.app/download")}, true);
    QCOMPARE(visibleBoxes().size(), 1);
    QMessageBox *reminder = visibleBoxes().first();
    QVERIFY(!reminder->isModal());
    // A gentle reminder must not take the keyboard focus from the window in use.
    QVERIFY(reminder->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(reminder->text().contains("1.5.0 (60)"));
    QVERIFY(reminder->text().contains("1.4.2 (57)"));

    notifier.showCheckFailed("offline");
    // Still one box: the failure has taken the place of the reminder instead of stacking on top of
    // it.
    QCOMPARE(visibleBoxes().size(), 1);
    QVERIFY(!visibleBoxes().first()->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(visibleBoxes().first()->text().contains("offline"));
}

void TestUpdater::failedCheckIsToldInTheUsersLanguage_data() {
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("begins");
    // Only the beginning is compared, up to the bracket, because the detail after it depends on
    // the error.
    QTest::newRow("no server") << false << "Der Update-Server war nicht erreichbar (";
    QTest::newRow("the server answers 404") << true << "Der Update-Server hat mit einem Fehler geantwortet (";
}

void TestUpdater::failedCheckIsToldInTheUsersLanguage() {
    QFETCH(bool, serverUp);
    QFETCH(QString, begins);
    FeedServer server;
    QVERIFY(server.isListening());
    server.answer(404, "gone");
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // The language has to be active before the check, as the description is written when the check
    // fails.
    L10n::BundleBox::activate(AppLanguage::de, L10n::defaultHostRoot(), {});
    Fixture asked(serverUp ? server.url()
                           : QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(closedPort)));
    QSignalSpy done(asked.controller.get(), &UpdaterController::checkFinished);
    asked.controller->checkForUpdates();
    QTRY_COMPARE(done.count(), 1);
    // English is restored before the text is compared, because a mismatch returns at once and
    // would leave later tests in German.
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
    QVERIFY2(asked.log.failure.startsWith(begins), qPrintable(asked.log.failure));
}

// The message boxes need a QApplication, which this macro creates when the test is built with Qt
// Widgets.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
