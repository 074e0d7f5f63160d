/*
 * Sends run and open requests to ExternalRequestHandler and checks where each one ends up: run at
 * once, handed to the popover, reported as not found, queued or ignored. A direct run goes from
 * the handler through the store to a fake runner, which records the shell line. A hand-over
 * appears as a value on the keyboard bridge together with one more showing counted by the fake
 * host. Each test builds its own Harness, so no store, bridge or counter is shared between tests.
 * Runs reach the runner on a pool thread, which is why tests wait for recorded lines instead of
 * reading them straight after the request.
 */
#include "app/ExternalRequestHandler.h"
#include "app/PopoverHost.h"
#include "app/PopoverKeyboardBridge.h"
#include "core/l10n/L10n.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "core/store/StoreFixture.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Answers every run at once: with a failure while one is set, else with success. Called from a pool
// thread.
class FakeRunner final : public TerminalRunner {
public:
    // The base class gets only the registry. The override below uses none of the base's services,
    // so the null ones are not touched by it.
    explicit FakeRunner(BackgroundJobRegistry &registry)
        : TerminalRunner(nullptr, Services{nullptr, nullptr, &registry}) {}

    // Returns a copy made under the lock, because the test thread reads while a pool thread may be
    // appending.
    QStringList lines() const {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }
    // The failure stays set for all later runs of this runner, so a test sets it before it sends
    // the request.
    void failWith(const TerminalRunnerError &error) {
        QMutexLocker locker(&m_mutex);
        m_failure = error;
    }

    QFuture<TerminalRunOutcome> executePreparedCommand(const QString &shellCommand, TargetTerminal,
                                                       ExecutionMode, const std::optional<QString> &,
                                                       const QString &, bool) const override {
        QMutexLocker locker(&m_mutex);
        // The line is recorded before the failure is looked at, so a run that fails is listed as
        // well.
        m_lines.append(shellCommand);
        if (m_failure)
            return QtFuture::makeReadyFuture(
                TerminalRunOutcome(std::unexpected(TerminalRunFailure(*m_failure))));
        // The future is already finished when it is returned, so a run takes no longer than the
        // store needs to pick up its result.
        return QtFuture::makeReadyFuture(TerminalRunOutcome(TerminalRunResult{}));
    }

private:
    mutable QMutex m_mutex;
    // Mutable because the overridden method is const and still has to record what it was given.
    mutable QStringList m_lines;
    std::optional<TerminalRunnerError> m_failure;
};

// Stands in for the popover's owner. Setting `popover` to false makes the handler queue its
// requests, and `shown` counts how often it asked for the popover.
class FakeHost final : public PopoverHost {
public:
    bool popover = true;
    int shown = 0;

    bool hasPopover() const override { return popover; }
    void ensurePopoverShown() override { ++shown; }
};

// The number is padded to twelve decimal digits, so 7 gives 00000000-0000-4000-8000-000000000007
// and 10 ends in 10, not in a hexadecimal a.
QUuid fixedId(int n) {
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

CommandItem command(int id, const QString &name, const QString &text, bool confirm = false,
                    const QList<CommandItem> &children = {}) {
    CommandItem item;
    item.id = fixedId(id);
    item.name = name;
    item.command = text;
    item.requiresConfirmation = confirm;
    item.subcommands = children;
    return item;
}

// Deploy 1, Danger 2 (asks), Greet 3 ({{who}}), Hello 4 ({{who:world}}), Ping 5 ({{host}}, remembered),
// Ops 6 (asks) > Restart 7, Safe 8 > A 9, B 10.
QList<CommandItem> tree() {
    // Ops asks for confirmation while its child Restart does not. This difference lets the rows
    // below tell a chain run from a run of the command alone.
    return {command(1, "Deploy", "echo deploy"),
            command(2, "Danger", "echo danger", true),
            command(3, "Greet", "echo {{who}}"),
            command(4, "Hello", "echo {{who:world}}"),
            command(5, "Ping", "ping {{host}}"),
            command(6, "Ops", "echo ops", true, {command(7, "Restart", "echo restart")}),
            command(8, "Safe", "echo safe", false, {command(9, "A", "echo a"), command(10, "B", "echo b")})};
}

// A store on a private file with a fake runner, the bridge, a fake host and a clock the test sets.
struct Harness : StoreFixture::StoreOnFile {
    // Members are built in this order: the runner's constructor takes the registry, and the
    // handler takes references to the bridge and the host. The handler therefore stays last.
    BackgroundJobRegistry registry;
    std::shared_ptr<FakeRunner> runner = std::make_shared<FakeRunner>(registry);
    PopoverKeyboardBridge bridge;
    FakeHost host;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<ExternalRequestHandler> handler;

    Harness() {
        open(tree(), runner, &registry);
        // Gives Ping its remembered value, so that ping {{host}} can become ping prod without
        // asking.
        store->setLastVariableValues({{QStringLiteral("host"), QStringLiteral("prod")}});
        // The clock reads `now` on each call, so a test moves time by assigning to it. The lambda
        // holds the address of this Harness, which must therefore stay where it was built.
        handler = std::make_unique<ExternalRequestHandler>(*store, bridge, host, [this] { return now; });
    }
    // The handler uses the store, and the store follows the registry and the runner.
    ~Harness() {
        // The store is inherited, and C++ destroys a base only after the members declared here.
        // Without these resets the store would outlive the registry and the runner. The handler
        // goes first because it holds a reference to the store.
        handler.reset();
        store.reset();
    }
};

// The three ways a run request can end; runRequests has one block of checks for each.
enum class Outcome { runsAtOnce, handedOver, notFound };

// The source is overwritten after parsing, so one link text can be tested both as a link and as a
// desktop action. A text that does not parse is a mistake in the test itself and aborts the
// program.
ExternalRunRequest parsed(const QString &link, ExternalRunRequest::Source source) {
    std::optional<ExternalRunRequest> request = ExternalRunRequest::fromUrl(QUrl(link));
    if (!request)
        qFatal("not a link: %s", qPrintable(link));
    request->source = source;
    return *request;
}

const auto fromLink = ExternalRunRequest::Source::link;
const auto fromShortcuts = ExternalRunRequest::Source::shortcuts;

} // namespace

// These let the two types be used as test data columns. The macro has to stand outside any
// namespace, hence its place after the closing brace above.
Q_DECLARE_METATYPE(ExternalRunRequest::Source)
Q_DECLARE_METATYPE(Outcome)

class TestExternalRequestHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runRequests_data();
    void runRequests();
    void shellSpecialCharacters_data();
    void shellSpecialCharacters();
    void openShowsThePopoverWithTheSearch();
    void requestsBeforeThePopoverAreQueuedInOrder();
    void malformedLinksAreIgnored();
    void theSameRequestTwiceIsHandedOverTwice();
    void failedDirectRunShowsThePopover();
};

// The banner texts below are compared word for word in English, so the language must not depend on
// the machine.
void TestExternalRequestHandler::initTestCase() {
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
}

// Columns that do not matter for a row's outcome carry fillers: no lines, id 0, false or an empty
// message. The checks for that outcome do not read them, so a filler is not an expectation.
void TestExternalRequestHandler::runRequests_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<ExternalRunRequest::Source>("source");
    QTest::addColumn<bool>("allowDirectLinkRuns");
    QTest::addColumn<Outcome>("outcome");
    // Runs at once: the lines the runner gets. Handed over: the command and the forced confirmation.
    // Not found: the banner text.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("handedOverId");
    QTest::addColumn<bool>("requireConfirmation");
    QTest::addColumn<QString>("message");

    const QString deploy = "zorvane://run?id=" + fixedId(1).toString(QUuid::WithoutBraces);
    QTest::newRow("intent of a plain command runs at once, direct link runs off")
        << deploy << fromShortcuts << false << Outcome::runsAtOnce << QStringList{"echo deploy"} << 0 << false
        << QString();
    // The only row that expects a forced confirmation: Deploy itself does not ask, so the request
    // has to carry the need to the popover.
    QTest::newRow("the same link with direct link runs off asks first")
        << deploy << fromLink << false << Outcome::handedOver << QStringList() << 1 << true << QString();
    QTest::newRow("the same link with direct link runs on runs at once")
        << deploy << fromLink << true << Outcome::runsAtOnce << QStringList{"echo deploy"} << 0 << false
        << QString();
    // The link writes danger and the command is called Danger, so this row also relies on names
    // being matched without regard to case.
    QTest::newRow("link to a command that asks: handed over, the popover finds the need itself")
        << "zorvane://run?name=danger" << fromLink << true << Outcome::handedOver << QStringList() << 2
        << false << QString();
    QTest::newRow("intent of a command that asks is handed over")
        << "zorvane://run?name=Danger" << fromShortcuts << false << Outcome::handedOver << QStringList() << 2
        << false << QString();
    // The value for `other` does not fill {{who}}, and nothing is remembered for it, so the
    // popover has to ask. The unused value must still arrive there with the hand-over.
    QTest::newRow("variable without any value: handed over with the link's own values")
        << "zorvane://run?name=Greet&other=x" << fromLink << true << Outcome::handedOver << QStringList() << 3
        << false << QString();
    QTest::newRow("variable from the link runs at once")
        << "zorvane://run?name=Greet&who=Ann-Lee" << fromLink << true << Outcome::runsAtOnce
        << QStringList{"echo Ann-Lee"} << 0 << false << QString();
    QTest::newRow("default value fills the variable")
        << "zorvane://run?name=Hello" << fromLink << true << Outcome::runsAtOnce << QStringList{"echo world"}
        << 0 << false << QString();
    QTest::newRow("remembered value fills the variable")
        << "zorvane://run?name=Ping" << fromLink << true << Outcome::runsAtOnce << QStringList{"ping prod"}
        << 0 << false << QString();
    // A chain takes in the commands above the target, so the need to confirm on Ops counts
    // although Restart is the one handed over, as id 7 with Ops as its parent path.
    QTest::newRow("chain whose ancestor asks is handed over")
        << "zorvane://run?name=Ops/Restart&chain" << fromLink << true << Outcome::handedOver << QStringList()
        << 7 << false << QString();
    QTest::newRow("that command alone runs at once")
        << "zorvane://run?name=Ops/Restart" << fromLink << true << Outcome::runsAtOnce
        << QStringList{"echo restart"} << 0 << false << QString();
    // Here the folder itself is handed over, so the id is 6 and the parent path is empty.
    QTest::newRow("all of a folder that asks is handed over")
        << "zorvane://run?name=Ops&all" << fromLink << true << Outcome::handedOver << QStringList() << 6
        << false << QString();
    // Two lines are expected, in the order of the sub-commands. The folder's own echo safe is not
    // among them.
    QTest::newRow("all of a plain folder runs each sub-command")
        << "zorvane://run?name=Safe&all" << fromLink << true << Outcome::runsAtOnce
        << QStringList{"echo a", "echo b"} << 0 << false << QString();
    QTest::newRow("intent chain of a top-level command is the command alone")
        << deploy + "&chain" << fromShortcuts << false << Outcome::runsAtOnce << QStringList{"echo deploy"}
        << 0 << false << QString();
    QTest::newRow("missing id: the banner names the upper-case id")
        << "zorvane://run?id=abcdef00-0000-4000-8000-00000000000a" << fromLink << true << Outcome::notFound
        << QStringList() << 0 << false
        << QString("No command found for “ABCDEF00-0000-4000-8000-00000000000A”.");
    // Ops exists, but a path counts only when each of its names is found. The popover must not
    // fall back to the folder.
    QTest::newRow("missing names: the banner joins them")
        << "zorvane://run?name=Ops/Nope" << fromShortcuts << true << Outcome::notFound << QStringList() << 0
        << false << QString("No command found for “Ops / Nope”.");
}

void TestExternalRequestHandler::runRequests() {
    QFETCH(QString, url);
    QFETCH(ExternalRunRequest::Source, source);
    QFETCH(bool, allowDirectLinkRuns);
    QFETCH(Outcome, outcome);
    QFETCH(QStringList, lines);
    QFETCH(int, handedOverId);
    QFETCH(bool, requireConfirmation);
    QFETCH(QString, message);

    Harness h;
    // Set before the request is sent, because the handler decides on the spot whether a link may
    // run directly.
    h.store->setAllowDirectLinkRuns(allowDirectLinkRuns);
    const ExternalRunRequest request = parsed(url, source);
    h.handler->handleExternalRequest(request);
    // Checked before the outcomes part ways: a request is stamped even when its command is not
    // found.
    QCOMPARE(h.handler->lastExternalRequestAt(), std::optional<QDateTime>(h.now));

    switch (outcome) {
    case Outcome::runsAtOnce: {
        // Waiting for the number of lines first also makes the index in the loop below valid.
        QTRY_COMPARE(h.runner->lines().size(), lines.size());
        // Only the end of each line is compared, so text placed in front of the command does not
        // matter here.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(h.runner->lines().at(i).endsWith(lines.at(i)), qPrintable(h.runner->lines().at(i)));
        // The host is checked only after the run is over, so a popover shown at the end of the run
        // would be noticed too.
        QTRY_VERIFY(!h.store->runningCommandID());
        QCOMPARE(h.host.shown, 0);
        QVERIFY(!h.bridge.externalRun());
        break;
    }
    case Outcome::handedOver: {
        QCOMPARE(h.host.shown, 1);
        const auto handOver = h.bridge.externalRun();
        QVERIFY(handOver);
        // std::get throws if the action is not a run, so a row with this outcome needs a run link.
        const auto &run = std::get<ExternalRunRequest::Run>(request.action);
        QCOMPARE(handOver->itemID, fixedId(handedOverId));
        // Restart, id 7, is the only handed-over command in the table that lies inside a folder. A
        // new row with another nested command needs its parents added here.
        const QList<QUuid> parentPath = handedOverId == 7 ? QList<QUuid>{fixedId(6)} : QList<QUuid>{};
        QCOMPARE(handOver->parentPath, parentPath);
        QCOMPARE(handOver->kind, run.kind);
        QCOMPARE(handOver->variables, run.variables);
        QCOMPARE(handOver->requireConfirmation, requireConfirmation);
        QVERIFY(!handOver->token.isNull());
        break;
    }
    case Outcome::notFound:
        QCOMPARE(h.store->externalErrorMessage(), std::optional<QString>(message));
        QCOMPARE(h.host.shown, 1);
        QVERIFY(!h.bridge.externalRun());
        break;
    }
    if (outcome != Outcome::runsAtOnce) {
        // Lets the event loop turn once before looking, so that a run started by mistake has a
        // chance to show up.
        QTest::qWait(0);
        QVERIFY(h.runner->lines().isEmpty());
        QVERIFY(!h.store->runningCommandID());
    }
}

void TestExternalRequestHandler::shellSpecialCharacters_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<ExternalRunRequest::Source>("source");
    QTest::addColumn<bool>("runsAtOnce");

    // Blanks split words, so a value with one can hand the command arguments of its own.
    const char *const shownFirst[] = {"a;b",   "a|b",  "a&b",      "$HOME",     "`id`",  "a\nb", "a\rb",
                                      "<in",   ">out", "a'b",      "a\"b",      "$(id)", "a\\b", "*",
                                      "~root", "#x",   "a\u2028b", "a\x1b[2Jb", "x /",   "a\tb"};
    for (const char *value : shownFirst)
        QTest::newRow(qPrintable("link value " + QString::fromUtf8(value).toHtmlEscaped()))
            << QString::fromUtf8(value) << fromLink << false;
    // None of these characters splits a word or starts an expansion in the place where it stands,
    // so the value may run without being shown.
    QTest::newRow("plain punctuation runs at once") << "v1.2.3-rc_1,x:y@z/w+=%" << fromLink << true;
    // Desktop actions bring no link values; only what a link supplies is checked.
    QTest::newRow("a value that is not from a link") << "a;b" << fromShortcuts << true;
}

// Link values go into the shell line as they are, so one that the shell treats specially is shown
// before anything runs, even with direct link runs on.
void TestExternalRequestHandler::shellSpecialCharacters() {
    QFETCH(QString, value);
    QFETCH(ExternalRunRequest::Source, source);
    QFETCH(bool, runsAtOnce);

    Harness h;
    h.store->setAllowDirectLinkRuns(true);
    // The request is built by hand rather than parsed from a link, so control characters and
    // percent signs reach the handler exactly as the row gives them, with no URL decoding in
    // between.
    const ExternalRunRequest request{ExternalRunRequest::Run{ExternalRunRequest::NamePath{{"Greet"}},
                                                             CommandRunKind::single,
                                                             {{"who", value}}},
                                     source};
    h.handler->handleExternalRequest(request);
    if (runsAtOnce) {
        QTRY_COMPARE(h.runner->lines().size(), 1);
        // The value stands in the line without added quotes: a;b from a desktop action gives echo
        // a;b.
        QVERIFY(h.runner->lines().first().endsWith("echo " + value));
        QCOMPARE(h.host.shown, 0);
        return;
    }
    QCOMPARE(h.host.shown, 1);
    QVERIFY(h.bridge.externalRun());
    // Direct link runs are on and Greet does not ask, so only the value can be the cause of this
    // forced confirmation.
    QVERIFY(h.bridge.externalRun()->requireConfirmation);
    QCOMPARE(h.bridge.externalRun()->variables.value("who"), value);
    QTest::qWait(0);
    QVERIFY(h.runner->lines().isEmpty());

    // Any value the link brings counts, also one that no placeholder uses.
    Harness unused;
    // A fresh harness, because the bridge of the first one already holds a hand-over. Deploy has
    // no placeholder, so `note` never becomes part of its shell line and must be held back all the
    // same.
    unused.store->setAllowDirectLinkRuns(true);
    unused.handler->handleExternalRequest({ExternalRunRequest::Run{ExternalRunRequest::NamePath{{"Deploy"}},
                                                                   CommandRunKind::single,
                                                                   {{"note", value}}},
                                           fromLink});
    QVERIFY(unused.bridge.externalRun() && unused.bridge.externalRun()->requireConfirmation);
}

void TestExternalRequestHandler::openShowsThePopoverWithTheSearch() {
    Harness h;
    // The text decodes to git with a blank on each side, and a search from a link is trimmed to
    // git.
    h.handler->handleLink("zorvane://open?search=%20git%20");
    QCOMPARE(h.host.shown, 1);
    QCOMPARE(h.bridge.externalSearch(), std::optional<QString>("git"));

    // The popover takes the text and writes absent back; a second open without search is one more opening.
    h.bridge.setExternalSearch(std::nullopt);
    // The spy starts after the reset above, so it counts only what the next request changes.
    QSignalSpy searches(&h.bridge, &PopoverKeyboardBridge::externalSearchChanged);
    h.handler->handleExternalRequest({ExternalRunRequest::Open{}, fromShortcuts});
    QCOMPARE(h.host.shown, 2);
    QCOMPARE(h.bridge.externalSearch(), std::nullopt);
    // Setting absent over absent is no change and sends no signal. The opening can be seen only in
    // the host's count.
    QCOMPARE(searches.count(), 0);

    // An intent's text is passed on untrimmed.
    h.handler->handleExternalRequest({ExternalRunRequest::Open{QString("  ls ")}, fromShortcuts});
    QCOMPARE(h.bridge.externalSearch(), std::optional<QString>("  ls "));
}

void TestExternalRequestHandler::requestsBeforeThePopoverAreQueuedInOrder() {
    Harness h;
    h.store->setAllowDirectLinkRuns(true);
    // Without a popover even a run that needs no confirmation has to wait, as the checks below
    // show for Deploy.
    h.host.popover = false;
    h.handler->handleLink("zorvane://run?name=Deploy");
    h.now = h.now.addSecs(1);
    h.handler->handleLink("zorvane://open?search=x");
    // The stamp is set on arrival, not on handling: the second request came at 12:00:01 and is
    // still in the queue.
    QCOMPARE(h.handler->lastExternalRequestAt(), std::optional<QDateTime>(h.now));
    QTest::qWait(0);
    QCOMPARE(h.host.shown, 0);
    QVERIFY(h.runner->lines().isEmpty());
    QVERIFY(!h.bridge.externalSearch());

    h.host.popover = true;
    // Taking the requests also empties the queue, so the caller now holds the only copy and has to
    // replay it.
    const QList<ExternalRunRequest> queued = h.handler->takeQueuedRequests();
    QCOMPARE(queued.size(), 2);
    QCOMPARE(queued.at(0), parsed("zorvane://run?name=Deploy", fromLink));
    QCOMPARE(queued.at(1), parsed("zorvane://open?search=x", fromLink));
    QVERIFY(h.handler->takeQueuedRequests().isEmpty());

    // Replaying stamps each request again and handles it now.
    h.now = h.now.addSecs(5);
    for (const ExternalRunRequest &request : queued)
        h.handler->handleExternalRequest(request);
    // The replay happens at 12:00:06, which replaces the stamp from the time of queueing.
    QCOMPARE(h.handler->lastExternalRequestAt(), std::optional<QDateTime>(h.now));
    QTRY_COMPARE(h.runner->lines().size(), 1);
    QCOMPARE(h.bridge.externalSearch(), std::optional<QString>("x"));
}

void TestExternalRequestHandler::malformedLinksAreIgnored() {
    Harness h;
    // In order: another scheme, an unknown action, a run without a target, a name path of blanks
    // only, an empty text, and an address whose bracket is never closed.
    for (const char *text : {"other://run?name=Deploy", "zorvane://launch?name=Deploy", "zorvane://run",
                             "zorvane://run?name=%20/%20", "", "http://[::1"}) {
        h.handler->handleLink(text);
    }
    // An ignored link leaves no stamp either, unlike a well-formed one whose command is not found.
    QVERIFY(!h.handler->lastExternalRequestAt());
    QCOMPARE(h.host.shown, 0);
    QVERIFY(!h.store->externalErrorMessage());
}

// The harness leaves direct link runs at the store's default, and the test needs that to be off,
// or Deploy would run instead of being handed over.
void TestExternalRequestHandler::theSameRequestTwiceIsHandedOverTwice() {
    Harness h;
    QSignalSpy handOvers(&h.bridge, &PopoverKeyboardBridge::externalRunChanged);
    h.handler->handleLink("zorvane://run?name=Deploy");
    // The token is copied now, because the second link replaces the hand-over on the bridge.
    const QUuid first = h.bridge.externalRun()->token;
    h.handler->handleLink("zorvane://run?name=Deploy");
    QCOMPARE(handOvers.count(), 2);
    // Command and values are the same both times. The new token is what tells the second hand-over
    // from the first.
    QVERIFY(h.bridge.externalRun()->token != first);
    QCOMPARE(h.host.shown, 2);
}

void TestExternalRequestHandler::failedDirectRunShowsThePopover() {
    Harness h;
    h.runner->failWith(TerminalRunnerError::emptyCommand());
    // A desktop action runs Deploy at once whatever the setting for links, so the failure comes
    // from the runner.
    h.handler->handleExternalRequest(parsed("zorvane://run?name=Deploy", fromShortcuts));
    QTRY_VERIFY(h.store->lastError());
    // The popover comes up only once the run has failed, so both checks wait. It is there to show
    // the error, and no run is handed over to be started again.
    QTRY_COMPARE(h.host.shown, 1);
    QVERIFY(!h.bridge.externalRun());
}

QTEST_GUILESS_MAIN(TestExternalRequestHandler)
#include "tst_externalrequesthandler.moc"
