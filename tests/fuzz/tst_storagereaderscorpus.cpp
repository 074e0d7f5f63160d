#include "StorageReadersAgree.h"

#include <QDir>
#include <QtTest>

// The fuzz target's corpus, replayed on every build: the files that once made the readers disagree, and
// the seeds the fuzzer starts from.
class TestStorageReadersCorpus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readersAgree_data() {
        QTest::addColumn<QString>("path");
        const QDir corpus(qEnvironmentVariable("ZORVANE_SOURCE_DIR") + QStringLiteral("/tests/fuzz/corpus"));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }

    void readersAgree() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<QString> differs = StorageReadersAgree::disagreement(file.readAll());
        QVERIFY2(!differs, differs ? qPrintable(*differs) : "");
    }
};

QTEST_GUILESS_MAIN(TestStorageReadersCorpus)
#include "tst_storagereaderscorpus.moc"
