// Draws the editor window into a PNG for looking at by hand: a new command, an edited tmux command, or a
// new sub-command with very long texts (an 8,000-character command, a long folder name and path).
// Built, not run by CTest: shot_commandeditor <en|ru|...> <new|tmux|long> <file.png> [bottom]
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
        QTextStream(stderr) << "usage: shot_commandeditor <language> <new|tmux|long> <file.png> [bottom]\n";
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

    CommandItem releases = StoreFixture::item("Release-" + QString(160, QLatin1Char('x')), "make release");
    releases.workingDirectory = "/srv/" + QString(120, QLatin1Char('p')) + "/builds";

    StoreFixture::StoreOnFile storage;
    if (!storage.open({folder, releases}))
        return 1;
    CommandStore &store = *storage.store;
    const bool longTexts = arguments.at(2) == QLatin1String("long");
    if (arguments.at(2) == QLatin1String("tmux"))
        store.beginEditing(logs, {folder.id});
    else if (longTexts)
        store.beginAddingCommand({releases.id});
    else
        store.beginAddingCommand({});

    CommandEditorView view(store, nullptr, {});
    view.show();
    QApplication::processEvents();
    // Typed after the window loaded its session.
    if (longTexts) {
        view.model().setName(QString::fromUtf8("Выкладка-") + QString(120, QLatin1Char('n')));
        view.model().setCommand("echo " + QString(8000, QLatin1Char('a')) + " {{" +
                                QString(90, QLatin1Char('v')) + "}} {{target:prod}}");
        view.model().terminalDidChange(TargetTerminal::background);
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
    }
    // The end of a long form: the sub-command row and the preview.
    if (arguments.size() > 4 && arguments.at(4) == QLatin1String("bottom")) {
        // The form's height settles over a few turns as its wrapped texts take their lines.
        if (auto *scroll = view.findChild<QScrollArea *>())
            for (int turn = 0; turn < 4; ++turn) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QApplication::processEvents();
            }
    }
    return view.grab().save(arguments.at(3)) ? 0 : 1;
}
