// The desktop's file and folder dialogs as they are set up before they run: where they open, what they
// offer, and whether choosing an existing file asks before replacing it. The dialogs are looked at, not
// run.
#include "app/DialogFileChooser.h"
#include "app/DialogFolderChooser.h"
#include "core/l10n/L10n.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(FileChooser::ExistingFile)

namespace {

// What a dialog was like when it would have run.
struct Seen {
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QString folder;
    // The dialog option says not to ask, so look stores its negation.
    bool asksBeforeReplacing = true;
    QStringList nameFilters;
    QString title;
};

// Copies plain values out, so the result can be read after the dialog is gone. The folder is made
// absolute to compare directly with other paths.
Seen look(const QFileDialog &dialog) {
    return {dialog.acceptMode(),
            dialog.fileMode(),
            dialog.directory().absolutePath(),
            !dialog.testOption(QFileDialog::DontConfirmOverwrite),
            dialog.nameFilters(),
            dialog.windowTitle()};
}

// A desktop chooser that notes its dialog instead of running it, answering as if cancelled.
template <typename Chooser> class Looking final : public Chooser {
public:
    // Holds the last dialog only; until run is called it has the defaults of Seen, which by
    // themselves prove nothing.
    Seen seen;

protected:
    // Receives the dialog after the chooser has set it up. Returning without executing it keeps
    // the test from blocking, and the empty answer comes back from the choose methods.
    std::optional<QString> run(QFileDialog &dialog) override {
        seen = look(dialog);
        return std::nullopt;
    }
};

} // namespace

class TestFileChooser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveDialogs_data();
    void saveDialogs();
    void openDialogsStartAtHome();
    void eachDialogIsTitledForWhatItDoes_data();
    void eachDialogIsTitledForWhatItDoes();
};

void TestFileChooser::saveDialogs_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<FileChooser::ExistingFile>("existing");
    QTest::addColumn<bool>("asksBeforeReplacing");
    // Taking a file as it is loses nothing, so no question is asked; writing over it must be
    // confirmed.
    QTest::newRow("a file taken as it is") << true << FileChooser::ExistingFile::use << false;
    QTest::newRow("a file written over") << true << FileChooser::ExistingFile::replace << true;
    QTest::newRow("a folder not made yet") << false << FileChooser::ExistingFile::use << false;
}

void TestFileChooser::saveDialogs() {
    QFETCH(bool, folderExists);
    QFETCH(FileChooser::ExistingFile, existing);
    QFETCH(bool, asksBeforeReplacing);
    QTemporaryDir dir;
    // None of the three nested folders exists, which makes the chooser fall back to the home
    // folder.
    const QString folder = folderExists ? dir.path() : dir.filePath("not/made/yet");

    Looking<DialogFileChooser> chooser;
    QCOMPARE(chooser.chooseFileToSave(folder, "commands.json", existing), std::nullopt);
    QCOMPARE(chooser.seen.acceptMode, QFileDialog::AcceptSave);
    QCOMPARE(chooser.seen.folder, folderExists ? QDir(folder).absolutePath() : QDir::homePath());
    QCOMPARE(chooser.seen.asksBeforeReplacing, asksBeforeReplacing);
    QCOMPARE(chooser.seen.nameFilters, QStringList{"JSON (*.json)"});
}

void TestFileChooser::openDialogsStartAtHome() {
    // Not in the folder the application was started from.
    QTemporaryDir elsewhere;
    // A dialog that fell back to the working directory would now show the temporary folder and
    // fail the comparisons with home.
    QVERIFY(QDir::setCurrent(elsewhere.path()));

    Looking<DialogFileChooser> files;
    QCOMPARE(files.chooseFileToOpen(QDir::homePath()), std::nullopt);
    QCOMPARE(files.seen.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(files.seen.folder, QDir::homePath());

    Looking<DialogFolderChooser> folders;
    // Takes no folder, unlike chooseFileToOpen above, so the start at home has to come from the
    // chooser itself.
    QCOMPARE(folders.chooseFolder(), std::nullopt);
    QCOMPARE(folders.seen.fileMode, QFileDialog::Directory);
    QCOMPARE(folders.seen.folder, QDir::homePath());
}

void TestFileChooser::eachDialogIsTitledForWhatItDoes_data() {
    QTest::addColumn<AppLanguage>("language");
    // Selects the call to make: 0 and 1 save with different ExistingFile values, 2 opens a file,
    // and 3 picks a folder.
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("title");
    QTest::newRow("a new place for the storage file")
        << AppLanguage::en << 0 << "Choose Where to Store Your Commands";
    QTest::newRow("export") << AppLanguage::en << 1 << "Export Commands";
    QTest::newRow("import") << AppLanguage::en << 2 << "Import Commands";
    QTest::newRow("project folder") << AppLanguage::en << 3 << "Choose a Project Folder to Import";
    // Shows that the title follows the language active when the dialog is made.
    QTest::newRow("import, in German") << AppLanguage::de << 2 << "Befehle importieren";
}

void TestFileChooser::eachDialogIsTitledForWhatItDoes() {
    QFETCH(AppLanguage, language);
    QFETCH(int, dialog);
    QFETCH(QString, title);
    // Must come before the choose calls, because titles are read from the active language, which
    // the whole process shares.
    L10n::BundleBox::activate(language, L10n::defaultHostRoot(), {});
    Looking<DialogFileChooser> files;
    Looking<DialogFolderChooser> folders;
    Seen seen;
    if (dialog == 0 || dialog == 1) {
        // This value is the only difference between the two save calls, so it alone decides
        // between the storage title and the export title.
        const auto existing =
            dialog == 0 ? FileChooser::ExistingFile::use : FileChooser::ExistingFile::replace;
        files.chooseFileToSave(QDir::homePath(), "commands.json", existing);
        seen = files.seen;
    } else if (dialog == 2) {
        files.chooseFileToOpen(QDir::homePath());
        seen = files.seen;
    } else {
        folders.chooseFolder();
        seen = folders.seen;
    }
    // Goes back to English before the comparison: a failing QCOMPARE returns at once and would
    // leave German active for later rows.
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
    QCOMPARE(seen.title, title);
}

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
