#include "core/l10n/L10n.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

// Saves and backups on a full disk, each failing somewhere else along the way: in the first piece, in the
// middle of one, in one that the disk took only in part. Every one must say what the system says.
class TestStorageFullDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFullDiskIsNamedAsTheSystemNamesIt();
};

void TestStorageFullDisk::aFullDiskIsNamedAsTheSystemNamesIt() {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("unshare is not installed");
    QTemporaryDir dir;
    const QString helper =
        qEnvironmentVariable("ZORVANE_BINARY_DIR") + QStringLiteral("/tests/core/storage/storage_full_disk");
    // A small file system of the test's own, in a mount namespace of its own: no privileges needed, and
    // nothing is left mounted whatever happens to the test.
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(unshare, {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                        QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral(
                            "mount -t tmpfs -o size=512k zorvane-full \"$0\" || exit 77; exec \"$1\" \"$0\""),
                        dir.path(), helper});
    QVERIFY(run.waitForFinished(60000));
    if (run.exitCode() == 77)
        QSKIP("no private mount namespace here");
    QCOMPARE(run.exitCode(), 0);

    // In the language of the machine, as the helper reads it too.
    const QString full = L10n::systemError(ENOSPC);
    int failed = 0;
    for (const QString &line :
         QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        QCOMPARE(cells.size(), 2);
        if (cells.at(1) == QLatin1String("ok"))
            continue;
        ++failed;
        QVERIFY2(cells.at(1) == full, qPrintable(line));
    }
    // Every case but the saves that had room enough.
    QVERIFY2(failed >= 13, qPrintable(QString::number(failed)));
}

QTEST_GUILESS_MAIN(TestStorageFullDisk)
#include "tst_storagefulldisk.moc"
