/*
 * Checks the file-backed and the in-memory settings stores through their public calls and, for the
 * file-backed one, also through what stat and lstat report about the files it leaves. Apart from
 * the check of the default path, the file tests work in a temporary folder of their own: one
 * FileUserDefaults object writes, then a second object or a system call looks at the result.
 * Methods ending in _data supply rows, and Qt Test runs the method of the same name without that
 * ending once for each row.
 */
#include "platform/FileUserDefaults.h"
#include "platform/InMemoryUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestUserDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultPathIsUnderConfigHome();
    void valuesSurviveReopening();
    void fileAndFolderAreOwnerOnly();
    void foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask_data();
    void foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask();
    void aSettingsFileThatCannotBeReadIsKeptAndTold_data();
    void aSettingsFileThatCannotBeReadIsKeptAndTold();
    void inMemoryReadsLikeTheFile();
};

void TestUserDefaults::defaultPathIsUnderConfigHome() {
    // An unset variable reads as an empty string, which would make the expected path
    // /zorvane/zorvane.conf, so the test counts on XDG_CONFIG_HOME being set before it runs.
    QCOMPARE(FileUserDefaults::defaultPath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf");
}

void TestUserDefaults::valuesSurviveReopening() {
    QTemporaryDir dir;
    const QString path = dir.filePath("zorvane/zorvane.conf");
    {
        // The inner scope destroys the writing object before the path is opened again, so whatever
        // it still writes on destruction is done by then.
        FileUserDefaults defaults(path);
        // The leading blanks belong to the value; a text format that trims its values would lose
        // them.
        defaults.setValue("zorvane.settings.customStoragePath", "  /tmp/with blanks.json");
        defaults.setValue("zorvane.settings.allowDirectLinkRuns", true);
        // Slash, equals sign and semicolon can have a meaning of their own in an INI-like file, so
        // they must come back as plain data, in keys as well as in values.
        defaults.setValue("zorvane.settings.lastVariableValues",
                          QVariantMap{{"container", "api"}, {"path with/slash", "a=b;c"}});
        defaults.setValue("zorvane.state.didShowWelcome", false);
        defaults.setValue("gone", "x");
        defaults.remove("gone");
    }
    FileUserDefaults reopened(path);
    QCOMPARE(reopened.string("zorvane.settings.customStoragePath"),
             QStringLiteral("  /tmp/with blanks.json"));
    QVERIFY(reopened.boolValue("zorvane.settings.allowDirectLinkRuns"));
    // The fallback is the opposite of the stored false, so this passes only if the value was
    // really found. The next key was never written and must give its fallback.
    QVERIFY(!reopened.boolValue("zorvane.state.didShowWelcome", true));
    QVERIFY(reopened.boolValue("zorvane.state.accessibilityNoticeDismissed", true));
    const QVariantMap values = reopened.value("zorvane.settings.lastVariableValues").toMap();
    QCOMPARE(values.value("path with/slash").toString(), QStringLiteral("a=b;c"));
    QVERIFY(!reopened.contains("gone"));
    QVERIFY(!reopened.string("missing").has_value());
}

void TestUserDefaults::fileAndFolderAreOwnerOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath("fresh/zorvane.conf");
    FileUserDefaults defaults(path);
    defaults.setValue("k", "v");
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("fresh")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

void TestUserDefaults::foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask_data() {
    QTest::addColumn<int>("mask");
    // A plain mkdir asking for 0777 would give 0777 under this mask, 0755 under 022 and 0700 under
    // 077, so the first two rows are the ones that tell an explicit mode from a lucky one.
    QTest::newRow("umask 000") << 0;
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
}

// The settings file's folder and $XDG_CONFIG_HOME itself may both be missing at the first start; every
// folder made on the way is 0700, as the XDG base-directory rules ask. A folder that exists is not
// touched.
void TestUserDefaults::foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask() {
    QFETCH(int, mask);
    QTemporaryDir dir;
    // The folder that already exists gets its mode from chmod, because the mode mkdir gives
    // depends on the umask of the run.
    QVERIFY(QDir().mkdir(dir.filePath("shared")));
    ::chmod(QFile::encodeName(dir.filePath("shared")).constData(), 0755);
    // The umask belongs to the whole process. It is changed only around the store's work, with no
    // check in between that could return early and leave it changed.
    const mode_t oldMask = ::umask(mode_t(mask));
    {
        FileUserDefaults defaults(dir.filePath("shared/config/zorvane/zorvane.conf"));
        defaults.setValue("k", "v");
    }
    ::umask(oldMask);
    for (const char *folder : {"shared/config", "shared/config/zorvane"}) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(folder)).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
    }
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("shared")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0755u);
}

void TestUserDefaults::aSettingsFileThatCannotBeReadIsKeptAndTold_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("random bytes") << "garbage";
    QTest::newRow("no permission to read") << "unreadable";
}

// Start-up goes on whatever is at the settings path; a file it cannot read is kept, never written over,
// and the settings say what happened.
void TestUserDefaults::aSettingsFileThatCannotBeReadIsKeptAndTold() {
    QFETCH(QString, kind);
    if (kind == "unreadable" && ::geteuid() == 0)
        QSKIP("The superuser reads any file.");
    QTemporaryDir dir;
    const QString path = dir.filePath("zorvane/zorvane.conf");
    QVERIFY(QDir().mkpath(dir.filePath("zorvane")));
    const QByteArray native = QFile::encodeName(path);
    QByteArray original;
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // store that simply opened the path would hang the test.
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else {
        // The fixed seed gives the same bytes on each run. fillRange counts in 32-bit words: 4096
        // bytes are 1024 of them.
        QRandomGenerator random(39);
        original.resize(4096);
        random.fillRange(reinterpret_cast<quint32 *>(original.data()), original.size() / 4);
        // This row holds well-formed settings, so the missing permission alone keeps them from
        // being read.
        if (kind == "unreadable")
            original = "[General]\nzorvane.settings.customStoragePath=/srv/commands.json\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(original), original.size());
        // Closing flushes QFile's buffer, so the bytes are on disk before the store looks at them.
        file.close();
        if (kind == "unreadable")
            QCOMPARE(::chmod(native.constData(), 0), 0);
    }

    FileUserDefaults defaults(path);
    QVERIFY(defaults.problem());
    // A problem with the file does not make the object useless: values set now can be read back
    // from it, for the pipe too.
    defaults.setValue("k", "v");
    QCOMPARE(defaults.string("k"), QStringLiteral("v"));
    // A second look in the same run (start-up makes several) tells the same.
    QCOMPARE(FileUserDefaults(path).problem()->kind, defaults.problem()->kind);
    struct stat status {};
    if (kind == "pipe") {
        QCOMPARE(defaults.problem()->kind, FileUserDefaults::Problem::unused);
        // lstat looks at the path itself, without following a link: the pipe must still be there,
        // neither replaced nor moved. Nothing was set aside, so the checks below do not apply.
        QCOMPARE(::lstat(native.constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        return;
    }
    QCOMPARE(defaults.problem()->kind, FileUserDefaults::Problem::setAside);
    const QString kept = defaults.problem()->keptAs;
    QCOMPARE(QFileInfo(kept).absolutePath(), QFileInfo(path).absolutePath());
    QVERIFY(QFileInfo(kept).fileName().startsWith("zorvane.unreadable-"));
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &status), 0);
    // This holds for the unreadable row too, whose file had mode 0. Without the owner's read bit
    // the copy could not be opened below.
    QCOMPARE(status.st_mode & 0777, 0600u);
    QFile copy(kept);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original);
    // With the old file out of the way, the original path takes new settings, and a fresh object
    // finds the value there.
    QCOMPARE(FileUserDefaults(path).string("k"), QStringLiteral("v"));
}

void TestUserDefaults::inMemoryReadsLikeTheFile() {
    InMemoryUserDefaults defaults;
    QVERIFY(!defaults.contains("k"));
    QVERIFY(defaults.boolValue("k", true));
    // A stored number is not handed out as text: string() gives no value, just as for a missing
    // key.
    defaults.setValue("k", 5);
    QVERIFY(!defaults.string("k").has_value());
    defaults.setValue("k", "text");
    QCOMPARE(defaults.string("k"), QStringLiteral("text"));
}

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
