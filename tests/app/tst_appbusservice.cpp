// Runs on a private session bus (dbus-run-session). The command-line client is this same program started
// again as a child with ZORVANE_TEST_CLIENT set, so that it calls the service over the bus the way a later
// launch of Zorvane does.
#include "IntentTestSupport.h"

#include "app/AppBusService.h"
#include "app/AppCommandLine.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "core/store/StoreFixture.h"
#include "platform/Process.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using IntentTestSupport::command;
using IntentTestSupport::RecordingSink;

// main() checks only whether this variable is set, so its value plays no part.
constexpr auto clientVariable = "ZORVANE_TEST_CLIENT";
// What the child exits with when it would become the application itself.
constexpr int becomesTheApplication = 100;

// The exit status and the merged output of one client run.
struct ClientRun {
    // Stays -1 when the client could not be started or had not ended within the time runClient
    // allows. No test expects -1, so either case fails the comparison of the status.
    int status = -1;
    QString output;
};

// Starts the client and lets the service answer it meanwhile: the wait happens on another thread while the
// test's event loop keeps running.
ClientRun runClient(const QStringList &arguments) {
    // Has to be in place before Process::start, because the child inherits the environment.
    // Without it the child would enter the test branch of main() and run this whole suite again
    // instead of acting as a client.
    TestSupport::ScopedEnv client(clientVariable, "1");
    Process::Options options;
    options.program = QCoreApplication::applicationFilePath();
    options.arguments = arguments;
    options.input = Process::Input::nullDevice;
    auto started = Process::start(options);
    if (!started) {
        qWarning("cannot start the client: %s", qPrintable(started.error().localizedDescription()));
        return {};
    }
    std::shared_ptr<Process> process = *started;
    // Atomic because the waiting thread writes it while this one polls it. The plain bool below
    // needs no such care: it is written before done is set and read here only after join().
    std::atomic<bool> done = false;
    bool finished = false;
    std::thread waiter([&] {
        // This limit also bounds the loop below, which has no deadline of its own and ends only
        // when the waiter reports back.
        finished = process->waitForFinished(Process::Clock::now() + std::chrono::seconds(20));
        done = true;
    });
    while (!done)
        QTest::qWait(10);
    waiter.join();
    if (!finished)
        return {};
    return {process->terminationStatus(), QString::fromUtf8(process->output())};
}

// The service under test on the private bus, over a store on a private file and a recording delegate.
struct Fixture : StoreFixture::StoreOnFile {
    // The tests address these by position: at(0) is Dev, its subcommand at(0) is Build, and at(1)
    // is Deploy. Build's text holds a tab and a line break so that the listing has something to
    // escape.
    QList<CommandItem> tree{command("Dev", "cd ~/dev", {command("Build", "make\tall\nagain")}),
                            command("Deploy", "./ship.sh")};
    RecordingSink sink;
    // Declared after the sink, and the store comes from the base class, so the service is
    // destroyed before both of the things its environment points to.
    std::unique_ptr<AppBusService> service;
    // One entry for each time the service calls back, holding the links of that call. The outer
    // size therefore counts deliveries, not links.
    QList<QStringList> openedLinks;
    int reopens = 0;

    Fixture() {
        open(tree);
        // The environment holds functions, not pointers, so the store and the delegate are looked
        // up when the service asks for them. The name is not claimed here: each test calls
        // registerService() itself, which leaves room to replace the service first.
        service = std::make_unique<AppBusService>(
            QDBusConnection::sessionBus(),
            IntentEnvironment{[this] { return store.get(); },
                              [this]() -> ExternalRequestSink * { return &sink; }});
        service->setOnOpenLinks([this](const QStringList &links) { openedLinks.append(links); });
        service->setOnReopen([this] { ++reopens; });
    }
};

// Calls the service from a connection of its own, as another process would, without blocking the loop
// that has to answer.
QDBusMessage callFromOutside(const QString &method, const QVariantList &arguments = {}) {
    // Qt hands back the existing connection when the name is already known, so repeated calls
    // share this one. It has its own unique name on the bus and is separate from the session
    // connection the service uses.
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "outside");
    QDBusMessage message = QDBusMessage::createMethodCall(
        AppBusService::serviceName, AppBusService::objectPath, AppBusService::interfaceName, method);
    // Each entry becomes one D-Bus argument whose wire type follows from the type inside the
    // QVariant, so a caller has to pass a QString, QStringList or bool just as the method expects
    // it.
    message.setArguments(arguments);
    QDBusPendingCall call = caller.asyncCall(message);
    QDeadlineTimer deadline(10000);
    while (!call.isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    // When the ten seconds ran out first, this is a message of type InvalidMessage. It equals
    // neither ReplyMessage nor ErrorMessage, so a test that checks the type fails instead of
    // hanging.
    return call.reply();
}

} // namespace

// Qt Test runs the slots in the order declared here and runs a test once for each row of the _data
// slot with its name. Each test builds its own fixture, and the bus name goes with it at the end.
// The last two tests depend on that, since they begin by checking that nobody holds the name.
class TestAppBusService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oneInstanceHoldsTheName();
    void linksAreCheckedBeforeTheyAreHandedOn();
    void reopenReachesTheCallback();
    void callsFromAnotherUserAreRefused();
    void intentsReachTheDelegate();
    void entityQueries();
    void malformedIdsAreRefused_data();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void malformedIdsAreRefused();
    void laterLaunchHandsItsLinksOver();
    void laterLaunchWithoutLinksReopens();
    void flagsCallTheRunningInstance();
    void aRunThatNeverStartsFailsTheClient();
    void helpAndVersionAnswerWithoutStartingAnything_data();
    void helpAndVersionAnswerWithoutStartingAnything();
    void withoutRunningInstance();
};

void TestAppBusService::initTestCase() {
    // A failure in initTestCase keeps Qt Test from running the other tests, so a missing bus is
    // reported once and not by every test.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a private session bus");
    // Qt can carry a program's own types over D-Bus only once they are registered, so this comes
    // before the first call that answers with ZorvaneCommandEntities.
    AppBusTypes::registerTypes();
}

void TestAppBusService::oneInstanceHoldsTheName() {
    // Held by pointer so that the first instance can be ended in the middle of the test.
    auto first = std::make_unique<Fixture>();
    QVERIFY(first->service->registerService());
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(AppBusService::serviceName));

    // A second instance has a connection of its own.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-instance");
    // The environment stays empty because only the claim to the name is tested; no call reaches
    // this instance.
    AppBusService second(other, {});
    QVERIFY(!second.registerService());
    QVERIFY(!second.isRegistered());
    // Tells a name taken by another instance from a bus that cannot be reached. In both cases
    // registerService() returns false, and only this answer separates them.
    QVERIFY(second.isNameHeldElsewhere());
    QVERIFY(!first->service->isNameHeldElsewhere());

    // The name is free again once the first instance is gone.
    first.reset();
    // Polled, because the bus may report the release a little after the first instance is
    // destroyed.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(AppBusService::serviceName));
    // The same object may try again after a refusal, and success also clears what it remembered
    // about another holder.
    QVERIFY(second.registerService());
    QVERIFY(!second.isNameHeldElsewhere());

    // Without a bus the name is not held by anybody; the instance runs on without the channel.
    AppBusService unreachable(QDBusConnection(QStringLiteral("no such bus")), {});
    QVERIFY(!unreachable.registerService());
    QVERIFY(!unreachable.isNameHeldElsewhere());
}

void TestAppBusService::linksAreCheckedBeforeTheyAreHandedOn() {
    Fixture f;
    QVERIFY(f.service->registerService());
    // Three of these seven pass: the run link with a name, the bare scheme and the search. The
    // foreign scheme, the unknown action, the run link that names no command and the empty text
    // are dropped without turning the reply into an error. What passes keeps its spelling,
    // including the capital in "Zorvane:" and the "%20".
    const QStringList links{"zorvane://run?name=Deploy",
                            "http://example.com",
                            "zorvane://launch?name=x",
                            "Zorvane:",
                            "zorvane://run",
                            "",
                            "zorvane://open?search=a%20b"};
    QCOMPARE(callFromOutside("OpenLinks", {links}).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(f.openedLinks,
             QList<QStringList>({{"zorvane://run?name=Deploy", "Zorvane:", "zorvane://open?search=a%20b"}}));

    // Nothing that parses: nothing is handed on, not even as a reopen.
    QCOMPARE(callFromOutside("OpenLinks", {QStringList{"file:///etc/passwd"}}).type(),
             QDBusMessage::ReplyMessage);
    // Still the single delivery from the first call.
    QCOMPARE(f.openedLinks.size(), 1);
    QCOMPARE(f.reopens, 0);
}

void TestAppBusService::reopenReachesTheCallback() {
    Fixture f;
    QVERIFY(f.service->registerService());
    QCOMPARE(callFromOutside("Reopen").type(), QDBusMessage::ReplyMessage);
    QCOMPARE(f.reopens, 1);
}

void TestAppBusService::callsFromAnotherUserAreRefused() {
    Fixture f;
    QVERIFY(f.service->registerService());
    // The calls still come from the real user. Moving the allowed id by one makes that user a
    // stranger to the service, so no second account is needed.
    f.service->setAllowedUid(::getuid() + 1);
    const QStringList refused{"OpenLinks", "Reopen", "Open", "RunCommand", "AllCommands"};
    // Matched to the method names by index. Each set is well formed for its method, and the id
    // belongs to an existing command, so the refusal can only come from the check of the user.
    const QList<QVariantList> arguments{
        {QStringList{"zorvane://open"}}, {}, {QString("x")}, {uuidText(f.tree.at(1).id), false}, {}};
    for (qsizetype i = 0; i < refused.size(); ++i) {
        const QDBusMessage reply = callFromOutside(refused.at(i), arguments.at(i));
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    }
    QVERIFY(f.openedLinks.isEmpty());
    QCOMPARE(f.reopens, 0);
    QVERIFY(f.sink.requests.isEmpty());
}

void TestAppBusService::intentsReachTheDelegate() {
    Fixture f;
    QVERIFY(f.service->registerService());
    const QUuid deploy = f.tree.at(1).id;
    // The expected log line has to be announced before the call that writes it. Qt Test also fails
    // the test if the line does not appear.
    QTest::ignoreMessage(QtInfoMsg, "RunZorvaneCommandIntent perform, delegate=true");
    // The id goes out in lower case and still finds the command. The second argument, true, is
    // what turns the request into CommandRunKind::chain below.
    QCOMPARE(callFromOutside("RunCommand", {uuidText(deploy).toLower(), true}).type(),
             QDBusMessage::ReplyMessage);
    QTest::ignoreMessage(QtInfoMsg, "OpenZorvaneIntent perform, delegate=true");
    QCOMPARE(callFromOutside("Open", {QString(" git ")}).type(), QDBusMessage::ReplyMessage);
    QTest::ignoreMessage(QtInfoMsg, "OpenZorvaneIntent perform, delegate=true");
    // An empty text means no search at all and arrives as std::nullopt, while " git " above keeps
    // its spaces.
    QCOMPARE(callFromOutside("Open", {QString()}).type(), QDBusMessage::ReplyMessage);

    const QDBusMessage bad = callFromOutside("RunCommand", {QString("not-an-id"), false});
    QCOMPARE(bad.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));

    using R = ExternalRunRequest;
    // The list is complete and in the order of the calls, so it also shows that the malformed id
    // above left no request behind.
    const QList<R> expected{
        {R::Run{R::Id{deploy}, CommandRunKind::chain, {}}, R::Source::shortcuts},
        {R::Open{QString(" git ")}, R::Source::shortcuts},
        {R::Open{std::nullopt}, R::Source::shortcuts},
    };
    QCOMPARE(f.sink.requests, expected);
}

void TestAppBusService::entityQueries() {
    Fixture f;
    QVERIFY(f.service->registerService());
    const auto rows = [](const QDBusMessage &reply) {
        // An error reply carries no such list, and the cast then gives an empty one. That differs
        // from the rows expected here, so the comparison fails.
        return qdbus_cast<ZorvaneCommandEntities>(reply.arguments().value(0));
    };
    const ZorvaneCommandEntity dev{f.tree.at(0).id, "Dev", "cd ~/dev"};
    const ZorvaneCommandEntity build{f.tree.at(0).subcommands.at(0).id, "Dev / Build", "make\tall\nagain"};
    const ZorvaneCommandEntity deploy{f.tree.at(1).id, "Deploy", "./ship.sh"};
    // Commands come depth first, each parent before its children, and a nested command is named by
    // its path, as in "Dev / Build".
    QCOMPARE(rows(callFromOutside("AllCommands")), ZorvaneCommandEntities({dev, build, deploy}));
    // Found through the command text, regardless of case. Over the bus the tab and the line break
    // stay as they are; only the client's listing escapes them.
    QCOMPARE(rows(callFromOutside("CommandsMatching", {QString("MAKE")})), ZorvaneCommandEntities({build}));
    // An id that no command has is no error; it finds nothing.
    const QStringList ids{uuidText(deploy.id), uuidText(QUuid::createUuid()), uuidText(dev.id).toLower()};
    // The ids are asked for as Deploy, unknown, Dev, but the answer is Dev, Deploy: it follows the
    // order of the tree, not that of the question.
    QCOMPARE(rows(callFromOutside("CommandsForIds", {ids})), ZorvaneCommandEntities({dev, deploy}));
}

void TestAppBusService::malformedIdsAreRefused_data() {
    // "ID" stands for the id of a command that exists.
    QTest::addColumn<QString>("form");
    QTest::newRow("a dash and more") << "ID-00";
    QTest::newRow("trailing text") << "IDjunk";
    QTest::newRow("a shell command behind") << "ID;touch x";
    // QUuid itself reads an id in braces, so this row shows that the service and the client accept
    // a narrower form than QUuid does.
    QTest::newRow("braces") << "{ID}";
    QTest::newRow("a prefix") << "urn:uuid:ID";
    // This text is also passed to the client as one command-line argument. Linux limits a single
    // argument to 128 KiB, so the row cannot grow much further before the child fails to start.
    QTest::newRow("a long text behind") << "ID" + QString(100'000, u'x');
}

void TestAppBusService::malformedIdsAreRefused() {
    QFETCH(QString, form);
    Fixture f;
    QVERIFY(f.service->registerService());
    const QString id = QString(form).replace(QStringLiteral("ID"), uuidText(f.tree.at(1).id));

    const QDBusMessage run = callFromOutside("RunCommand", {id, false});
    QCOMPARE(run.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // The first id is valid, yet the whole call is refused. A malformed id is an error even in a
    // list, whereas a well-formed id that no command has is merely left out, as entityQueries
    // shows.
    const QDBusMessage rows = callFromOutside("CommandsForIds", {QStringList{uuidText(f.tree.at(0).id), id}});
    QCOMPARE(rows.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // The reply quotes a bounded part of what was sent.
    for (const QDBusMessage &reply : {run, rows}) {
        QVERIFY2(reply.errorMessage().startsWith("Not a command id: "), qPrintable(reply.errorMessage()));
        // The fixed beginning takes 18 characters, which leaves at most 232 for the quoted part.
        // Only the row with 100,000 extra characters puts this to the test.
        QVERIFY2(reply.errorMessage().size() <= 250,
                 qPrintable(QString::number(reply.errorMessage().size())));
    }

    const ClientRun client = runClient({"--run", id});
    // Status 2 marks a command line the client refuses itself; status 1 is for a call that reached
    // no instance or was turned down by it.
    QCOMPARE(client.status, 2);
    QVERIFY2(client.output.contains("--run needs the id"), qPrintable(client.output));
    QVERIFY(f.sink.requests.isEmpty());
}

void TestAppBusService::refusalsSayWhy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QString usage = "usage: zorvane";
    // The only row with status 1: the command line is correct, and it is the running instance that
    // does not know the freshly made id.
    QTest::newRow("an id that names no command")
        << QStringList{"--run", uuidText(QUuid::createUuid())} << 1 << "No command has the id";
    QTest::newRow("an unknown option") << QStringList{"--frobnicate"} << 2 << usage;
    QTest::newRow("a misspelt flag") << QStringList{"--list-command"} << 2 << usage;
    // The valid flag in front must not take effect before the rest is read; the test checks
    // afterwards that no request arrived.
    QTest::newRow("an unknown option after a valid flag")
        << QStringList{"--open", "x", "--chian"} << 2 << "unknown option \"--chian\"";
    QTest::newRow("an unknown option beside a link")
        << QStringList{"zorvane://open", "--frobnicate"} << 2 << usage;
    QTest::newRow("a short option it does not know") << QStringList{"-v"} << 2 << "unknown option \"-v\"";
    QTest::newRow("a stray word") << QStringList{"foo"} << 2 << "unexpected argument \"foo\"";
    QTest::newRow("a stray word after a flag")
        << QStringList{"--open", "x", "y"} << 2 << "unexpected argument";
    QTest::newRow("two flags") << QStringList{"--list-commands", "--open"} << 2
                               << "--open cannot be given together with --list-commands";
    QTest::newRow("a flag beside a link")
        << QStringList{"--open=x", "zorvane://open"} << 2 << "links cannot be given together with --open";
    QTest::newRow("--chain alone") << QStringList{"--chain"} << 2 << "--chain goes only with --run";
    QTest::newRow("a value for a flag that takes none") << QStringList{"--help=1"} << 2 << "takes no value";
}

void TestAppBusService::refusalsSayWhy() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    Fixture f;
    QVERIFY(f.service->registerService());

    const ClientRun client = runClient(arguments);
    QCOMPARE(client.status, status);
    QVERIFY2(client.output.contains(says), qPrintable(client.output));
    // The service is running and would have recorded anything the client sent, so empty records
    // mean that the refused command line had no effect.
    QVERIFY(f.sink.requests.isEmpty());
    QVERIFY(f.openedLinks.isEmpty());
    QCOMPARE(f.reopens, 0);
    // Holds for the first row only. The same id goes straight over the bus to check the error name
    // and that the message quotes the id.
    if (arguments.first() == "--run") {
        const QDBusMessage run = callFromOutside("RunCommand", {arguments.at(1), false});
        QCOMPARE(run.errorName(), QString::fromLatin1(AppBusService::noSuchCommandError));
        QVERIFY2(run.errorMessage().contains(arguments.at(1)), qPrintable(run.errorMessage()));
        QVERIFY(f.sink.requests.isEmpty());
    }
}

void TestAppBusService::laterLaunchHandsItsLinksOver() {
    Fixture f;
    QVERIFY(f.service->registerService());
    // Four arguments lead to one delivery of two links. The option for interface tests does not
    // count as a link or stop the hand-over, the upper-case scheme is accepted and kept as
    // written, and the link with the unknown action is dropped while the status stays 0.
    const ClientRun run = runClient(
        {"--uitest-open-popover", "zorvane://run?name=Deploy", "ZORVANE://open", "zorvane://nonsense"});
    QCOMPARE(run.status, 0);
    QCOMPARE(f.openedLinks, QList<QStringList>({{"zorvane://run?name=Deploy", "ZORVANE://open"}}));
    QCOMPARE(f.reopens, 0);
}

void TestAppBusService::laterLaunchWithoutLinksReopens() {
    Fixture f;
    QVERIFY(f.service->registerService());
    QCOMPARE(runClient({}).status, 0);
    QCOMPARE(f.reopens, 1);
    QVERIFY(f.openedLinks.isEmpty());
}

void TestAppBusService::flagsCallTheRunningInstance() {
    Fixture f;
    QVERIFY(f.service->registerService());
    const QString dev = uuidText(f.tree.at(0).id);
    const QString build = uuidText(f.tree.at(0).subcommands.at(0).id);
    const QString deploy = uuidText(f.tree.at(1).id);

    ClientRun run = runClient({"--list-commands"});
    QCOMPARE(run.status, 0);
    // Tabs and line breaks inside a field are escaped, so that every command stays one line.
    QCOMPARE(run.output, dev + "\tDev\tcd ~/dev\n" + build + "\tDev / Build\tmake\\tall\\nagain\n" + deploy +
                             "\tDeploy\t./ship.sh\n");
    // The filter also looks at the command text: "ship" appears in "./ship.sh" but not in the name
    // Deploy.
    run = runClient({"--list-commands", "ship"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, deploy + "\tDeploy\t./ship.sh\n");

    run = runClient({"--list-commands=ship"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, deploy + "\tDeploy\t./ship.sh\n");

    QCOMPARE(runClient({"--run", deploy, "--chain"}).status, 0);
    QCOMPARE(runClient({"--open", "  x"}).status, 0);
    QCOMPARE(runClient({"--open"}).status, 0);
    // --chain may stand before or after --run, and the id may follow an equals sign; the request
    // is the same as the one from the first run above.
    QCOMPARE(runClient({"--chain", "--run=" + deploy}).status, 0);
    // With the equals sign a value may begin with a dash; it arrives as the search text "-x" and
    // is not read as an option.
    QCOMPARE(runClient({"--open=-x"}).status, 0);
    using R = ExternalRunRequest;
    // Five requests for five client runs. The listings before them leave no request with the
    // delegate.
    const QList<R> expected{
        {R::Run{R::Id{f.tree.at(1).id}, CommandRunKind::chain, {}}, R::Source::shortcuts},
        {R::Open{QString("  x")}, R::Source::shortcuts},
        {R::Open{std::nullopt}, R::Source::shortcuts},
        {R::Run{R::Id{f.tree.at(1).id}, CommandRunKind::chain, {}}, R::Source::shortcuts},
        {R::Open{QString("-x")}, R::Source::shortcuts},
    };
    QCOMPARE(f.sink.requests, expected);

    run = runClient({"--run"});
    QCOMPARE(run.status, 2);
    QVERIFY2(run.output.contains("--run needs the id"), qPrintable(run.output));

    // A refused call is reported, not taken for success.
    f.service->setAllowedUid(::getuid() + 1);
    // The client does not fall back to becoming the application here: an instance exists, so the
    // refusal ends the run with status 1 and not with becomesTheApplication.
    run = runClient({"zorvane://open"});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.output.contains("call to the running instance failed"), qPrintable(run.output));
}

void TestAppBusService::aRunThatNeverStartsFailsTheClient() {
    // The delegate answers only once the run has begun, or with the reason it never does.
    struct StartingSink final : ExternalRequestSink {
        // Empty means that the run began; a text is the reason it did not.
        std::optional<QString> failure;
        QList<ExternalRunRequest> requests;
        void handleExternalRequest(const ExternalRunRequest &request) override { requests.append(request); }
        void handleExternalRequest(const ExternalRunRequest &request, RunStartReport onStart) override {
            requests.append(request);
            // Answers from the event loop after the call has returned, so the reply on the bus has
            // to wait for the report. The reason is copied at the time of the request, and a later
            // change to the member does not alter an answer already on its way.
            QTimer::singleShot(50, [onStart, failure = failure] { onStart(failure); });
        }
    } sink;
    Fixture f;
    // Replaces the fixture's service before any name is claimed, so that requests go to the sink
    // above. That sink is declared before the fixture and therefore outlives this service.
    f.service = std::make_unique<AppBusService>(
        QDBusConnection::sessionBus(),
        IntentEnvironment{[&f] { return f.store.get(); },
                          [&sink]() -> ExternalRequestSink * { return &sink; }});
    QVERIFY(f.service->registerService());
    const QString deploy = uuidText(f.tree.at(1).id);

    sink.failure = QStringLiteral("Ghostty is not installed.");
    ClientRun run = runClient({"--run=" + deploy});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.output.contains("did not start: Ghostty is not installed."), qPrintable(run.output));
    const QDBusMessage reply = callFromOutside("RunCommand", {deploy, false});
    QCOMPARE(reply.errorName(), QString::fromLatin1(AppBusService::runNotStartedError));

    // From here on the delegate reports a start. The client then ends with 0 and prints nothing.
    sink.failure.reset();
    run = runClient({"--run", deploy});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.output.isEmpty(), qPrintable(run.output));
    // Two failed runs and one that started, counting the direct call over the bus: a failure is
    // not tried again.
    QCOMPARE(sink.requests.size(), 3);
}

void TestAppBusService::helpAndVersionAnswerWithoutStartingAnything_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    QTest::newRow("--help") << QStringList{"--help"} << "usage: zorvane";
    QTest::newRow("-h") << QStringList{"-h"} << "--list-commands[=TEXT]";
    // Help is given although --open with its text is a valid request of its own.
    QTest::newRow("--help wins over a flag") << QStringList{"--open", "x", "--help"} << "usage: zorvane";
    QTest::newRow("--version") << QStringList{"--version"} << "zorvane " ZORVANE_TEST_VERSION;
}

void TestAppBusService::helpAndVersionAnswerWithoutStartingAnything() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    // With the name free, the answers below cannot come from a running instance.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(AppBusService::serviceName));
    const ClientRun run = runClient(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.output.startsWith(says) || run.output.contains(says), qPrintable(run.output));
    // The function takes the full argument list, so the program name goes in front as in a real
    // launch.
    QVERIFY(AppCommandLine::hasClientFlag(QStringList{"zorvane"} + arguments));
}

void TestAppBusService::withoutRunningInstance() {
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(AppBusService::serviceName));
    // runAsClient gives no status when there is nobody to hand over to, and main() turns that into
    // this value. A bare launch and a launch with links both go on to become the application.
    QCOMPARE(runClient({}).status, becomesTheApplication);
    QCOMPARE(runClient({"zorvane://open"}).status, becomesTheApplication);
    // An option it does not know is refused before anything starts, whether or not Zorvane runs.
    const ClientRun unknown = runClient({"--frobnicate"});
    QCOMPARE(unknown.status, 2);
    QVERIFY2(unknown.output.contains("usage: zorvane"), qPrintable(unknown.output));
    for (const QStringList &refused : {QStringList{"-v"}, QStringList{"foo"}, QStringList{"--chain"},
                                       QStringList{"--list-commands", "--open"}}) {
        QCOMPARE(runClient(refused).status, 2);
        // True for a stray word and an unknown short option too, not just for flags the client
        // knows.
        QVERIFY(AppCommandLine::hasClientFlag(QStringList{"zorvane"} + refused));
    }
    // These are valid, but only a running instance can answer them. They end with status 1 and a
    // message, where a link would have started the application.
    for (const QStringList &flag : {QStringList{"--list-commands"}, QStringList{"--open", "x"},
                                    QStringList{"--run", uuidText(QUuid::createUuid())}}) {
        const ClientRun run = runClient(flag);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.output.contains("Zorvane is not running"), qPrintable(run.output));
    }
}

int main(int argc, char *argv[]) {
    // Decided before anything of Qt Test exists, because the child's arguments are meant for the
    // client and qExec would read them as its own options.
    if (qEnvironmentVariableIsSet(clientVariable)) {
        QCoreApplication app(argc, argv);
        return AppCommandLine::runAsClient(app.arguments()).value_or(becomesTheApplication);
    }
    QCoreApplication app(argc, argv);
    TestAppBusService test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appbusservice.moc"
