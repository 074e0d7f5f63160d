// The desktop entry that makes "zorvane" links open Zorvane: the one the build installs, and the one that
// scripts/install-desktop-entry.sh writes for the user when Zorvane runs from its build folder.
#include "platform/DesktopEntry.h"
#include "platform/Process.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The group of `text` that starts with the header `group`, as key-value pairs.
QHash<QString, QString> groupKeys(const QString &text, const QString &group) {
    // The newline is part of the search, so a header matches only where its line ends right after
    // the bracket. A group that is not in the text gives an empty hash, and each later value
    // comparison then fails on an empty string.
    const qsizetype start = text.indexOf(group + "\n");
    if (start < 0)
        return {};
    QString body = text.mid(start + group.size() + 1);
    // A group ends where a line begins with a bracket. A bracket in the middle of a value has no
    // newline before it and does not cut the group short. Without a match the group runs to the
    // end of the text.
    const qsizetype next = body.indexOf("\n[");
    if (next >= 0)
        body.truncate(next);
    // The body goes back under the main header, so the parser for the main group can read an
    // action group too.
    return DesktopEntry::mainGroupKeys("[Desktop Entry]\n" + body);
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void installedEntryOpensLinks();
    void scriptInstallsForTheUser_data();
    void scriptInstallsForTheUser();
};

void TestDesktopEntry::installedEntryOpensLinks() {
    // This reads the file from the build folder, so the values checked are those after the build
    // has filled in the executable's path.
    const QString text =
        QString::fromUtf8(TestSupport::readFile(TestSupport::binaryDir() + "/resources/zorvane.desktop"));
    const QHash<QString, QString> entry = groupKeys(text, "[Desktop Entry]");
    QCOMPARE(entry.value("Name"), QStringLiteral("Zorvane"));
    QCOMPARE(entry.value("MimeType"), QStringLiteral("x-scheme-handler/zorvane;"));
    QCOMPARE(entry.value("Actions"), QStringLiteral("open;"));
    const auto exec = XdgAutostartEntry::execArguments(entry.value("Exec"));
    // The pointer-like result is tested before its size, and the size before first() and last()
    // are used below. The two arguments are the program and %u, the field code that a launcher
    // replaces with the link.
    QVERIFY(exec && exec->size() == 2);
    QVERIFY2(exec->first().startsWith('/') && exec->first().endsWith("/zorvane"), qPrintable(exec->first()));
    QCOMPARE(exec->last(), QStringLiteral("%u"));

    // The action opens the popover through a link, which also works when Zorvane is not yet running.
    const QHash<QString, QString> action = groupKeys(text, "[Desktop Action open]");
    QCOMPARE(action.value("Name"), QStringLiteral("Open Zorvane"));
    // The program must be the same one as in the main group, with a fixed link in place of %u.
    QCOMPARE(XdgAutostartEntry::execArguments(action.value("Exec")),
             std::optional<QStringList>({exec->first(), "zorvane://open"}));
}

void TestDesktopEntry::scriptInstallsForTheUser_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("tools");
    QTest::newRow("plain path, desktop tools present") << "/opt/zorvane/zorvane"
                                                       << "working";
    // Once C++ has read the escapes, the path is /home/a b/$x "q" `c` 100%\/zorvane. Blank,
    // dollar, quotes, backtick, percent and backslash each need care in an Exec value.
    QTest::newRow("path that needs quoting") << "/home/a b/$x \"q\" `c` 100%\\/zorvane"
                                             << "working";
    QTest::newRow("desktop tools missing") << "/opt/zorvane/zorvane"
                                           << "missing";
    QTest::newRow("desktop tools failing") << "/opt/zorvane/zorvane"
                                           << "failing";
}

void TestDesktopEntry::scriptInstallsForTheUser() {
    QFETCH(QString, executable);
    QFETCH(QString, tools);

    // Only what the script may rely on is on PATH, so tools installed on this machine stay out of it.
    QTemporaryDir home;
    const QString bin = home.filePath("bin");
    const QString log = home.filePath("tools.log");
    QVERIFY(QDir().mkpath(bin));
    // The real tools are looked up here, while PATH is still that of the machine. After PATH is
    // replaced below, they would no longer be found.
    for (const char *tool : {"mkdir", "mv"})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), bin + "/" + tool));
    if (tools != "missing") {
        const QByteArray status = tools == "failing" ? "1" : "0";
        for (const char *tool : {"xdg-mime", "update-desktop-database"}) {
            QVERIFY(TestSupport::writeExecutable(bin + "/" + tool, "#!/bin/sh\necho \"" + QByteArray(tool) +
                                                                       " $*\" >> '" + log.toUtf8() +
                                                                       "'\nexit " + status + "\n"));
        }
    }
    const QString data = home.filePath("data");
    TestSupport::ScopedEnv path("PATH", bin.toUtf8());
    TestSupport::ScopedEnv xdgData("XDG_DATA_HOME", data.toUtf8());

    Process::Options options;
    // Bash is named by its full path because the private PATH holds no shell.
    options.program = "/bin/bash";
    options.arguments = {TestSupport::sourceDir() + "/scripts/install-desktop-entry.sh", executable};
    options.input = Process::Input::nullDevice;
    auto process = Process::start(options);
    QVERIFY(process);
    QVERIFY((*process)->waitForFinished(Process::Clock::now() + std::chrono::seconds(20)));
    const QString output = QString::fromUtf8((*process)->output());
    // This holds for all four rows, so missing or failing desktop tools must not make the script
    // fail.
    QVERIFY2((*process)->terminationStatus() == 0, qPrintable(output));

    const QString text = QString::fromUtf8(TestSupport::readFile(data + "/applications/zorvane.desktop"));
    const QHash<QString, QString> entry = groupKeys(text, "[Desktop Entry]");
    QCOMPARE(entry.value("MimeType"), QStringLiteral("x-scheme-handler/zorvane;"));
    // The script does its quoting in shell, and execValue does it in C++. Both must give the same
    // text, with %u outside the quoted path.
    QCOMPARE(entry.value("Exec"), XdgAutostartEntry::execValue({executable}) + " %u");
    QCOMPARE(XdgAutostartEntry::execArguments(entry.value("Exec")),
             std::optional<QStringList>({executable, "%u"}));
    QCOMPARE(XdgAutostartEntry::execArguments(groupKeys(text, "[Desktop Action open]").value("Exec")),
             std::optional<QStringList>({executable, "zorvane://open"}));

    const QString calls = QString::fromUtf8(TestSupport::readFile(log));
    if (tools == "missing") {
        QVERIFY(calls.isEmpty());
        QVERIFY2(output.contains("xdg-mime not found"), qPrintable(output));
    } else {
        // The failing row expects the same two lines as the working one: a failed xdg-mime must
        // not keep update-desktop-database from being called after it.
        QCOMPARE(calls,
                 "xdg-mime default zorvane.desktop x-scheme-handler/zorvane\nupdate-desktop-database " +
                     data + "/applications\n");
    }
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
