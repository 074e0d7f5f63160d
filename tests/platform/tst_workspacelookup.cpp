/*
 * Checks how a terminal's identifier is turned into the path of its program, first through PATH
 * and then through desktop entries in the XDG data folders. init builds a fresh folder tree before
 * each test or data row and points PATH, XDG_DATA_HOME and XDG_DATA_DIRS into it; cleanup takes it
 * down again. A test then puts small scripts and .desktop files into that tree and asks the lookup
 * for a path. One lookup object serves the whole run, so its answers have to follow the
 * environment and the files as they are at each call.
 */
#include "platform/XdgWorkspaceLookup.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::ScopedEnv;
using TestSupport::writeExecutable;
using TestSupport::writeFile;

namespace {

const QString kittyId = QStringLiteral("net.kovidgoyal.kitty");
const QString weztermId = QStringLiteral("com.github.wez.wezterm");
const QString ghosttyId = QStringLiteral("com.mitchellh.ghostty");

} // namespace

// Every test works in fake PATH and XDG folders, so that what this machine has installed never counts.
class TestWorkspaceLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tableKnowsTheCommandLineTerminals_data();
    void tableKnowsTheCommandLineTerminals();
    void findsExecutableOnPath();
    void skipsPathEntriesThatCannotRun();
    void seesInstallationWithoutRestart();
    void ignoresTerminalsWithoutTable();

    void findsProgramThroughDesktopEntry_data();
    void findsProgramThroughDesktopEntry();
    void userEntryShadowsSystemEntry();
    void pathComesBeforeDesktopEntries();
    void systemLookupIsTheXdgOne();

private:
    // These are methods, not stored strings, because init replaces m_root for each test. They may
    // only be called between init and cleanup, as m_root is null outside.
    QString bin() const { return m_root->filePath("bin"); }
    QString userApps() const { return m_root->filePath("data-home/applications"); }
    QString systemApps() const { return m_root->filePath("data-dir/applications"); }
    QString programs() const { return m_root->filePath("programs"); }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedEnv> m_path;
    std::unique_ptr<ScopedEnv> m_dataHome;
    std::unique_ptr<ScopedEnv> m_dataDirs;
    // Qt Test runs all methods on one object, so this lookup outlives each test's folders. An
    // answer remembered from one test would show up as a wrong path in a later one.
    XdgWorkspaceLookup m_lookup;
};

void TestWorkspaceLookup::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    for (const QString &folder : {bin(), userApps(), systemApps(), programs()})
        QVERIFY(QDir().mkpath(folder));
    m_path = std::make_unique<ScopedEnv>("PATH", bin().toUtf8());
    m_dataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", m_root->filePath("data-home").toUtf8());
    // The first folder in the list does not exist. The lookup must pass over it and still find
    // entries in data-dir.
    m_dataDirs = std::make_unique<ScopedEnv>(
        "XDG_DATA_DIRS", (m_root->filePath("missing") + ":" + m_root->filePath("data-dir")).toUtf8());
}

void TestWorkspaceLookup::cleanup() {
    // The variables go in reverse order of their creation, and the folder they point into goes
    // last.
    m_dataDirs.reset();
    m_dataHome.reset();
    m_path.reset();
    m_root.reset();
}

void TestWorkspaceLookup::tableKnowsTheCommandLineTerminals_data() {
    QTest::addColumn<QString>("bundleIdentifier");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("desktopEntry");
    QTest::newRow("Ghostty") << ghosttyId << "ghostty"
                             << "com.mitchellh.ghostty.desktop";
    QTest::newRow("kitty") << kittyId << "kitty"
                           << "kitty.desktop";
    // The desktop entry's name is not the identifier with .desktop added: com.github.wez.wezterm
    // belongs to org.wezfurlong.wezterm.desktop. The table has to spell out both.
    QTest::newRow("WezTerm") << weztermId << "wezterm"
                             << "org.wezfurlong.wezterm.desktop";
}

void TestWorkspaceLookup::tableKnowsTheCommandLineTerminals() {
    QFETCH(QString, bundleIdentifier);
    QFETCH(QString, executable);
    QFETCH(QString, desktopEntry);
    const auto entry = XdgWorkspaceLookup::entryFor(bundleIdentifier);
    QVERIFY(entry.has_value());
    // Whole lists are compared, so an additional candidate name in the table fails the test as
    // well.
    QCOMPARE(entry->executableNames, QStringList{executable});
    QCOMPARE(entry->desktopEntryIds, QStringList{desktopEntry});
}

void TestWorkspaceLookup::findsExecutableOnPath() {
    const QString second = m_root->filePath("bin2");
    QVERIFY(writeExecutable(second + "/kitty", "#!/bin/sh\n"));
    QVERIFY(writeExecutable(m_root->filePath("bin3") + "/kitty", "#!/bin/sh\n"));
    // The PATH starts with two empty entries, then bin, which holds no kitty, then bin2 and bin3,
    // which both do. The first match in PATH order wins, so bin2 is expected. This object covers
    // the PATH set by init and is gone before cleanup runs.
    ScopedEnv path("PATH", ("::" + bin() + ":" + second + ":" + m_root->filePath("bin3")).toUtf8());

    QCOMPARE(m_lookup.applicationPath(kittyId), second + "/kitty");
}

void TestWorkspaceLookup::skipsPathEntriesThatCannotRun() {
    QVERIFY(writeFile(bin() + "/wezterm", "#!/bin/sh\n"));
    // A folder normally has its execute bits set, so a test of the permission alone would take
    // this one for a program.
    QVERIFY(QDir().mkpath(bin() + "/ghostty"));
    QCOMPARE(m_lookup.applicationPath(weztermId), std::nullopt);
    QCOMPARE(m_lookup.applicationPath(ghosttyId), std::nullopt);
}

void TestWorkspaceLookup::seesInstallationWithoutRestart() {
    // The same object is asked before the program exists, while it exists and after it is removed,
    // so neither a hit nor a miss may be cached.
    QCOMPARE(m_lookup.applicationPath(ghosttyId), std::nullopt);
    QVERIFY(writeExecutable(bin() + "/ghostty", "#!/bin/sh\n"));
    QCOMPARE(m_lookup.applicationPath(ghosttyId), bin() + "/ghostty");
    QVERIFY(QFile::remove(bin() + "/ghostty"));
    QCOMPARE(m_lookup.applicationPath(ghosttyId), std::nullopt);
}

void TestWorkspaceLookup::ignoresTerminalsWithoutTable() {
    // Neither has a Linux form; a program that merely shares the name must not make them installed.
    for (const char *name : {"Terminal", "iTerm2", "iTerm", "terminal"})
        QVERIFY(writeExecutable(bin() + "/" + name, "#!/bin/sh\n"));
    // The last two are an empty identifier and a bare program name: the table answers to full
    // identifiers, so "kitty" finds nothing although net.kovidgoyal.kitty is known.
    for (const QString id : {"com.apple.Terminal", "com.googlecode.iterm2", "", "kitty"}) {
        QCOMPARE(XdgWorkspaceLookup::entryFor(id).has_value(), false);
        QCOMPARE(m_lookup.applicationPath(id), std::nullopt);
    }
}

void TestWorkspaceLookup::findsProgramThroughDesktopEntry_data() {
    // The rows write @PROGRAMS@ for the programs folder, because each row gets a new temporary
    // folder whose path is not known yet. An empty program means that nothing may be found.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("program");

    // %U stands for the URLs a launcher would pass; it is an argument and must not end up in the
    // path.
    QTest::newRow("absolute Exec with field codes")
        << QByteArray("Exec=@PROGRAMS@/kitty-bin %U\n") << "kitty-bin";
    // Cutting at the first blank would leave a broken path ending in "my", so the quotes have to
    // be honoured before the arguments are split off.
    QTest::newRow("quoted Exec with a blank")
        << QByteArray("Exec=\"@PROGRAMS@/my kitty\" --single-instance\n") << "my kitty";
    QTest::newRow("TryExec wins over Exec")
        << QByteArray("TryExec=@PROGRAMS@/kitty-bin\nExec=@PROGRAMS@/missing\n") << "kitty-bin";
    // Exec names a program that would run, yet the failed TryExec decides: there is no falling
    // back to Exec.
    QTest::newRow("TryExec that does not run hides the entry")
        << QByteArray("TryExec=@PROGRAMS@/missing\nExec=@PROGRAMS@/kitty-bin\n") << "";
    QTest::newRow("Exec that does not exist") << QByteArray("Exec=@PROGRAMS@/missing %U\n") << "";
    QTest::newRow("Exec that is not executable") << QByteArray("Exec=@PROGRAMS@/plain-file\n") << "";
    // programs/kitty-bin does exist under the temporary root, but a relative path with a slash is
    // neither searched on PATH nor resolved against some folder.
    QTest::newRow("relative Exec with a slash") << QByteArray("Exec=programs/kitty-bin\n") << "";
    QTest::newRow("hidden entry") << QByteArray("Hidden=true\nExec=@PROGRAMS@/kitty-bin\n") << "";
    // The row's text lands inside [Desktop Entry], so the second header ends that group and the
    // Exec after it belongs to the action.
    QTest::newRow("Exec of another group only")
        << QByteArray("Name=kitty\n[Desktop Action new]\nExec=@PROGRAMS@/kitty-bin\n") << "";
    QTest::newRow("no Exec at all") << QByteArray("Name=kitty\n") << "";
}

void TestWorkspaceLookup::findsProgramThroughDesktopEntry() {
    QFETCH(QByteArray, entry);
    QFETCH(QString, program);
    QVERIFY(writeExecutable(programs() + "/kitty-bin", "#!/bin/sh\n"));
    QVERIFY(writeExecutable(programs() + "/my kitty", "#!/bin/sh\n"));
    QVERIFY(writeFile(programs() + "/plain-file", "#!/bin/sh\n"));
    // QFETCH made a local copy, so filling in the folder does not change the row.
    entry.replace("@PROGRAMS@", programs().toUtf8());
    QVERIFY(
        writeFile(systemApps() + "/kitty.desktop", "# comment\n[Desktop Entry]\nType=Application\n" + entry));

    // bin stays empty in this test, so a path can only come from the desktop entry.
    const std::optional<QString> expected =
        program.isEmpty() ? std::nullopt : std::optional<QString>(programs() + "/" + program);
    QCOMPARE(m_lookup.applicationPath(kittyId), expected);
}

void TestWorkspaceLookup::userEntryShadowsSystemEntry() {
    QVERIFY(writeExecutable(programs() + "/wezterm-user", "#!/bin/sh\n"));
    QVERIFY(writeExecutable(programs() + "/wezterm-system", "#!/bin/sh\n"));
    QVERIFY(writeFile(systemApps() + "/org.wezfurlong.wezterm.desktop",
                      "[Desktop Entry]\nExec=" + programs().toUtf8() + "/wezterm-system start\n"));
    // Asking before the user's entry exists shows that the system entry works, so the next answer
    // can only change because of the file with the same name in the user's folder.
    QCOMPARE(m_lookup.applicationPath(weztermId), programs() + "/wezterm-system");

    QVERIFY(writeFile(userApps() + "/org.wezfurlong.wezterm.desktop",
                      "[Desktop Entry]\nExec=" + programs().toUtf8() + "/wezterm-user start\n"));
    QCOMPARE(m_lookup.applicationPath(weztermId), programs() + "/wezterm-user");

    // A bare program name in Exec is looked up on PATH.
    QVERIFY(writeExecutable(m_root->filePath("bin2") + "/wez-launcher", "#!/bin/sh\n"));
    // PATH is widened only now, as bin2 is not on the one that init sets.
    ScopedEnv path("PATH", (bin() + ":" + m_root->filePath("bin2")).toUtf8());
    QVERIFY(
        writeFile(userApps() + "/org.wezfurlong.wezterm.desktop", "[Desktop Entry]\nExec=wez-launcher\n"));
    QCOMPARE(m_lookup.applicationPath(weztermId), m_root->filePath("bin2") + "/wez-launcher");
}

void TestWorkspaceLookup::pathComesBeforeDesktopEntries() {
    QVERIFY(writeExecutable(programs() + "/ghostty-from-entry", "#!/bin/sh\n"));
    QVERIFY(writeFile(userApps() + "/com.mitchellh.ghostty.desktop",
                      "[Desktop Entry]\nExec=" + programs().toUtf8() + "/ghostty-from-entry\n"));
    // The entry alone is enough to find the program. That makes the second answer below proof of
    // the order, not of a broken entry.
    QCOMPARE(m_lookup.applicationPath(ghosttyId), programs() + "/ghostty-from-entry");

    QVERIFY(writeExecutable(bin() + "/ghostty", "#!/bin/sh\n"));
    QCOMPARE(m_lookup.applicationPath(ghosttyId), bin() + "/ghostty");
}

void TestWorkspaceLookup::systemLookupIsTheXdgOne() {
    const WorkspaceLookup &lookup = WorkspaceLookup::system();
    // A dynamic_cast of a pointer gives null on a mismatch, so a different implementation fails
    // the check instead of throwing.
    QVERIFY(dynamic_cast<const XdgWorkspaceLookup *>(&lookup) != nullptr);
    // Both calls must return the same object, so the addresses are compared.
    QCOMPARE(&WorkspaceLookup::system(), &lookup);
    // The program is written after the shared lookup was obtained, so the lookup must search when
    // it is asked, not when it is made.
    QVERIFY(writeExecutable(bin() + "/kitty", "#!/bin/sh\n"));
    QCOMPARE(lookup.applicationPath(kittyId), bin() + "/kitty");
}

// The guiless main creates a QCoreApplication, so the test needs no display. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkspaceLookup)
#include "tst_workspacelookup.moc"
