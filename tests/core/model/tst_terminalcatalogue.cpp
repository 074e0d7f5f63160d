/*
 * Checks the fixed facts about each terminal, how an unsupported execution mode is replaced, and
 * how an installed application or tmux is found. Application lookups go through a workspace first
 * and then through fixed folders, of which the tests fill the one under the home directory.
 * FakeWorkspace stands in for the system's answers and records what it was asked. The tests share
 * that Applications folder on disk, so init() has to empty it before each of them.
 */
#include "core/model/TerminalCatalogue.h"
#include "support/FakeWorkspace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::ScopedEnv;
using TestSupport::writeExecutable;
using TestSupport::writeFile;

namespace {

// Works the path out again at each call, so it follows the home directory in force at that moment.
QString homeApplications() {
    return QDir::homePath() + "/Applications";
}

} // namespace

class TestTerminalCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void catalogueRows_data();
    void catalogueRows();
    void normalizesModes_data();
    void normalizesModes();

    void workspaceAnswerComesFirst();
    void fixedFolderFallbackInHome_data();
    void fixedFolderFallbackInHome();
    void terminalsWithoutApplicationHaveNoLocation();
    void iTermInHomeApplicationsIsInstalledAndPreferred();
    void preferredDefaultFollowsTheWorkspace();

    void tmuxIsFirstExecutableCandidate();
    void tmuxOnUserPathDoesNotCount();
    void alwaysInstalledTerminals();
};

// Qt Test calls this before each data row too, so a bundle made by one row is gone before the
// next. removeRecursively() also succeeds when the folder does not exist, as on the first call.
void TestTerminalCatalogue::init() {
    // The sandbox HOME is private; start every test without applications in it.
    QVERIFY(QDir(homeApplications()).removeRecursively());
}

void TestTerminalCatalogue::catalogueRows_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<QString>("name");
    // Optional columns keep "has no application" apart from a text value. The type of a streamed
    // value must match its column exactly, so the rows wrap their literals in O(); a bare literal
    // would be stored as a QString and the fetch would fail.
    QTest::addColumn<std::optional<QString>>("bundle");
    QTest::addColumn<std::optional<QString>>("file");
    QTest::addColumn<QList<ExecutionMode>>("modes");

    using M = ExecutionMode;
    using O = std::optional<QString>;
    // The order counts, because catalogueRows() compares whole lists.
    const QList<M> all{M::newTab, M::newWindow, M::activeWindow};
    QTest::newRow("Terminal") << TargetTerminal::terminalApp << "Terminal" << O("com.apple.Terminal")
                              << O("Utilities/Terminal.app") << all;
    QTest::newRow("iTerm2") << TargetTerminal::iTerm2 << "iTerm2" << O("com.googlecode.iterm2")
                            << O("iTerm.app") << all;
    QTest::newRow("Ghostty") << TargetTerminal::ghostty << "Ghostty" << O("com.mitchellh.ghostty")
                             << O("Ghostty.app") << QList<M>{M::newWindow};
    QTest::newRow("kitty") << TargetTerminal::kitty << "kitty" << O("net.kovidgoyal.kitty") << O("kitty.app")
                           << QList<M>{M::newWindow};
    QTest::newRow("WezTerm") << TargetTerminal::wezterm << "WezTerm" << O("com.github.wez.wezterm")
                             << O("WezTerm.app") << QList<M>{M::newTab, M::newWindow};
    QTest::newRow("tmux") << TargetTerminal::tmux << "tmux" << O() << O() << all;
    // The background name is a localised text; only its presence is checked here.
    QTest::newRow("background") << TargetTerminal::background << "" << O() << O() << QList<M>{};
}

void TestTerminalCatalogue::catalogueRows() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, bundle);
    QFETCH(std::optional<QString>, file);
    QFETCH(QList<ExecutionMode>, modes);

    if (name.isEmpty())
        QVERIFY(!displayName(terminal).isEmpty());
    else
        QCOMPARE(displayName(terminal), name);
    QCOMPARE(bundleIdentifier(terminal), bundle);
    QCOMPARE(applicationFileName(terminal), file);
    QCOMPARE(supportedExecutionModes(terminal), modes);
}

// Modes a terminal supports come back unchanged and others are replaced by one it does support.
// Ghostty and kitty list only newWindow in catalogueRows_data(), so newTab and activeWindow both
// become newWindow.
void TestTerminalCatalogue::normalizesModes_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<ExecutionMode>("mode");
    QTest::addColumn<ExecutionMode>("expected");
    using T = TargetTerminal;
    using M = ExecutionMode;
    QTest::newRow("Ghostty new tab") << T::ghostty << M::newTab << M::newWindow;
    QTest::newRow("Ghostty active window") << T::ghostty << M::activeWindow << M::newWindow;
    QTest::newRow("kitty new tab") << T::kitty << M::newTab << M::newWindow;
    QTest::newRow("kitty active window") << T::kitty << M::activeWindow << M::newWindow;
    // WezTerm supports two modes, newTab and newWindow; an unsupported activeWindow becomes
    // newTab, the first of its list.
    QTest::newRow("WezTerm active window") << T::wezterm << M::activeWindow << M::newTab;
    QTest::newRow("WezTerm new window kept") << T::wezterm << M::newWindow << M::newWindow;
    QTest::newRow("Terminal active window kept") << T::terminalApp << M::activeWindow << M::activeWindow;
    QTest::newRow("tmux active pane kept") << T::tmux << M::activeWindow << M::activeWindow;
    // The background target supports no mode at all, so there is nothing to fall back to and the
    // mode must pass through untouched.
    QTest::newRow("background leaves active window") << T::background << M::activeWindow << M::activeWindow;
    QTest::newRow("background leaves new window") << T::background << M::newWindow << M::newWindow;
}

void TestTerminalCatalogue::normalizesModes() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(ExecutionMode, mode);
    QFETCH(ExecutionMode, expected);
    QCOMPARE(normalizedExecutionMode(terminal, mode), expected);
}

void TestTerminalCatalogue::workspaceAnswerComesFirst() {
    // Kitty is put in the home folder as well as in the workspace below, so both sources could
    // answer and the result shows which one wins.
    QVERIFY(QDir().mkpath(homeApplications() + "/kitty.app"));
    FakeWorkspace workspace;
    workspace.applications.insert("net.kovidgoyal.kitty", "/opt/kitty/bin/kitty");

    QCOMPARE(applicationURL(TargetTerminal::kitty, workspace), QString("/opt/kitty/bin/kitty"));
    // Exactly one question, by bundle identifier, has been asked so far. This stands before the
    // isInstalled() call, which may look the application up again.
    QCOMPARE(workspace.asked(), QStringList{"net.kovidgoyal.kitty"});
    QVERIFY(isInstalled(TargetTerminal::kitty, workspace));

    // Unknown to the workspace, the fixed folders are tried.
    QCOMPARE(applicationURL(TargetTerminal::kitty, FakeWorkspace()), homeApplications() + "/kitty.app");
}

void TestTerminalCatalogue::fixedFolderFallbackInHome_data() {
    QTest::addColumn<TargetTerminal>("terminal");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("Terminal inside Utilities")
        << TargetTerminal::terminalApp << "Utilities/Terminal.app" << true;
    QTest::newRow("iTerm2 folder") << TargetTerminal::iTerm2 << "iTerm.app" << true;
    QTest::newRow("Ghostty as a plain file") << TargetTerminal::ghostty << "Ghostty.app" << false;
    QTest::newRow("WezTerm folder") << TargetTerminal::wezterm << "WezTerm.app" << true;
}

void TestTerminalCatalogue::fixedFolderFallbackInHome() {
    QFETCH(TargetTerminal, terminal);
    QFETCH(QString, relativePath);
    QFETCH(bool, asFolder);
    const FakeWorkspace nothingRegistered;
    // Shows that nothing is found beforehand, so the hit below must come from the path this row
    // creates. It also needs a machine without the application in any other folder that is
    // searched.
    QCOMPARE(applicationURL(terminal, nothingRegistered), std::nullopt);

    const QString path = homeApplications() + "/" + relativePath;
    // init() removed the Applications folder, so the parent is missing here: mkpath() creates the
    // whole chain, Utilities included, and writeFile() has to manage the same for the Ghostty row.
    QVERIFY(asFolder ? QDir().mkpath(path) : writeFile(path, "app"));
    // Folder and plain file must both be found, so the lookup may not insist on a directory.
    QCOMPARE(applicationURL(terminal, nothingRegistered), path);
    QVERIFY(isInstalled(terminal, nothingRegistered));
}

void TestTerminalCatalogue::terminalsWithoutApplicationHaveNoLocation() {
    FakeWorkspace workspace;
    workspace.applications.insert("", "/usr/bin/anything");
    // Neither terminal has a bundle identifier or a file name, so the lookup has to end before it
    // reaches the workspace; the empty asked() list below proves that it did.
    QCOMPARE(applicationURL(TargetTerminal::tmux, workspace), std::nullopt);
    QCOMPARE(applicationURL(TargetTerminal::background, workspace), std::nullopt);
    QVERIFY(workspace.asked().isEmpty());
}

void TestTerminalCatalogue::iTermInHomeApplicationsIsInstalledAndPreferred() {
    // The system lookup knows no iTerm2 on Linux; only the fixed folders can find it.
    QVERIFY(!isInstalled(TargetTerminal::iTerm2));
    // The starting point for the later checks: without iTerm2 the default is Terminal, so the
    // change to iTerm2 can only come from the folder created next.
    QCOMPARE(TargetTerminals::preferredDefault(), TargetTerminal::terminalApp);

    QVERIFY(QDir().mkpath(homeApplications() + "/iTerm.app"));
    QCOMPARE(applicationURL(TargetTerminal::iTerm2), homeApplications() + "/iTerm.app");
    QVERIFY(isInstalled(TargetTerminal::iTerm2));
    QCOMPARE(TargetTerminals::preferredDefault(), TargetTerminal::iTerm2);

    // Nothing is cached: removing it is seen at the next use.
    QVERIFY(QDir(homeApplications()).removeRecursively());
    QCOMPARE(TargetTerminals::preferredDefault(), TargetTerminal::terminalApp);
}

void TestTerminalCatalogue::preferredDefaultFollowsTheWorkspace() {
    FakeWorkspace workspace;
    workspace.applications.insert("net.kovidgoyal.kitty", "/usr/bin/kitty");
    // Kitty being installed does not change the default; of the two applications registered here
    // only iTerm2 takes over from Terminal.
    QCOMPARE(TargetTerminals::preferredDefault(workspace), TargetTerminal::terminalApp);
    workspace.applications.insert("com.googlecode.iterm2", "/opt/iterm/iterm");
    QCOMPARE(TargetTerminals::preferredDefault(workspace), TargetTerminal::iTerm2);
}

void TestTerminalCatalogue::tmuxIsFirstExecutableCandidate() {
    // The order is part of the contract, since the search returns the first path that can be run.
    QCOMPARE(TargetTerminals::tmuxCandidatePaths(),
             QStringList(
                 {"/opt/homebrew/bin/tmux", "/usr/local/bin/tmux", "/opt/local/bin/tmux", "/usr/bin/tmux"}));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Passing its own candidates keeps the search independent of any tmux on the machine. None of
    // the four exists yet, so the first search finds nothing.
    const QStringList candidates{root.filePath("a/tmux"), root.filePath("b/tmux"), root.filePath("c/tmux"),
                                 root.filePath("d/tmux")};
    QCOMPARE(TargetTerminals::tmuxExecutablePath(candidates), std::nullopt);

    // Only the last candidate can be run, so the search has to go through the whole list to reach
    // it.
    QVERIFY(writeExecutable(candidates.at(3), "#!/bin/sh\n"));
    QCOMPARE(TargetTerminals::tmuxExecutablePath(candidates), candidates.at(3));

    // A folder or a file that cannot run is passed over.
    QVERIFY(QDir().mkpath(candidates.at(0)));
    QVERIFY(writeFile(candidates.at(1), "#!/bin/sh\n"));
    QCOMPARE(TargetTerminals::tmuxExecutablePath(candidates), candidates.at(3));

    // The fourth candidate is still there, but the third now comes before it and wins: position in
    // the list decides, not which was created first.
    QVERIFY(writeExecutable(candidates.at(2), "#!/bin/sh\n"));
    QCOMPARE(TargetTerminals::tmuxExecutablePath(candidates), candidates.at(2));
}

void TestTerminalCatalogue::tmuxOnUserPathDoesNotCount() {
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QVERIFY(writeExecutable(bin.filePath("tmux"), "#!/bin/sh\n"));
    // PATH now holds nothing but the folder with the runnable tmux, so a search through PATH would
    // be certain to find it.
    ScopedEnv path("PATH", bin.path().toUtf8());

    // The machine may or may not have a tmux at one of the fixed paths, so both results are
    // accepted. isInstalled() must agree with the search, and a hit must be one of the fixed
    // candidates, which the temporary folder is not.
    const std::optional<QString> found = TargetTerminals::tmuxExecutablePath();
    QCOMPARE(isInstalled(TargetTerminal::tmux), found.has_value());
    if (found)
        QVERIFY2(TargetTerminals::tmuxCandidatePaths().contains(*found), qPrintable(*found));
    // The one candidate does not exist while PATH does offer a tmux, so an empty result shows that
    // the search does not fall back to PATH.
    QCOMPARE(TargetTerminals::tmuxExecutablePath({bin.filePath("elsewhere/tmux")}), std::nullopt);
}

void TestTerminalCatalogue::alwaysInstalledTerminals() {
    const FakeWorkspace nothing;
    // Terminal counts as installed even when no location is known for it:
    // fixedFolderFallbackInHome() gets no path for it from an empty workspace. It can therefore
    // serve as the default when iTerm2 is absent.
    QVERIFY(isInstalled(TargetTerminal::terminalApp, nothing));
    QVERIFY(isInstalled(TargetTerminal::background, nothing));
    // These two count as installed only once they are located, and here neither the workspace nor
    // the emptied home folder has them.
    QVERIFY(!isInstalled(TargetTerminal::iTerm2, nothing));
    QVERIFY(!isInstalled(TargetTerminal::ghostty, nothing));
}

QTEST_GUILESS_MAIN(TestTerminalCatalogue)
#include "tst_terminalcatalogue.moc"
