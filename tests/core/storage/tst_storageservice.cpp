/*
 * Checks how the file holding the command tree is located, copied over from an earlier folder,
 * dated, backed up, written and decoded, using real files and their permissions. The cases about
 * the default location share one temporary folder that stands in for XDG_DATA_HOME. It is set up
 * once before the first case and emptied around each one, so the cases do not depend on their
 * order. Cases that name their own file build the service from a path in a fresh QTemporaryDir and
 * leave the settings out. Expected results are compared as bytes on disk wherever a rewrite with
 * equal meaning would otherwise go unnoticed.
 */
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageService.h"
#include "platform/InMemoryUserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <sys/stat.h>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Reads the variable on each call, so paths built after initTestCase() follow the redirected
// folder.
QString dataHome() {
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Every folder in the test's own data folder is made by the test itself, so each case starts clean.
void clearDataHome() {
    // A folder that does not exist counts as removed, so this can run before anything was made. A
    // plain file under this name is left in place, as removeRecursively() acts on folders only.
    QDir(dataHome() + QStringLiteral("/Zorvane")).removeRecursively();
    QDir(dataHome() + QStringLiteral("/Tarvolen")).removeRecursively();
}

CommandItem item(const QString &name, const QString &command) {
    CommandItem result;
    result.name = name;
    result.command = command;
    return result;
}

// Qt reports the rights of the owner and those of the current user as separate flags. A folder of
// mode 0700 that belongs to the user running the test shows both sets, and an exact comparison
// needs both. Any group or other flag makes it fail.
QFileDevice::Permissions ownerOnly() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
           QFileDevice::WriteUser | QFileDevice::ExeUser;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot with a matching _data function
// once for each row. init() and cleanup() run around each row as well, so one row never sees the
// files of the row before.
class TestStorageService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Clearing before and after a case covers both sides: leftovers cannot reach the next case,
    // and a case that stopped early at a failed check is still tidied up.
    void init() { clearDataHome(); }
    void cleanup() { clearDataHome(); }

    void defaultFileIsInTheDataFolderAndCreatesNothing();
    void migrationCopiesTheEarlierFileOnce();
    void migrationRunsAlsoWithACustomPath();
    void migrationFailureIsIgnored();
    void resolvedFile_data();
    void resolvedFile();
    void modificationDate();
    void emptyOrMissing_data();
    void emptyOrMissing();
    void backupOfAMissingFileMakesNothing();
    void backupNameAndReplacement();
    void backupFailsWhenTheOldBackupCannotBeRemoved();
    void writeCreatesOwnerOnlyFoldersAndSortedEscapedJson();
    void writeOfAnEmptyTree();
    void writeFailureLeavesTheOldFile();
    void everyFileIsOwnerOnly_data();
    void everyFileIsOwnerOnly();
    void decodeRejectsWhatIsNotATree_data();
    void decodeRejectsWhatIsNotATree();

private:
    QTemporaryDir m_dataHome;
    // Held by pointer because the redirection can begin only once the test is running. Declared
    // after m_dataHome, it is destroyed first, so the variable's override ends while the folder it
    // names still exists.
    std::unique_ptr<TestSupport::ScopedEnv> m_dataHomeEnv;
};

// Has to succeed before any init(), because clearDataHome() deletes folders below whatever
// XDG_DATA_HOME names at that moment. Qt Test calls this first and skips the test functions when a
// check in it fails, so the deletion cannot fall on the user's real data.
void TestStorageService::initTestCase() {
    // The data folder is this test's own, also when the binary is started outside the sandbox.
    QVERIFY(m_dataHome.isValid());
    m_dataHomeEnv =
        std::make_unique<TestSupport::ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

// Asking for the path and building a service must leave the disk alone when there is no earlier
// file to copy. The folder is expected to be missing even after the constructor has run.
void TestStorageService::defaultFileIsInTheDataFolderAndCreatesNothing() {
    QCOMPARE(StorageService::defaultFileURL(), dataHome() + QStringLiteral("/Zorvane/commands.json"));
    QCOMPARE(StorageService::earlierVersionFileURL(), dataHome() + QStringLiteral("/Tarvolen/commands.json"));
    InMemoryUserDefaults defaults;
    StorageService service(defaults);
    QCOMPARE(service.fileURL(), StorageService::defaultFileURL());
    QVERIFY(!QFileInfo::exists(dataHome() + QStringLiteral("/Zorvane")));
}

void TestStorageService::migrationCopiesTheEarlierFileOnce() {
    const QString earlier = StorageService::earlierVersionFileURL();
    // The earlier file has to be there before a service is built, since the constructor that takes
    // the settings is what performs the copy.
    QVERIFY(writeFile(earlier, "[]"));
    InMemoryUserDefaults defaults;

    StorageService first(defaults);
    QCOMPARE(readFile(StorageService::defaultFileURL()), QByteArray("[]"));
    // The earlier file stays where it was: this is a copy, not a move.
    QVERIFY(QFileInfo::exists(earlier));
    QCOMPARE(QFileInfo(dataHome() + QStringLiteral("/Zorvane")).permissions(), ownerOnly());

    // The default file now exists: a changed earlier file is not copied again.
    QVERIFY(writeFile(earlier, "[ ]\n"));
    // "[]" and "[ ]\n" both decode to an empty tree, so only the byte comparison below can tell
    // whether the second service copied again.
    StorageService second(defaults);
    QCOMPARE(readFile(StorageService::defaultFileURL()), QByteArray("[]"));
}

// The copy goes to the default location even when the settings name another file. The custom path
// is only reported by fileURL(); nothing is copied or created there.
void TestStorageService::migrationRunsAlsoWithACustomPath() {
    QTemporaryDir dir;
    QVERIFY(writeFile(StorageService::earlierVersionFileURL(), "[]"));
    InMemoryUserDefaults defaults;
    defaults.setValue(QString::fromLatin1(StorageService::customStoragePathKey), dir.filePath("mine.json"));

    StorageService service(defaults);
    QCOMPARE(service.fileURL(), dir.filePath("mine.json"));
    QVERIFY(QFileInfo::exists(StorageService::defaultFileURL()));
    QVERIFY(!QFileInfo::exists(dir.filePath("mine.json")));
}

void TestStorageService::migrationFailureIsIgnored() {
    // A plain file where the data folder belongs makes both the folder and the copy fail.
    QVERIFY(writeFile(StorageService::earlierVersionFileURL(), "[]"));
    // Occupies the name of the folder itself, so the constructor has to carry on and still report
    // the default path below it.
    QVERIFY(writeFile(dataHome() + QStringLiteral("/Zorvane"), "in the way"));
    InMemoryUserDefaults defaults;
    StorageService service(defaults);
    QCOMPARE(service.fileURL(), StorageService::defaultFileURL());
    QVERIFY(QFileInfo(dataHome() + QStringLiteral("/Zorvane")).isFile());
    // clearDataHome() removes folders only, so this file would outlive the case and block the
    // default folder for the cases that follow.
    QFile::remove(dataHome() + QStringLiteral("/Zorvane"));
}

void TestStorageService::resolvedFile_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    const QString base = QDir::tempPath();
    // Computed while the rows are built, which is after initTestCase(), so it already lies in the
    // redirected folder.
    const QString fallback = StorageService::defaultFileURL();
    QTest::newRow("nothing stored") << QVariant() << fallback;
    QTest::newRow("empty text") << QVariant(QString()) << fallback;
    QTest::newRow("blanks and line breaks only") << QVariant(QStringLiteral("  \n\t ")) << fallback;
    // A true value could be converted to the text "true". Expecting the fallback shows that a
    // stored value of another type is not turned into a path.
    QTest::newRow("not a text") << QVariant(true) << fallback;
    QTest::newRow("plain path") << QVariant(base + "/a.json") << base + "/a.json";
    // Blanks decide only whether a text counts as empty. Once it holds something else it is used
    // as it stands, without trimming.
    QTest::newRow("surrounding blanks are part of the path")
        << QVariant(base + "/ my commands.json  ") << base + "/ my commands.json  ";
}

void TestStorageService::resolvedFile() {
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    InMemoryUserDefaults defaults;
    // An invalid QVariant stands for a key that was never set, so nothing is stored for that row.
    // The row with an empty text is a valid QVariant and does reach the settings.
    if (stored.isValid())
        defaults.setValue(QString::fromLatin1(StorageService::customStoragePathKey), stored);
    // The static function and the constructor must agree, or the path reported to callers could
    // differ from the file the service works on.
    QCOMPARE(StorageService::resolvedFileURL(defaults), expected);
    QCOMPARE(StorageService(defaults).fileURL(), expected);
}

void TestStorageService::modificationDate() {
    QTemporaryDir dir;
    const StorageService service(dir.filePath("commands.json"));
    // A missing file gives an empty optional, not an invalid or zero date.
    QVERIFY(!service.modificationDate());

    QVERIFY(writeFile(service.fileURL(), "[]"));
    const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5));
    {
        // setFileTime() needs an open file. The inner block closes it again before the service
        // reads the date.
        QFile file(service.fileURL());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QCOMPARE(service.modificationDate(), std::optional<QDateTime>(stamp));
}

// The outer optional separates a file that is not there from one that is there with no bytes. The
// array row shows that only the size matters: "[]" holds no commands, yet the file is not empty.
void TestStorageService::emptyOrMissing_data() {
    QTest::addColumn<std::optional<QByteArray>>("content");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing") << std::optional<QByteArray>() << true;
    QTest::newRow("zero bytes") << std::optional<QByteArray>(QByteArray()) << true;
    QTest::newRow("empty JSON array") << std::optional<QByteArray>("[]") << false;
}

void TestStorageService::emptyOrMissing() {
    QFETCH(std::optional<QByteArray>, content);
    QFETCH(bool, expected);
    QTemporaryDir dir;
    const StorageService service(dir.filePath("commands.json"));
    if (content)
        QVERIFY(writeFile(service.fileURL(), *content));
    QCOMPARE(service.isEmptyOrMissing(), expected);
}

void TestStorageService::backupOfAMissingFileMakesNothing() {
    QTemporaryDir dir;
    const StorageService service(dir.filePath("commands.json"));
    // The result has two layers: the outer one says whether the operation worked, the inner one
    // whether there was anything to back up. A missing file is a success with an empty inner
    // value.
    const auto backup = service.backupUnreadableFile(QDateTime::currentDateTime());
    QVERIFY(backup.has_value());
    QVERIFY(!backup->has_value());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestStorageService::backupNameAndReplacement() {
    QTemporaryDir dir;
    const StorageService service(dir.filePath("commands.json"));
    QVERIFY(writeFile(service.fileURL(), "first"));
    const QDateTime when(QDate(2025, 3, 5), QTime(14, 3, 9));

    const auto backup = service.backupUnreadableFile(when);
    // Both layers must hold a value before the double dereference below.
    QVERIFY(backup && *backup);
    QCOMPARE(**backup, dir.filePath("commands.unreadable-20250305-140309.json"));
    QCOMPARE(readFile(**backup), QByteArray("first"));
    QCOMPARE(readFile(service.fileURL()), QByteArray("first"));

    // The same second replaces the earlier backup; another second adds one.
    QVERIFY(writeFile(service.fileURL(), "second"));
    // The name has a resolution of one second: 14:03:09.400 still gives 140309 and overwrites the
    // first backup, while one second later gives 140310. That leaves two backups in the folder.
    QVERIFY(service.backupUnreadableFile(when.addMSecs(400)));
    QCOMPARE(readFile(**backup), QByteArray("second"));
    QVERIFY(service.backupUnreadableFile(when.addSecs(1)));
    QCOMPARE(QDir(dir.path()).entryList({"*.unreadable-*"}, QDir::Files).size(), 2);

    // Only the last extension goes; the time is the system's local time of the moment.
    const StorageService dotted(dir.filePath("my.tree.json"));
    // From "my.tree.json" the part kept is "my.tree". Cutting at the first dot would give "my" and
    // fail the comparison.
    QVERIFY(writeFile(dotted.fileURL(), "x"));
    const QDateTime utc(QDate(2025, 3, 5), QTime(14, 3, 9), QTimeZone::utc());
    const auto other = dotted.backupUnreadableFile(utc);
    QVERIFY(other && *other);
    QCOMPARE(QFileInfo(**other).fileName(),
             QStringLiteral("my.tree.unreadable-") +
                 utc.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json"));
}

void TestStorageService::backupFailsWhenTheOldBackupCannotBeRemoved() {
    QTemporaryDir dir;
    const StorageService service(dir.filePath("commands.json"));
    QVERIFY(writeFile(service.fileURL(), "x"));
    const QDateTime when(QDate(2025, 3, 5), QTime(14, 3, 9));
    // Writing a file below the backup's own name turns that name into a folder with content, which
    // cannot be removed the way an old backup file is.
    QVERIFY(writeFile(StorageService::backupFileURL(service.fileURL(), when) + "/occupied", "y"));

    const auto backup = service.backupUnreadableFile(when);
    QVERIFY(!backup.has_value());
    QVERIFY(!backup.error().description.isEmpty());
}

void TestStorageService::writeCreatesOwnerOnlyFoldersAndSortedEscapedJson() {
    QTemporaryDir dir;
    const QString target = dir.filePath("a/b/commands.json");
    // Sets the optional members too, so that all twelve keys listed below appear in the text, and
    // adds a child to cover nesting.
    CommandItem folder = item("Deploy", "echo a/b");
    folder.workingDirectory = QStringLiteral("/srv/app");
    folder.iconName = QStringLiteral("hammer");
    folder.colorTag = CommandColorTag::teal;
    folder.tmuxTarget = QStringLiteral("main:1");
    folder.subcommands = {item("Child", "ls")};
    const CommandItem second = item("Second", "pwd");

    // Neither "a" nor "a/b" exists yet. Both levels are checked afterwards, because a restricted
    // inner folder would not show that the outer one was made with the same rights.
    QVERIFY(StorageService::write({folder, second}, target));
    QCOMPARE(QFileInfo(dir.filePath("a")).permissions(), ownerOnly());
    QCOMPARE(QFileInfo(dir.filePath("a/b")).permissions(), ownerOnly());

    const QByteArray text = readFile(target);
    QVERIFY(text.contains(R"("\/srv\/app")"));
    QVERIFY(text.contains(R"("echo a\/b")"));
    // No text value may begin with a bare slash. This catches a path that was left unescaped
    // anywhere in the file.
    QVERIFY(!text.contains("\"/"));
    QVERIFY2(text.count('\n') > 20, "pretty-printed, one member per line");

    const QStringList sortedKeys = {"colorTag",
                                    "command",
                                    "executionMode",
                                    "iconName",
                                    "id",
                                    "keepCurrentDirectory",
                                    "name",
                                    "requiresConfirmation",
                                    "subcommands",
                                    "targetTerminal",
                                    "tmuxTarget",
                                    "workingDirectory"};
    // Starting at -1 makes a missing key fail too, even the first, since indexOf() returns -1 and
    // that is not greater than -1.
    qsizetype previous = -1;
    for (const QString &key : sortedKeys) {
        // The quotes and the colon keep a value or a longer key from matching. The first match
        // counts, so a key sorted after "subcommands", such as "targetTerminal", may be found
        // inside the child. Its position still rises, as the child's keys come after "subcommands"
        // and are sorted as well.
        const qsizetype at = text.indexOf(QByteArray("\"" + key.toUtf8() + "\":"));
        QVERIFY2(at > previous, qPrintable(key));
        previous = at;
    }

    const auto back = StorageFormat::readFile(target);
    QVERIFY(back);
    QCOMPARE(*back, (QList<CommandItem>{folder, second}));
}

void TestStorageService::writeOfAnEmptyTree() {
    QTemporaryDir dir;
    const QString target = dir.filePath("commands.json");
    QVERIFY(StorageService::write({}, target));
    const QJsonDocument document = QJsonDocument::fromJson(readFile(target));
    QVERIFY(document.isArray());
    QVERIFY(document.array().isEmpty());
    // An empty tree is written as an array, not as zero bytes, so a user who deleted all commands
    // is not taken for one without a file.
    QVERIFY(!StorageService(target).isEmptyOrMissing());
}

void TestStorageService::writeFailureLeavesTheOldFile() {
    QTemporaryDir dir;
    // The destination's folder is a plain file: nothing can be written below it.
    QVERIFY(writeFile(dir.filePath("blocker"), "keep"));
    const auto blocked = StorageService::write({item("A", "a")}, dir.filePath("blocker/commands.json"));
    QVERIFY(!blocked.has_value());
    QCOMPARE(readFile(dir.filePath("blocker")), QByteArray("keep"));

    // The destination is a folder: the write fails and the folder stays as it was.
    QVERIFY(writeFile(dir.filePath("taken/inside"), "keep"));
    // writeFile() above created "taken" as a folder with content, so replacing it by a file would
    // lose "inside".
    QVERIFY(!StorageService::write({item("A", "a")}, dir.filePath("taken")).has_value());
    QCOMPARE(readFile(dir.filePath("taken/inside")), QByteArray("keep"));

    // A pipe in the file's place (as a device would be) is never replaced by a file.
    const QByteArray pipe = QFile::encodeName(dir.filePath("pipe"));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    const auto refused = StorageService::write({item("A", "a")}, dir.filePath("pipe"));
    QVERIFY(!refused.has_value());
    QVERIFY(refused.error().description.contains(dir.filePath("pipe")));
    struct stat status {};
    // lstat() describes the entry itself without opening it. Opening the pipe to look at it would
    // wait for a partner at the other end.
    QCOMPARE(::lstat(pipe.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

void TestStorageService::everyFileIsOwnerOnly_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("new file") << "new";
    QTest::newRow("rewritten open file") << "rewritten";
    QTest::newRow("backup of an open file") << "backup";
    QTest::newRow("copy of the earlier version's open file") << "migrated";
}

void TestStorageService::everyFileIsOwnerOnly() {
    QFETCH(QString, kind);
    // A shared folder with a permissive umask: nothing may follow either into the user's tree.
    const mode_t oldMask = ::umask(0);
    // The umask belongs to the whole process. The guard puts it back also when a failed check
    // returns early, so later cases do not run with 0.
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shared/commands.json"));
    // Mode 0666, which a zero umask lets through unchanged. A result that inherits the source's
    // rights or relies on the umask shows up as a difference from 0600.
    const auto openToAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    const auto readWriteOwner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

    QString made;
    if (kind == QLatin1String("new") || kind == QLatin1String("rewritten")) {
        if (kind == QLatin1String("rewritten")) {
            QVERIFY(writeFile(target, "[]"));
            QVERIFY(QFile::setPermissions(target, openToAll));
        }
        QVERIFY(StorageService::write({item("Token", "curl -H 'Authorization: secret'")}, target));
        made = target;
    } else if (kind == QLatin1String("backup")) {
        QVERIFY(writeFile(target, "not json"));
        QVERIFY(QFile::setPermissions(target, openToAll));
        const auto backup = StorageService(target).backupUnreadableFile(QDateTime::currentDateTime());
        QVERIFY(backup && *backup);
        made = **backup;
        QCOMPARE(readFile(made), QByteArray("not json"));
    } else {
        QVERIFY(writeFile(StorageService::earlierVersionFileURL(), "[]"));
        QVERIFY(QFile::setPermissions(StorageService::earlierVersionFileURL(), openToAll));
        // Called directly, without building a service, on a data folder that init() has emptied,
        // so the default file is certain to come from this copy.
        StorageService::migrateEarlierVersionFile();
        made = StorageService::defaultFileURL();
        QCOMPARE(readFile(made), QByteArray("[]"));
    }
    // Each branch leaves the path of the file it produced in `made`, and the exact comparison also
    // rejects an execute right.
    QCOMPARE(QFileInfo(made).permissions(), readWriteOwner);
}

void TestStorageService::decodeRejectsWhatIsNotATree_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("{oops");
    QTest::newRow("an object") << QByteArray(R"({"id":"x"})");
    // The parent is complete and only its child lacks a name, so a fault one level down must
    // reject the whole text and not just drop the child.
    QTest::newRow("a child without a name")
        << QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"A","command":"",)"
                      R"("subcommands":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5E","command":""}]}])");
    // White space holds no JSON value, so it is an error here and does not pass for an empty tree.
    QTest::newRow("white space only") << QByteArray("  \n");
}

void TestStorageService::decodeRejectsWhatIsNotATree() {
    QFETCH(QByteArray, text);
    const auto decoded = StorageFormat::decode(text);
    QVERIFY(!decoded.has_value());
    QVERIFY(!decoded.error().description.isEmpty());
}

QTEST_GUILESS_MAIN(TestStorageService)
#include "tst_storageservice.moc"
