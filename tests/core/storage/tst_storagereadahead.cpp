#include "core/storage/StorageFormat.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>

namespace {

struct stat statusOf(const QString &path) {
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// The file system stamps a change with a clock of its own grain: a replacement made in the same tick as
// the file it replaces could carry the same change time. The grain is a few milliseconds at most.
void waitForTheNextChangeTime(const QString &path, const QString &probe) {
    const struct stat before = statusOf(path);
    for (int tries = 0; tries < 1000000; ++tries) {
        QFile touched(probe);
        if (touched.open(QIODevice::WriteOnly | QIODevice::Truncate))
            touched.write("x");
        touched.close();
        const struct stat now = statusOf(probe);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return;
    }
    QFAIL("the file system's clock does not move");
}

} // namespace

class TestStorageReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFileReplacedKeepingSizeAndTimeIsReadAgain_data();
    void aFileReplacedKeepingSizeAndTimeIsReadAgain();
};

// Another program puts its own version in place between the read-ahead and the load, with the same size
// and modification time: `cp -p` writes into the same file, `rsync -t` renames a new one over it.
void TestStorageReadAhead::aFileReplacedKeepingSizeAndTimeIsReadAgain_data() {
    QTest::addColumn<bool>("sameInode");
    QTest::newRow("written into the same file (cp -p)") << true;
    QTest::newRow("a new file renamed over it (rsync -t)") << false;
}

void TestStorageReadAhead::aFileReplacedKeepingSizeAndTimeIsReadAgain() {
    QFETCH(bool, sameInode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("commands.json"));
    QList<CommandItem> first = CommandItem::sampleCommands(TargetTerminal::kitty);
    QList<CommandItem> second = first;
    second[0].name = QStringLiteral("Dev Workplace");
    QCOMPARE(StorageFormat::encode(second).size(), StorageFormat::encode(first).size());
    const auto write = [](const QString &file, const QList<CommandItem> &items) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(StorageFormat::encode(items)) > 0;
    };
    QVERIFY(write(path, first));
    const QDateTime modified = QFileInfo(path).lastModified();
    waitForTheNextChangeTime(path, dir.filePath(QStringLiteral("probe")));

    StorageFormat::prefetchFile(path);
    StorageFormat::awaitPrefetch();
    const QString replacement = sameInode ? path : dir.filePath(QStringLiteral("replacement.json"));
    QVERIFY(write(replacement, second));
    QFile replaced(replacement);
    QVERIFY(replaced.open(QIODevice::ReadWrite));
    QVERIFY(replaced.setFileTime(modified, QFileDevice::FileModificationTime));
    replaced.close();
    if (!sameInode)
        QVERIFY(std::rename(QFile::encodeName(replacement).constData(),
                            QFile::encodeName(path).constData()) == 0);
    QCOMPARE(QFileInfo(path).size(), qint64(StorageFormat::encode(first).size()));
    QCOMPARE(QFileInfo(path).lastModified(), modified);

    QCOMPARE(StorageFormat::readFile(path).value_or(QList<CommandItem>{}), second);
}

QTEST_GUILESS_MAIN(TestStorageReadAhead)
#include "tst_storagereadahead.moc"
