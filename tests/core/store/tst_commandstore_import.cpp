/*
 * Checks how commands enter a store from outside: from an exported file, from the built-in
 * examples and from a project folder. Each case starts with a store on its own file that holds one
 * folder with one child, then compares the tree in memory, the file on disk and the navigation
 * path. Where nothing may be saved, the store's file is deleted first, so its reappearance reveals
 * a save. Project imports answer through a future, and finished() waits for it while events keep
 * running.
 */
#include "StoreFixture.h"

#include "core/model/TerminalCatalogue.h"

#include <QFileInfo>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace StoreFixture;
using TestSupport::writeFile;

namespace {

// A set folds equal ids into one, so its size also tells whether the ids of a tree are unique.
QSet<QUuid> allIDs(const QList<CommandItem> &items) {
    QSet<QUuid> ids;
    for (const CommandItem &entry : items) {
        ids.insert(entry.id);
        ids.unite(allIDs(entry.subcommands));
    }
    return ids;
}

// Names and commands of a tree without its ids, to compare copies.
QStringList shape(const QList<CommandItem> &items) {
    // A folder "One" with the child "1a" gives "One=echo One[1a=echo 1a[]]". The brackets keep the
    // nesting visible, so a child moved up a level changes the text.
    QStringList result;
    for (const CommandItem &entry : items)
        result.append(entry.name + "=" + entry.command + "[" + shape(entry.subcommands).join(",") + "]");
    return result;
}

// The outcome of an import, once the store has appended its command on this thread.
CommandStore::ProjectImport finished(QFuture<CommandStore::ProjectImport> future) {
    // qWaitFor() handles events while it waits, and the store needs that to append on this thread;
    // blocking on the future would hold it up. A future that ended without a result is turned into
    // an error here, because result() may only be called when there is one.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30'000) || future.resultCount() == 0)
        return std::unexpected(StorageError{QStringLiteral("the import did not finish")});
    return future.result();
}

} // namespace

// The fixture is rebuilt for each row, while m_existing lives as long as the test object. The same
// item, id included, is therefore written to each new file and can be compared with the store's
// tree.
class TestCommandStoreImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void importAppendsFreshCopiesAndCountsTopLevelCommands();
    void importThatAddsNothing_data();
    void importThatAddsNothing();
    void undecodableImportIsRejectedWhole();
    void examplesOnlyForAnEmptyTree();
    void projectImportAppendsOneFolder();
    void projectImportFailuresChangeNothing_data();
    void projectImportFailuresChangeNothing();
    void projectImportReadsOffTheInterfaceThread();

private:
    QString file() const { return m_fixture->file(); }
    std::unique_ptr<StoreOnFile> m_fixture;
    // Borrowed from m_fixture, which owns the store; valid only between init() and cleanup().
    CommandStore *m_store = nullptr;
    CommandItem m_existing = item("Existing", {}, {item("Inside")});
};

void TestCommandStoreImport::init() {
    m_fixture = std::make_unique<StoreOnFile>();
    QVERIFY(m_fixture->open({m_existing}));
    m_store = m_fixture->store.get();
}

// The pointer is cleared before its owner goes, so it never refers to a destroyed store.
void TestCommandStoreImport::cleanup() {
    m_store = nullptr;
    m_fixture.reset();
}

void TestCommandStoreImport::importAppendsFreshCopiesAndCountsTopLevelCommands() {
    const QList<CommandItem> exported = {item("One", {}, {item("1a"), item("1b"), item("1c")}),
                                         item("Two", {}, {item("2a"), item("2b"), item("2c")})};
    const QString path = m_fixture->dir.filePath("zorvane-commands.json");
    QVERIFY(StorageService::write(exported, path));
    // Opens a folder first, to show that an import goes to the top level and leaves the navigation
    // path as it is.
    m_store->enter(m_existing.id, true);

    // Two is the number of top-level commands, not of the eight items in all. A failure becomes
    // -1, which no count can equal.
    QCOMPARE(m_store->importCommands(path).value_or(-1), 2);
    QCOMPARE(m_store->importCommands(path).value_or(-1), 2);

    QCOMPARE(names(m_store->commands()), (QStringList{"Existing", "One", "Two", "One", "Two"}));
    // Index 0 is the existing folder, so the first import sits at 1 and 2 and the second at 3 and
    // 4.
    QCOMPARE(shape(m_store->commands().mid(1, 2)), shape(exported));
    QCOMPARE(shape(m_store->commands().mid(3, 2)), shape(exported));
    const QSet<QUuid> first = allIDs(m_store->commands().mid(1, 2));
    const QSet<QUuid> second = allIDs(m_store->commands().mid(3, 2));
    // Two folders with three children each make eight different ids. The checks after it keep the
    // two imports apart from each other and from the exported items, as a shared id would make a
    // lookup by id ambiguous.
    QCOMPARE(first.size(), 8);
    QVERIFY(!first.intersects(second));
    QVERIFY(!first.intersects(allIDs(exported)));
    QVERIFY(!second.intersects(allIDs(exported)));
    QCOMPARE(m_store->commands().first(), m_existing);
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_existing.id});
    QCOMPARE(readTree(file()), m_store->commands());
}

void TestCommandStoreImport::importThatAddsNothing_data() {
    QTest::addColumn<std::optional<QByteArray>>("content");
    QTest::newRow("missing file") << std::optional<QByteArray>();
    QTest::newRow("zero bytes") << std::optional<QByteArray>(QByteArray());
    QTest::newRow("empty array") << std::optional<QByteArray>("[ ]");
}

void TestCommandStoreImport::importThatAddsNothing() {
    QFETCH(std::optional<QByteArray>, content);
    const QString path = m_fixture->dir.filePath("import.json");
    if (content)
        QVERIFY(writeFile(path, *content));
    // With the file gone, any save would bring it back, which the last check looks for.
    QVERIFY(QFile::remove(file()));

    // Zero is a success that added nothing; an error would show as -1.
    QCOMPARE(m_store->importCommands(path).value_or(-1), 0);
    QCOMPARE(m_store->commands(), QList<CommandItem>{m_existing});
    QVERIFY2(!QFileInfo::exists(file()), "nothing is saved");
}

void TestCommandStoreImport::undecodableImportIsRejectedWhole() {
    const QString path = m_fixture->dir.filePath("import.json");
    // The first item is fine; the second's child lacks its name.
    QVERIFY(writeFile(
        path,
        StorageFormat::encode({item("Good")})
            .replace("]", R"(, {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Bad", "command": "",
                                        "subcommands": [{"id": "6F9619FF-8B86-D011-B42D-00C04FC964FE",
                                        "command": ""}]}])")));
    QVERIFY(QFile::remove(file()));

    // The valid first item must not get in either: the import takes all of the file or none of it.
    const auto imported = m_store->importCommands(path);
    QVERIFY(!imported.has_value());
    QVERIFY(!imported.error().description.isEmpty());
    QCOMPARE(m_store->commands(), QList<CommandItem>{m_existing});
    QVERIFY(!QFileInfo::exists(file()));

    // Not JSON, though each item reads well when the bytes after a text are not looked at.
    for (const QByteArray &text :
         {QByteArray("not json"),
          QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"a","command":"c":]}])"),
          TestSupport::nestedItemsJson(100000)}) {
        QVERIFY(writeFile(path, text));
        QVERIFY(!m_store->importCommands(path).has_value());
        // Checked after each text, so a partial append is reported for the input that caused it.
        QCOMPARE(m_store->commands(), QList<CommandItem>{m_existing});
    }
}

void TestCommandStoreImport::examplesOnlyForAnEmptyTree() {
    QVERIFY(QFile::remove(file()));
    m_store->loadExamples();
    QCOMPARE(m_store->commands(), QList<CommandItem>{m_existing});
    QVERIFY(!QFileInfo::exists(file()));

    // Deleting the folder takes its child along and leaves the tree empty, the one state in which
    // examples are added.
    QVERIFY(m_store->deleteCommand(m_existing.id, {}));
    m_store->loadExamples();
    QCOMPARE(names(m_store->commands()), (QStringList{"Dev Workspace", "Docker Logs", "System Info"}));
    QCOMPARE(m_store->commands().first().targetTerminal, TargetTerminals::preferredDefault());
    QCOMPARE(readTree(file()), m_store->commands());
}

void TestCommandStoreImport::projectImportAppendsOneFolder() {
    const QString project = m_fixture->dir.filePath("web");
    QVERIFY(writeFile(project + "/package.json", R"({"scripts":{"dev":"vite","build":"vite build"}})"));
    // The lock file is empty, so its presence alone selects pnpm for the commands of the scripts.
    QVERIFY(writeFile(project + "/pnpm-lock.yaml", ""));
    m_store->enter(m_existing.id, true);

    const auto imported = finished(m_store->importProject(project));
    // The outer value says that the import worked, the inner one that it found something to add.
    QVERIFY(imported && *imported);
    QCOMPARE(m_store->commands().size(), 2);
    QCOMPARE(m_store->commands().last(), **imported);
    QCOMPARE((*imported)->name, QStringLiteral("web"));
    QCOMPARE((*imported)->targetTerminal, TargetTerminals::preferredDefault());
    // The scripts come out sorted by name, not in the order of package.json, so "dev" is the last
    // one.
    QCOMPARE(names((*imported)->subcommands), (QStringList{"build", "dev"}));
    QCOMPARE((*imported)->subcommands.last().command, QStringLiteral("pnpm run dev"));
    QCOMPARE(readTree(file()), m_store->commands());
    QCOMPARE(m_store->navigationPath(), QList<QUuid>{m_existing.id});
}

void TestCommandStoreImport::projectImportFailuresChangeNothing_data() {
    QTest::addColumn<QByteArray>("packageJson");
    QTest::addColumn<bool>("fails");
    QTest::newRow("invalid package.json") << QByteArray("{\"scripts\": ") << true;
    QTest::newRow("nothing found") << QByteArray() << false;
}

void TestCommandStoreImport::projectImportFailuresChangeNothing() {
    QFETCH(QByteArray, packageJson);
    QFETCH(bool, fails);
    const QString project = m_fixture->dir.filePath("empty-project");
    QVERIFY(QDir().mkpath(project));
    if (!packageJson.isEmpty())
        QVERIFY(writeFile(project + "/package.json", packageJson));
    // In the failing row the Makefile has a usable target, so the broken package.json must fail
    // the import although something could be found. In the other row a recipe line without a
    // target gives nothing, which is a success with an empty inner value.
    QVERIFY(writeFile(project + "/Makefile", fails ? "build:\n" : "\tonly a recipe line\n"));
    QVERIFY(QFile::remove(file()));

    const auto imported = finished(m_store->importProject(project));
    QCOMPARE(imported.has_value(), !fails);
    if (imported)
        QVERIFY(!*imported);
    QCOMPARE(m_store->commands(), QList<CommandItem>{m_existing});
    QVERIFY(!QFileInfo::exists(file()));
}

void TestCommandStoreImport::projectImportReadsOffTheInterfaceThread() {
    // A Makefile that is a pipe: reading it waits until the test writes, as a slow or huge file would.
    const QString project = m_fixture->dir.filePath("slow");
    QVERIFY(QDir().mkpath(project));
    const QString makefile = project + "/Makefile";
    // Opening a pipe for reading waits for a writer, and reading to its end waits until that
    // writer closes it.
    QVERIFY(::mkfifo(QFile::encodeName(makefile).constData(), 0600) == 0);
    std::atomic<bool> returned = false;
    std::atomic<bool> written = false;
    std::thread writer([&] {
        // Only a read on this thread would keep the call from returning; the deadline ends that case.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!returned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QFile pipe(makefile);
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write("build:\n");
        // Set while the pipe is still open, since the file closes only when the lambda ends. A
        // call that read to the end on the test's thread could therefore not return before this
        // flag is up.
        written = true;
    });

    QFuture<CommandStore::ProjectImport> future = m_store->importProject(project);
    // Must be taken before `returned` is set, because from then on the writer may finish at any
    // moment.
    const bool answeredBeforeTheRead = !written;
    returned = true;
    const auto imported = finished(future);
    // Joined before the checks: a failed QVERIFY returns at once, and destroying a thread that is
    // still joinable ends the process.
    writer.join();
    QVERIFY(answeredBeforeTheRead);
    QVERIFY(imported && *imported);
    QCOMPARE(names(m_store->commands()), (QStringList{"Existing", "slow"}));
}

QTEST_GUILESS_MAIN(TestCommandStoreImport)
#include "tst_commandstore_import.moc"
