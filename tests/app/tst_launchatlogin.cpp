/*
 * Exercises the login-item setting against real files: XdgAutostartEntry writes, reads and removes
 * a desktop entry, and LaunchAtLoginManager drives such an entry through setEnabled and reports
 * the outcome by isEnabled and errorMessage. QtTest calls init before each test function and each
 * data row, so a test starts with a new temporary directory that has no autostart folder yet.
 * Refusals are provoked with files and folders in the wrong places. One test swaps the file-backed
 * entry for a scripted service, so that the result of a change and the status read after it can
 * disagree.
 */
#include "app/LaunchAtLoginManager.h"
#include "core/l10n/L10n.h"
#include "platform/DesktopEntry.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A login-item service whose answers the test sets.
class ScriptedService final : public LoginItemService {
public:
    // Independent of the result below, so a test can pair a refused change with an enabled status,
    // or a success with a disabled one.
    Status status() const override { return statusAfter; }
    std::expected<void, Failure> registerItem() override { return result; }
    std::expected<void, Failure> unregisterItem() override { return result; }

    Status statusAfter = Status::notRegistered;
    // A default-made expected<void, Failure> holds success, so both operations succeed until a
    // test assigns an unexpected value.
    std::expected<void, Failure> result;
};

} // namespace

class TestLaunchAtLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void execValueQuotesAndEscapes_data();
    void execValueQuotesAndEscapes();
    void unbalancedExecValuesAreRejected();
    void entryIsWrittenReadBackAndRemoved();
    void foldersMadeForTheEntryAreOwnerOnly();
    void defaultEntryLivesInTheConfigAutostartFolder();
    void entryTurnedOffOrForeignIsNotEnabled_data();
    void entryTurnedOffOrForeignIsNotEnabled();
    void refusedChangeShowsTheReasonUntilTheNextSuccess();
    void refusedRemovalKeepsTheStateReadAfterwards();
    void refusalIsWordedInTheLanguageInForce_data();
    void refusalIsWordedInTheLanguageInForce();
    void successWithoutEnabledStatusGivesNoError();
    void standByManagerDoesNotReadTheState();

private:
    // Held by pointer because QTemporaryDir cannot be assigned; init replaces the whole object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // This is a path, not a promise that the folder exists: some tests let the entry make it,
    // others put a file there to block it.
    QString folder() const { return m_dir->path() + "/autostart"; }
};

void TestLaunchAtLogin::init() {
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its directory
    // together with any entry left in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Two layers of escaping meet in these values. Quoting puts a backslash before a double quote,
// backtick, dollar or backslash, and the desktop file's string layer then doubles that backslash.
// So a\"b in the quoted form is stored as a\\"b, and the C++ literal adds a third layer on top.
void TestLaunchAtLogin::execValueQuotesAndEscapes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain path stays bare") << "/usr/bin/zorvane"
                                           << "/usr/bin/zorvane";
    QTest::newRow("blanks are quoted") << "/opt/My Apps/zorvane"
                                       << "\"/opt/My Apps/zorvane\"";
    QTest::newRow("double quote escaped twice") << "/opt/a\"b/zorvane"
                                                << "\"/opt/a\\\\\"b/zorvane\"";
    // A single quote forces the surrounding double quotes but needs no backslash within them.
    QTest::newRow("single quote only quoted") << "/opt/it's/zorvane"
                                              << "\"/opt/it's/zorvane\"";
    // Quoting turns the one backslash into two and the string layer doubles those to four, which
    // the literal spells with eight.
    QTest::newRow("backslash becomes four") << "/opt/back\\slash/zorvane"
                                            << "\"/opt/back\\\\\\\\slash/zorvane\"";
    QTest::newRow("dollar and backtick escaped") << "/opt/$x`y`/zorvane"
                                                 << "\"/opt/\\\\$x\\\\`y\\\\`/zorvane\"";
    // A single percent sign would start a field code in an Exec value, so it is doubled. That
    // alone does not call for quotes, as the bare result shows.
    QTest::newRow("percent doubled") << "/opt/100%/zorvane"
                                     << "/opt/100%%/zorvane";
    QTest::newRow("percent doubled inside quotes") << "/opt/100 %/zorvane"
                                                   << "\"/opt/100 %%/zorvane\"";
    // The break is written as one backslash and n, by the string layer alone. A raw line break
    // would end the Exec line in the middle of the path.
    QTest::newRow("line break as escape") << "/opt/a\nb/zorvane"
                                          << "\"/opt/a\\nb/zorvane\"";
    QTest::newRow("shell characters quoted") << "/opt/a;b|c&d/zorvane"
                                             << "\"/opt/a;b|c&d/zorvane\"";
}

void TestLaunchAtLogin::execValueQuotesAndEscapes() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(XdgAutostartEntry::execValue({path}), exec);
    // The reverse direction must undo both layers and give one argument, even for a path with
    // blanks.
    QCOMPARE(XdgAutostartEntry::execArguments(exec), QStringList{path});

    // The whole entry reads back to the same program.
    XdgAutostartEntry entry(folder(), path);
    QVERIFY(entry.registerItem());
    // The value is compared in its escaped form, so mainGroupKeys has to hand it over as it stands
    // in the file, with unescaping left to execArguments.
    QCOMPARE(
        DesktopEntry::mainGroupKeys(QString::fromUtf8(TestSupport::readFile(entry.filePath()))).value("Exec"),
        exec);
    QCOMPARE(entry.status(), LoginItemService::Status::enabled);
}

void TestLaunchAtLogin::unbalancedExecValuesAreRejected() {
    // The opening quote is never closed. The answer is nullopt rather than a list with a guessed
    // argument.
    QCOMPARE(XdgAutostartEntry::execArguments("\"/opt/a b"), std::nullopt);
    // The file text ends in two backslashes. The string layer makes one of them, which then has
    // nothing left to escape, and the quote is still open.
    QCOMPARE(XdgAutostartEntry::execArguments("\"/opt/a\\\\"), std::nullopt);
    QCOMPARE(XdgAutostartEntry::execArguments("zorvane --flag \"two words\""),
             (QStringList{"zorvane", "--flag", "two words"}));
}

void TestLaunchAtLogin::entryIsWrittenReadBackAndRemoved() {
    // Blanks and double quotes in the path send the round trip through quoting and escaping, not
    // just the plain case.
    const QString program = m_dir->path() + "/My \"Apps\"/zorvane";
    auto manager =
        std::make_unique<LaunchAtLoginManager>(true, std::make_unique<XdgAutostartEntry>(folder(), program));
    QVERIFY(!manager->isEnabled());
    QSignalSpy enabledChanges(manager.get(), &LaunchAtLoginManager::isEnabledChanged);

    manager->setEnabled(true);
    QVERIFY(manager->isEnabled());
    QCOMPARE(manager->errorMessage(), std::nullopt);
    // One signal for the step from off to on, although the state is also read back from the entry.
    QCOMPARE(enabledChanges.count(), 1);
    const auto keys =
        DesktopEntry::mainGroupKeys(QString::fromUtf8(TestSupport::readFile(folder() + "/zorvane.desktop")));
    QCOMPARE(keys.value("Type"), QString("Application"));
    QCOMPARE(keys.value("Name"), QString("Zorvane"));
    QCOMPARE(XdgAutostartEntry::execArguments(keys.value("Exec")), QStringList{program});

    // A later start reads the state from the entry.
    manager =
        std::make_unique<LaunchAtLoginManager>(true, std::make_unique<XdgAutostartEntry>(folder(), program));
    QVERIFY(manager->isEnabled());

    manager->setEnabled(false);
    QVERIFY(!manager->isEnabled());
    // Turning off deletes the file; it does not leave an entry marked as hidden.
    QVERIFY(!QFile::exists(folder() + "/zorvane.desktop"));
    QCOMPARE(manager->errorMessage(), std::nullopt);

    // Turning off what is already off is no error.
    manager->setEnabled(false);
    QCOMPARE(manager->errorMessage(), std::nullopt);
}

// With no $XDG_CONFIG_HOME yet and a permissive umask, both it and its autostart folder are made 0700.
void TestLaunchAtLogin::foldersMadeForTheEntryAreOwnerOnly() {
    // This folder does not exist yet either, so registering has to make two levels, and both are
    // checked below.
    const QString config = m_dir->path() + "/config";
    // With a mask of 0 the folders show exactly the mode they were asked for. Under a mask such as
    // 077 even a request for 0777 would come out as 0700 and the check would prove nothing.
    const mode_t oldMask = ::umask(0);
    // The mask belongs to the whole process, and a failed QVERIFY or QCOMPARE returns early, so a
    // guard restores it on each way out.
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    XdgAutostartEntry entry(config + "/autostart", m_dir->path() + "/zorvane");
    QVERIFY(entry.registerItem().has_value());
    for (const QString &folder : {config, config + "/autostart"}) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // st_mode also carries the file type; masking with 0777 leaves the permission bits.
        QCOMPARE(info.st_mode & 0777, 0700u);
    }
}

void TestLaunchAtLogin::defaultEntryLivesInTheConfigAutostartFolder() {
    // Without the variable the expected path below would shrink to /autostart/zorvane.desktop, so
    // the test stops here instead.
    QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    const XdgAutostartEntry entry;
    QCOMPARE(entry.filePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/zorvane.desktop");
    // applicationFilePath needs a live application object, which the main macro at the end
    // supplies.
    QCOMPARE(entry.executablePath(), QCoreApplication::applicationFilePath());
}

void TestLaunchAtLogin::entryTurnedOffOrForeignIsNotEnabled_data() {
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<LoginItemService::Status>("status");
    // Has to match the program path given to the entry and the manager in the test body, or no row
    // could be enabled.
    const QString ours = "/usr/bin/zorvane";
    QTest::newRow("ours") << QByteArray() << ours << LoginItemService::Status::enabled;
    QTest::newRow("hidden") << QByteArray("Hidden=true\n") << ours << LoginItemService::Status::disabled;
    QTest::newRow("switched off in the desktop")
        << QByteArray("X-GNOME-Autostart-enabled=false\n") << ours << LoginItemService::Status::disabled;
    // An entry under our file name that starts something else counts as not registered, not as
    // disabled.
    QTest::newRow("another program") << QByteArray() << "/usr/local/bin/zorvane"
                                     << LoginItemService::Status::notRegistered;
    // The program is what gets compared; extra arguments after it do not make the entry foreign.
    QTest::newRow("our program with arguments")
        << QByteArray() << ours + " --quiet" << LoginItemService::Status::enabled;
}

void TestLaunchAtLogin::entryTurnedOffOrForeignIsNotEnabled() {
    QFETCH(QByteArray, extra);
    QFETCH(QString, exec);
    QFETCH(LoginItemService::Status, status);
    // The text has two traps for the reader: a comment line before the main group, and Hidden=true
    // in a later action group. The row "ours" expects enabled, so keys of the second group must
    // not leak into the first.
    QVERIFY(TestSupport::writeFile(
        folder() + "/zorvane.desktop",
        "# written by hand\n[Desktop Entry]\nType=Application\nName=Zorvane\nExec=" + exec.toUtf8() + "\n" +
            extra + "[Desktop Action x]\nHidden=true\n"));
    XdgAutostartEntry entry(folder(), "/usr/bin/zorvane");
    QCOMPARE(entry.status(), status);
    LaunchAtLoginManager manager(true, std::make_unique<XdgAutostartEntry>(folder(), "/usr/bin/zorvane"));
    // The manager folds the three statuses into one flag: disabled and notRegistered both read as
    // off.
    QCOMPARE(manager.isEnabled(), status == LoginItemService::Status::enabled);
}

void TestLaunchAtLogin::refusedChangeShowsTheReasonUntilTheNextSuccess() {
    // A file where the autostart folder should be: the entry cannot be written.
    QVERIFY(TestSupport::writeFile(folder(), "not a folder"));
    LaunchAtLoginManager manager(true, std::make_unique<XdgAutostartEntry>(folder(), "/usr/bin/zorvane"));
    QSignalSpy errorChanges(&manager, &LaunchAtLoginManager::errorMessageChanged);
    manager.setEnabled(true);
    QVERIFY(!manager.isEnabled());
    // Comes first because the next check dereferences the optional.
    QVERIFY(manager.errorMessage());
    QVERIFY2(manager.errorMessage()->contains(folder()), qPrintable(*manager.errorMessage()));
    QCOMPARE(errorChanges.count(), 1);

    QVERIFY(QFile::remove(folder()));
    manager.setEnabled(true);
    QVERIFY(manager.isEnabled());
    QCOMPARE(manager.errorMessage(), std::nullopt);
    // The first signal was for the message appearing, the second is for its clearing by the
    // successful retry on the same manager.
    QCOMPARE(errorChanges.count(), 2);
}

void TestLaunchAtLogin::refusalIsWordedInTheLanguageInForce_data() {
    // "file" is where the blocking file is put, "autostart" the folder the entry is told to use,
    // both relative to the temporary directory.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("autostart");
    // Where no system call fails (the folder's own place) and where one does (a folder above it).
    QTest::newRow("file in the folder's place") << "autostart"
                                                << "autostart";
    QTest::newRow("file in a folder's place above") << "config"
                                                    << "config/autostart";
}

void TestLaunchAtLogin::refusalIsWordedInTheLanguageInForce() {
    QFETCH(QString, file);
    QFETCH(QString, autostart);
    QVERIFY(TestSupport::writeFile(m_dir->filePath(file), "not a folder"));
    // The active language is shared by the whole process, so the test sets the one it needs
    // instead of relying on what ran before.
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
    LaunchAtLoginManager manager(
        true, std::make_unique<XdgAutostartEntry>(m_dir->filePath(autostart), "/usr/bin/zorvane"));
    manager.setEnabled(true);
    QVERIFY(manager.errorMessage());
    QVERIFY2(manager.errorMessage()->startsWith("Could not turn on"), qPrintable(*manager.errorMessage()));
    QVERIFY2(manager.errorMessage()->contains("A file stands where a folder is needed"),
             qPrintable(*manager.errorMessage()));
    // A switch of the language after the refusal: the line shown from now on is German, its reason too.
    L10n::BundleBox::activate(AppLanguage::de, L10n::defaultHostRoot(), {});
    // No setEnabled comes between the switch and this read, so the wording must be made from the
    // kept refusal in the current language, not stored as finished text.
    const std::optional<QString> german = manager.errorMessage();
    // English is restored before the checks, because a failing check returns at once and would
    // leave German active for the tests that follow.
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
    QVERIFY(german);
    QVERIFY2(german->contains("konnte nicht eingeschaltet werden"), qPrintable(*german));
    QVERIFY2(german->contains(QString::fromUtf8("Wo ein Ordner nötig ist, liegt eine Datei")),
             qPrintable(*german));
    QVERIFY(german->contains(m_dir->filePath(autostart)));
}

void TestLaunchAtLogin::refusedRemovalKeepsTheStateReadAfterwards() {
    // A folder in the entry's place cannot be removed as a file.
    QVERIFY(TestSupport::writeFile(folder() + "/zorvane.desktop/inside", "x"));
    LaunchAtLoginManager manager(true, std::make_unique<XdgAutostartEntry>(folder(), "/usr/bin/zorvane"));
    manager.setEnabled(false);
    // Unlike a missing entry, whose removal is no error, something that is there but cannot be
    // removed is reported.
    QVERIFY(manager.errorMessage());
    QVERIFY(!manager.isEnabled());
}

void TestLaunchAtLogin::successWithoutEnabledStatusGivesNoError() {
    auto service = std::make_unique<ScriptedService>();
    // The manager takes ownership of the service; this plain pointer stays usable as long as the
    // manager lives.
    ScriptedService *scripted = service.get();
    LaunchAtLoginManager manager(true, std::move(service));
    scripted->statusAfter = LoginItemService::Status::disabled;
    manager.setEnabled(true);
    // The flag follows the status read after the change, not the requested value: registering
    // succeeded, yet the service reports disabled.
    QVERIFY(!manager.isEnabled());
    QCOMPARE(manager.errorMessage(), std::nullopt);

    // A refused change while the system reports the item enabled shows both.
    scripted->result = std::unexpected(LoginItemService::Failure{"/x", "denied"});
    scripted->statusAfter = LoginItemService::Status::enabled;
    manager.setEnabled(false);
    // Off was asked for and refused, and the flag still moves from off to on, because the status
    // is read after a failure too.
    QVERIFY(manager.isEnabled());
    QVERIFY(manager.errorMessage() && manager.errorMessage()->contains("denied"));
}

void TestLaunchAtLogin::standByManagerDoesNotReadTheState() {
    XdgAutostartEntry entry(folder(), "/usr/bin/zorvane");
    // An enabled entry has to exist first; otherwise the manager would be off whether it read the
    // state or not.
    QVERIFY(entry.registerItem());
    // The first argument is false here and true for the other managers: this one keeps its initial
    // off state although its entry is enabled.
    LaunchAtLoginManager standBy(false, std::make_unique<XdgAutostartEntry>(folder(), "/usr/bin/zorvane"));
    QVERIFY(!standBy.isEnabled());
    QCOMPARE(standBy.errorMessage(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestLaunchAtLogin)
#include "tst_launchatlogin.moc"
