// Draws the popover to a PNG, to look at it as a user would (not a test; CTest does not run it):
//   screenshot_popover <standard|comfortable|large> <language code> <out.png> [dark]
// The popover shows the example commands plus a long name, a running background job, a failed run's
// error banner, the last background output and a detached tmux session.
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "core/l10n/AppLanguage.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/StoreFixture.h"
#include "support/DarkPalette.h"
#include "ui/popover/MenuBarPopoverView.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 4) {
        fprintf(stderr, "usage: screenshot_popover <scale> <language> <out.png> [dark]\n");
        return 2;
    }
    usePaletteNamed(args.value(4));
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    LocalizationManager localization(defaults, L10n::defaultHostRoot());
    localization.setSelectedLanguage(appLanguageFromRaw(args.at(2)).value_or(AppLanguage::en));

    QList<CommandItem> tree = CommandItem::sampleCommands(TargetTerminal::terminalApp);
    CommandItem longName = StoreFixture::item(
        QStringLiteral("Rebuild every container image and push it to the staging registry <b>now</b>"),
        QStringLiteral("docker compose build --pull && docker compose push"));
    tree.append(longName);
    const QString file = dir.filePath(QStringLiteral("commands.json"));
    StoreFixture::writeTree(file, tree);
    auto store = StoreFixture::makeStore(file, defaults);
    store->setUiScale(uiScaleFromRaw(args.at(1)).value_or(UIScale::comfortable));
    store->setRunningBackgroundJobs({RunningBackgroundJob{QUuid::createUuid(), QStringLiteral("System Info"),
                                                          QDateTime::currentDateTime()}});
    store->setLastError(
        TerminalRunnerError::backgroundCommandFailed(127, QStringLiteral("zsh: command not found: npm")));
    store->setLastBackgroundOutput(
        QStringLiteral("Linux devbox 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian "
                       "6.1.76-1 (2024-02-01) x86_64 GNU/Linux\n/bin/zsh\n3 jobs done"));
    store->setTmuxDetachedSession(QStringLiteral("zorvane-dev"));

    PopoverKeyboardBridge bridge;
    WindowEnvironment environment;
    environment.store = store.get();
    environment.localization = &localization;
    environment.keyboardBridge = &bridge;
    auto *view = new MenuBarPopoverView(environment);
    PopoverWindow window(view);
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QPixmap picture = window.grab();
    if (!picture.save(args.at(3)))
        return 1;
    printf("%s: %dx%d\n", qPrintable(args.at(3)), picture.width(), picture.height());
    return 0;
}
