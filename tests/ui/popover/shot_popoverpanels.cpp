// Draws the popover's questions, trail, search and footer to PNGs, to look at them as a user would (not a
// test; CTest does not run it):   shot_popoverpanels <standard|comfortable|large> <out-prefix> [dark]
// Writes <prefix>-top.png (a search with hints), <prefix>-folder.png (a browsed folder with a deletion, a
// chain choice and a prompt open at once) and <prefix>-folderpanel.png (the folder's own confirmation).
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/StoreFixture.h"
#include "support/DarkPalette.h"
#include "ui/popover/MenuBarPopoverView.h"
#include "ui/popover/PopoverController.h"

#include <QApplication>
#include <QTemporaryDir>

using StoreFixture::guarded;
using StoreFixture::item;

namespace {

// Runs ten rounds of the event loop before grabbing, so that posted layout, state changes and
// repaints reach the picture. The size is printed before the write, so a printed line does not
// prove that the file exists; only the result tells that.
bool save(PopoverWindow &window, const QString &path) {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QPixmap picture = window.grab();
    printf("%s: %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return picture.save(path);
}

} // namespace

// Takes three pictures of one window, store and state, so each picture starts from what the one
// before left behind and the order of the blocks matters. Exits with 2 on missing arguments, 1 as
// soon as a picture cannot be written, and 0 otherwise.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        fprintf(stderr, "usage: shot_popoverpanels <scale> <out-prefix> [dark]\n");
        return 2;
    }
    // value() gives an empty string when the optional fourth argument is absent, where at() would
    // assert.
    usePaletteNamed(args.value(3));
    QTemporaryDir dir;
    InMemoryUserDefaults defaults;
    LocalizationManager localization(defaults, L10n::defaultHostRoot());
    const QList<CommandItem> tree{
        item("Build", "make -j8"),
        guarded(item("Deploy to production", "kubectl apply -f deploy/production.yaml")),
        item("Projects", "cd ~/src",
             {item("Serve", "npm run dev -- --port {{port:3000}}"),
              guarded(item("Migrate", "rails db:migrate")), item("Greet", "echo {{greeting}} {{name}}"),
              item("Lint everything in the repository", "lint")})};
    const QString file = dir.filePath(QStringLiteral("commands.json"));
    StoreFixture::writeTree(file, tree);
    auto store = StoreFixture::makeStore(file, defaults);
    // An unknown scale name falls back to comfortable instead of stopping the tool.
    store->setUiScale(uiScaleFromRaw(args.at(1)).value_or(UIScale::comfortable));

    PopoverKeyboardBridge bridge;
    WindowEnvironment environment;
    environment.store = store.get();
    environment.localization = &localization;
    environment.keyboardBridge = &bridge;
    auto *view = new MenuBarPopoverView(environment);
    PopoverWindow window(view);
    window.show();
    PopoverState &state = view->state();
    PopoverController &controller = view->controller();
    const QString prefix = args.at(2);

    // "pro" occurs in both "Deploy to production" and "Projects".
    state.setSearchText(QStringLiteral("pro"));
    bridge.sendAction(PopoverKeyboardBridge::Action::moveDown());
    if (!save(window, prefix + QStringLiteral("-top.png")))
        return 1;

    // Commands are looked up by their path of names, so the names used from here on must match the
    // tree above.
    const LocatedCommand projects = store->resolveCommand(QStringList{"Projects"}).value();
    store->enter(projects.item.id, true);
    const auto find = [&](const char *name) {
        return store->resolveCommand(QStringList{"Projects", QString::fromLatin1(name)}).value();
    };
    // The three questions sit on three different rows, which lets one picture show them all.
    // "Greet" has two placeholders without defaults, so its run has to ask for values.
    state.setPendingDeleteID(find("Serve").item.id);
    state.setPendingChainChoiceID(find("Migrate").item.id);
    const LocatedCommand greet = find("Greet");
    controller.runFlow().requestRun(greet.item, greet.parentPath, CommandRunKind::single, false);
    state.setSelectedCommandID(greet.item.id);
    if (!save(window, prefix + QStringLiteral("-folder.png")))
        return 1;

    // Closes all three questions of the previous picture first; otherwise they would still be open
    // beside the folder's confirmation. "Projects" lies at the top level, hence the empty parent
    // path.
    state.setPendingDeleteID(std::nullopt);
    state.setPendingChainChoiceID(std::nullopt);
    controller.runFlow().cancelVariablePrompt();
    controller.runFlow().requestRun(projects.item, {}, CommandRunKind::all, false);
    return save(window, prefix + QStringLiteral("-folderpanel.png")) ? 0 : 1;
}
