#include "core/runner/TerminalRunner.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/wait.h>

namespace {

// An application that keeps its arguments and its pid and session, then runs until released.
const QByteArray fakeApplication = R"sh(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/app.args"
echo "$$ $(cut -d' ' -f6 /proc/$$/stat)" > "$dir/app.started"
while [ ! -f "$dir/release" ]; do sleep 0.05; done
echo done > "$dir/app.done"
)sh";

} // namespace

// The stand-in for the system's application opener, run for real.
class TestOpen : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_opener;

    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    ProcessOutcome open(const QStringList &arguments) const {
        return TerminalRunner::runProcess(m_opener, arguments);
    }

private Q_SLOTS:
    void initTestCase() {
        m_opener = TestSupport::binaryDir() + QStringLiteral("/zorvane-open");
        QVERIFY(QFileInfo(m_opener).isExecutable());
        QVERIFY(TestSupport::writeExecutable(file("app"), fakeApplication));
        QVERIFY(TestSupport::writeFile(file("text"), "not a program\n"));
    }

    void init() {
        for (const char *name : {"app.args", "app.started", "app.done", "release"}) {
            QFile::remove(file(name));
        }
    }

    void startsTheApplicationDetached_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("arguments pass unchanged")
            << QStringList{"-na", file("app"), "--args", "--command=/bin/zsh -l \"/x y\"", "", "$HOME"}
            << QStringList{"--command=/bin/zsh -l \"/x y\"", "", "$HOME"};
        QTest::newRow("no arguments at all") << QStringList{"-na", file("app")} << QStringList{};
        QTest::newRow("an empty argument list") << QStringList{"-na", file("app"), "--args"} << QStringList{};
    }

    void startsTheApplicationDetached() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, received);
        // The opener is done as soon as the application runs; it neither waits for it nor shares its output.
        QCOMPARE(open(arguments), (ProcessOutcome{0, QString()}));
        // The file is there from the moment the shell opens it; the line follows.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(file("app.started")).endsWith('\n'), 30'000);
        QVERIFY(!QFileInfo::exists(file("app.done")));
        // One line per argument; with none, printf still prints its one empty line.
        QCOMPARE(QString::fromUtf8(TestSupport::readFile(file("app.args"))),
                 received.isEmpty() ? QStringLiteral("\n") : received.join(u'\n') + u'\n');
        // It leads a session of its own.
        const QStringList started =
            QString::fromUtf8(TestSupport::readFile(file("app.started"))).trimmed().split(u' ');
        QCOMPARE(started.size(), 2);
        QCOMPARE(started.at(0), started.at(1));
        QVERIFY(TestSupport::writeFile(file("release"), {}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file("app.done")), 30'000);
        // It is not ours to collect: nothing of this process lingers once it has ended.
        errno = 0;
        QCOMPARE(::waitpid(started.at(0).toInt(), nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
    }

    void bringingToTheFrontSucceeds() {
        QCOMPARE(open({"-a", file("app")}), (ProcessOutcome{0, QString()}));
        QCOMPARE(open({"-a", file("missing")}), (ProcessOutcome{0, QString()}));
        QVERIFY(!QFileInfo::exists(file("app.started")));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString usage = QStringLiteral(
            "zorvane-open: usage: zorvane-open -na APP [--args ARGUMENT...] | zorvane-open -a APP");
        QTest::newRow("missing application")
            << QStringList{"-na", file("missing"), "--args", "x"}
            << "zorvane-open: cannot start " + file("missing") + ": No such file or directory";
        QTest::newRow("not a program")
            << QStringList{"-na", file("text"), "--args"}
            << "zorvane-open: cannot start " + file("text") + ": Permission denied";
        QTest::newRow("no application named") << QStringList{"-na"} << usage;
        QTest::newRow("arguments without --args") << QStringList{"-na", file("app"), "x"} << usage;
        QTest::newRow("an unknown form") << QStringList{"-n", file("app")} << usage;
        QTest::newRow("nothing at all") << QStringList{} << usage;
    }

    void failures() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QCOMPARE(open(arguments), (ProcessOutcome{1, message}));
        QVERIFY(!QFileInfo::exists(file("app.started")));
    }
};

QTEST_GUILESS_MAIN(TestOpen)
#include "tst_open.moc"
