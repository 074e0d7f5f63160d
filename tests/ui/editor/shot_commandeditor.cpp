// Draws the editor window into a PNG for looking at by hand: a new command, or an edited tmux command.
// Built, not run by CTest: shot_commandeditor <en|ru|...> <new|tmux> <file.png> [bottom]
#include "core/l10n/AppLanguage.h"
#include "core/l10n/L10n.h"
#include "core/store/StoreFixture.h"
#include "ui/editor/CommandEditorView.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        QTextStream(stderr) << "usage: shot_commandeditor <language> <new|tmux> <file.png> [bottom]\n";
        return 2;
    }
    const std::optional<AppLanguage> language = appLanguageFromRaw(arguments.at(1));
    L10n::BundleBox::activate(language.value_or(AppLanguage::en), L10n::defaultHostRoot(), {});

    CommandItem logs = StoreFixture::item("Tail logs", "tail -f {{file:app.log}} | grep {{pattern}}");
    logs.targetTerminal = TargetTerminal::tmux;
    logs.executionMode = ExecutionMode::newWindow;
    logs.tmuxTarget = "work:2";
    logs.iconName = "server.rack";
    logs.colorTag = CommandColorTag::teal;
    logs.requiresConfirmation = true;
    logs.subcommands = {StoreFixture::item("Errors only"), StoreFixture::item("Rotate")};
    CommandItem folder = StoreFixture::item("Backend", "make", {logs});
    folder.targetTerminal = TargetTerminal::tmux;
    folder.workingDirectory = "~/src/backend";

    StoreFixture::StoreOnFile storage;
    if (!storage.open({folder}))
        return 1;
    CommandStore &store = *storage.store;
    if (arguments.at(2) == QLatin1String("tmux"))
        store.beginEditing(logs, {folder.id});
    else
        store.beginAddingCommand({});

    CommandEditorView view(store, nullptr, {});
    view.show();
    QApplication::processEvents();
    // The end of a long form: the sub-command row and the preview.
    if (arguments.size() > 4 && arguments.at(4) == QLatin1String("bottom")) {
        if (auto *scroll = view.findChild<QScrollArea *>())
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    return view.grab().save(arguments.at(3)) ? 0 : 1;
}
