/*
 * Checks how the command tree becomes a list of entities and how performed intents become external
 * requests. Each test builds its own fixture, whose environment gives the query a store to read
 * and the intents a sink that keeps what they hand over. Query results are compared with the
 * fixture's tree, so ids, path names and order must all agree with it. The intent tests announce
 * the expected log line first, then perform, then compare the recorded requests in order.
 */
#include "IntentTestSupport.h"

#include "app/OpenZorvaneIntent.h"
#include "app/RunZorvaneCommandIntent.h"
#include "app/ZorvaneCommandQuery.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "core/store/StoreFixture.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using IntentTestSupport::command;
using IntentTestSupport::RecordingSink;

// Dev (cd ~/dev) > Build (make all), Deploy (./ship.sh), on a private file.
struct Fixture : StoreFixture::StoreOnFile {
    // One root with a child and one without is the smallest tree that shows both joined paths and
    // order; the accessors below index into exactly this shape.
    QList<CommandItem> tree{command("Dev", "cd ~/dev", {command("Build", "make all")}),
                            command("Deploy", "./ship.sh")};
    RecordingSink sink;

    Fixture() { open(tree); }
    // Both callbacks capture this fixture, so it must outlive every query or intent that uses the
    // environment. They fetch the store and sink when called, which lets a test replace either one
    // alone.
    IntentEnvironment environment() {
        return {[this] { return store.get(); }, [this]() -> ExternalRequestSink * { return &sink; }};
    }
    const CommandItem &dev() const { return tree.at(0); }
    const CommandItem &build() const { return tree.at(0).subcommands.at(0); }
    const CommandItem &deploy() const { return tree.at(1); }
};

// Keeps order and duplicates, so a comparison of names also catches a misplaced or repeated
// entity.
QStringList pathNames(const ZorvaneCommandEntities &entities) {
    QStringList names;
    for (const ZorvaneCommandEntity &entity : entities)
        names.append(entity.pathName);
    return names;
}

} // namespace

class TestZorvaneIntents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entitiesFollowTheTreeFoldersIncluded();
    void entitiesByIdKeepTreeOrder();
    void matching_data();
    void matching();
    void withoutStoreThereAreNoEntities();
    void runHandsAnIdRequestToTheDelegate();
    void openPassesTheSearchUntrimmed();
    void withoutDelegateNothingHappens();
};

// A folder comes before its sub-commands, and those come before the next root: Dev, Dev / Build,
// Deploy.
void TestZorvaneIntents::entitiesFollowTheTreeFoldersIncluded() {
    Fixture f;
    const ZorvaneCommandQuery query(f.environment());
    const ZorvaneCommandEntities expected{{f.dev().id, "Dev", "cd ~/dev"},
                                          {f.build().id, "Dev / Build", "make all"},
                                          {f.deploy().id, "Deploy", "./ship.sh"}};
    QCOMPARE(query.allEntities(), expected);
    QCOMPARE(query.suggestedEntities(), expected);
}

void TestZorvaneIntents::entitiesByIdKeepTreeOrder() {
    Fixture f;
    const ZorvaneCommandQuery query(f.environment());
    // Deploy is asked for first and twice, with an unknown id between. The result is Build, then
    // Deploy: tree order wins, the duplicate collapses and the unknown id is dropped without an
    // error.
    const QList<QUuid> ids{f.deploy().id, QUuid::createUuid(), f.build().id, f.deploy().id};
    QCOMPARE(pathNames(query.entities(ids)), QStringList({"Dev / Build", "Deploy"}));
    QVERIFY(query.entities(QList<QUuid>{}).isEmpty());
}

void TestZorvaneIntents::matching_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("path name, ignoring case") << "BUILD" << QStringList{"Dev / Build"};
    QTest::newRow("a folder's name finds its sub-commands too") << "dev" << QStringList{"Dev", "Dev / Build"};
    QTest::newRow("only the shell command holds it") << "ship.sh" << QStringList{"Deploy"};
    // The text spans the separator: the end of "Dev", then " / ", then the start of "Build" in
    // another case. Matching the names one by one would miss it.
    QTest::newRow("the joined path") << "v / b" << QStringList{"Dev / Build"};
    QTest::newRow("nothing") << "rsync" << QStringList{};
}

void TestZorvaneIntents::matching() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    Fixture f;
    QCOMPARE(pathNames(ZorvaneCommandQuery(f.environment()).entities(text)), found);
}

void TestZorvaneIntents::withoutStoreThereAreNoEntities() {
    Fixture f;
    IntentEnvironment environment = f.environment();
    environment.store = [] { return static_cast<CommandStore *>(nullptr); };
    const ZorvaneCommandQuery query(environment);
    QVERIFY(query.allEntities().isEmpty());
    QVERIFY(query.entities(QStringLiteral("Dev")).isEmpty());
    // This id does exist in the tree, so the empty result comes from the null store and not from a
    // failed lookup.
    QVERIFY(query.entities(QList<QUuid>{f.dev().id}).isEmpty());
}

void TestZorvaneIntents::runHandsAnIdRequestToTheDelegate() {
    Fixture f;
    const ZorvaneCommandEntity deploy{f.deploy().id, "Deploy", "./ship.sh"};
    // Must precede the perform call. Each call covers one message, and the test fails if that
    // message never comes, so the log text is checked too.
    QTest::ignoreMessage(QtInfoMsg, "RunZorvaneCommandIntent perform, delegate=true");
    RunZorvaneCommandIntent{deploy, false}.perform(f.environment());
    QTest::ignoreMessage(QtInfoMsg, "RunZorvaneCommandIntent perform, delegate=true");
    RunZorvaneCommandIntent{deploy, true}.perform(f.environment());

    // The intent's flag picks the kind: false gives single, true gives chain. The names in the
    // entity don't reach the request, only its id does.
    const auto request = [&](CommandRunKind kind) {
        return ExternalRunRequest{ExternalRunRequest::Run{ExternalRunRequest::Id{f.deploy().id}, kind, {}},
                                  ExternalRunRequest::Source::shortcuts};
    };
    QCOMPARE(f.sink.requests,
             QList<ExternalRunRequest>({request(CommandRunKind::single), request(CommandRunKind::chain)}));
}

void TestZorvaneIntents::openPassesTheSearchUntrimmed() {
    Fixture f;
    QTest::ignoreMessage(QtInfoMsg, "OpenZorvaneIntent perform, delegate=true");
    OpenZorvaneIntent{QStringLiteral("  git ")}.perform(f.environment());
    QTest::ignoreMessage(QtInfoMsg, "OpenZorvaneIntent perform, delegate=true");
    // An intent without a search yields no value at all, which differs from an empty string.
    OpenZorvaneIntent{}.perform(f.environment());
    const auto open = [](std::optional<QString> search) {
        return ExternalRunRequest{ExternalRunRequest::Open{std::move(search)},
                                  ExternalRunRequest::Source::shortcuts};
    };
    QCOMPARE(f.sink.requests,
             QList<ExternalRunRequest>({open(QStringLiteral("  git ")), open(std::nullopt)}));
}

void TestZorvaneIntents::withoutDelegateNothingHappens() {
    Fixture f;
    IntentEnvironment environment = f.environment();
    // The sink still exists in the fixture but can't be reached through this environment, so its
    // empty list shows that nothing was handed over.
    environment.delegate = [] { return static_cast<ExternalRequestSink *>(nullptr); };
    QTest::ignoreMessage(QtInfoMsg, "RunZorvaneCommandIntent perform, delegate=false");
    RunZorvaneCommandIntent{{f.deploy().id, {}, {}}, true}.perform(environment);
    QTest::ignoreMessage(QtInfoMsg, "OpenZorvaneIntent perform, delegate=false");
    OpenZorvaneIntent{QStringLiteral("x")}.perform(environment);
    QVERIFY(f.sink.requests.isEmpty());
}

QTEST_GUILESS_MAIN(TestZorvaneIntents)
#include "tst_zorvaneintents.moc"
