// Saves pictures of the settings window, each section and the whole page, in English and in Russian, to
// look at them as a user would. Built, not run by CTest: `shot_settings <folder> [dark|light] [long]` under a
// display; with `long`, the storage path, a command name and its output are long words without a break.
#include "SettingsFixture.h"
#include "support/DarkPalette.h"

#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>

using namespace SettingsFixture;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    usePaletteNamed(QApplication::arguments().value(2));

    Environment env;
    env.desk.hotKeyTaken = true;
    env.workspace.applications.insert(QStringLiteral("net.kovidgoyal.kitty"),
                                      QStringLiteral("/usr/bin/kitty"));
    if (!env.open({StoreFixture::item(QStringLiteral("Build"))}, {QStringLiteral("en-GB")}))
        return 1;
    env.controller.reset();
    const bool longTexts = QApplication::arguments().value(3) == QLatin1String("long");
    const QString storageFolder = longTexts ? QStringLiteral("Documents/") + QString(150, QLatin1Char('f'))
                                            : QStringLiteral("Documents/zorvane");
    QDir().mkpath(env.dir.filePath(storageFolder));
    if (!env.store->setCustomStorageLocation(
            env.dir.filePath(storageFolder + QStringLiteral("/commands.json"))))
        return 1;
    BackgroundRunRecord failed;
    failed.commandName = longTexts ? QStringLiteral("Deploy-") + QString(200, QLatin1Char('s'))
                                   : QStringLiteral("Deploy staging");
    failed.exitCode = 15;
    BackgroundRunRecord done;
    done.commandName = QStringLiteral("Disk usage");
    done.output = QStringLiteral(
        "Filesystem      Size  Used Avail Use% Mounted on\n/dev/nvme0n1p2  468G  201G  244G  46% /\n"
        "tmpfs            16G  1.2M   16G   1% /run");
    if (longTexts)
        done.output = QString(400, QLatin1Char('0'));
    env.store->setRecentBackgroundRuns({failed, done});

    SettingsView view(env.services());
    view.show();
    const QString project = env.dir.filePath(QStringLiteral("web"));
    TestSupport::writeFile(project + QStringLiteral("/Makefile"), "build:\n\tcc\ntest:\n\t./t\n");
    env.desk.folderAnswers = {project};
    view.controller().importProject();
    if (!QTest::qWaitFor([&] { return view.controller().transferStatusMessage().has_value(); }))
        qWarning("the project import did not finish");

    for (const AppLanguage language : {AppLanguage::system, AppLanguage::ru}) {
        env.localization->setSelectedLanguage(language);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QString code = rawValue(language);
        for (SettingsSection *section : view.sections())
            section->grab().save(folder + QLatin1Char('/') + code + QLatin1Char('-') + section->objectName() +
                                 QStringLiteral(".png"));
        // The whole page, as tall as it is, and the window as it opens.
        auto *area = view.findChild<QScrollArea *>();
        area->widget()->grab().save(folder + QLatin1Char('/') + code + QStringLiteral("-page.png"));
        view.grab().save(folder + QLatin1Char('/') + code + QStringLiteral("-window.png"));
    }
    env.localization->setSelectedLanguage(AppLanguage::en);
    return 0;
}
