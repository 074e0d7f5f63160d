// The file manager asked to show a folder, with xdg-open replaced by a script that answers as told; no file
// manager serves the private session bus.
#include "app/FileManager.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFileManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theOpenersExitStatusDecides_data();
    void theOpenersExitStatusDecides();

private:
    QTemporaryDir m_dir;
};

void TestFileManager::theOpenersExitStatusDecides_data() {
    QTest::addColumn<QString>("exit");
    QTest::addColumn<bool>("shown");
    QTest::newRow("opened") << "exit 0" << true;
    // As xdg-open answers where no file manager is set up: it starts, then fails.
    QTest::newRow("no method available") << "echo 'no method available' >&2; exit 3" << false;
    QTest::newRow("killed") << "kill -9 $$" << false;
}

void TestFileManager::theOpenersExitStatusDecides() {
    QFETCH(QString, exit);
    QFETCH(bool, shown);
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    const QString asked = m_dir.filePath(QStringLiteral("asked"));
    QVERIFY(TestSupport::writeExecutable(
        bin + QStringLiteral("/xdg-open"),
        ("#!/bin/sh\nprintf '%s' \"$1\" > '" + asked + "'\n" + exit + "\n").toUtf8()));
    qputenv("PATH", (bin + QStringLiteral(":") + qEnvironmentVariable("PATH")).toUtf8());
    QFile::remove(asked);

    const QString file = m_dir.filePath(QStringLiteral("data/commands.json"));
    QVERIFY(TestSupport::writeFile(file, "[]"));
    std::optional<bool> answer;
    int answers = 0;
    FileManager::revealFile(file, [&](bool result) {
        answer = result;
        ++answers;
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 20000);
    QCOMPARE(*answer, shown);
    QCoreApplication::processEvents();
    QCOMPARE(answers, 1);
    QFile opened(asked);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()), QUrl::fromLocalFile(m_dir.filePath("data")).toString());
}

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
