#include "platform/FileUserDefaults.h"
#include "platform/InMemoryUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestUserDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultPathIsUnderConfigHome();
    void valuesSurviveReopening();
    void fileAndFolderAreOwnerOnly();
    void foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask_data();
    void foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask();
    void inMemoryReadsLikeTheFile();
};

void TestUserDefaults::defaultPathIsUnderConfigHome() {
    QCOMPARE(FileUserDefaults::defaultPath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf");
}

void TestUserDefaults::valuesSurviveReopening() {
    QTemporaryDir dir;
    const QString path = dir.filePath("zorvane/zorvane.conf");
    {
        FileUserDefaults defaults(path);
        defaults.setValue("zorvane.settings.customStoragePath", "  /tmp/with blanks.json");
        defaults.setValue("zorvane.settings.allowDirectLinkRuns", true);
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
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("fresh")).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

void TestUserDefaults::foldersMadeOnTheWayAreOwnerOnlyWhateverTheUmask_data() {
    QTest::addColumn<int>("mask");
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
    QVERIFY(QDir().mkdir(dir.filePath("shared")));
    ::chmod(QFile::encodeName(dir.filePath("shared")).constData(), 0755);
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

void TestUserDefaults::inMemoryReadsLikeTheFile() {
    InMemoryUserDefaults defaults;
    QVERIFY(!defaults.contains("k"));
    QVERIFY(defaults.boolValue("k", true));
    defaults.setValue("k", 5);
    QVERIFY(!defaults.string("k").has_value());
    defaults.setValue("k", "text");
    QCOMPARE(defaults.string("k"), QStringLiteral("text"));
}

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
