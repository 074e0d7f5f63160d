#include "platform/UserDefaults.h"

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
