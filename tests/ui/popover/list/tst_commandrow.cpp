// One command row: what it shows for which command and state, and what its click, hover and buttons do.
#include "CommandListFixture.h"

#include <QTemporaryDir>

using namespace CommandListTesting;

// Checks single command rows inside a real list section, built by open() from the commands each
// test needs. The tests look a row up by its command's name, change the state or the store, and
// read the row's own parts: its badges, buttons, status view and labels. Clicks and drag events
// are sent to the widgets themselves, and their effect is read from the state, from the runs
// recorded in m_target or from handlers set on the section and its model.
class TestCommandRow : public CommandListFixture {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { cleanupList(); }
    void badgesFollowTheCommand_data();
    void badgesFollowTheCommand();
    void keycapsStopAfterTheNinthRow();
    void hoverButtonsFollowPositionAndSearch();
    void statusShowsRunAndSuccess();
    void directoryLine_data();
    void directoryLine();
    void namesAreShownAsPlainText();
    void clickRunsButButtonsDoNot();
    void clickInBrowsedFolderOffersTheChainChoice();
    void dragAndDropGoThroughTheModel();
};

void TestCommandRow::badgesFollowTheCommand_data() {
    QTest::addColumn<CommandItem>("command");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("detail");

    // Three placeholders, but env appears twice, once with a default, so two distinct names are
    // left and the badge reads {2}.
    CommandItem guarded = item("Guarded", "deploy {{env}} {{region:eu}} {{env:prod}}");
    guarded.requiresConfirmation = true;
    QTest::newRow("confirmation and two distinct variables")
        << guarded
        << QStringList{"badge.confirmation", "badge.variables", "badge.terminal", "badge.mode",
                       "badge.keycap"}
        << "{2}";
    // A and B are counted, while the command inside A is not, so the badge shows 2 and not 3.
    QTest::newRow("folder counts its direct sub-commands")
        << item("Folder", {}, {item("A", {}, {item("deep")}), item("B")})
        << QStringList{"badge.subcommands", "badge.terminal", "badge.mode", "badge.keycap"} << "2";
    QTest::newRow("background has no mode")
        << configured(item("Job"), TargetTerminal::background)
        << QStringList{"badge.terminal", "badge.keycap"} << displayName(TargetTerminal::background);
    // The command asks for the active window, but for this terminal the badge has to name a new
    // tab, the mode that will really be used.
    QTest::newRow("mode shown as it will run")
        << configured(item("Wez"), TargetTerminal::wezterm, ExecutionMode::activeWindow)
        << QStringList{"badge.terminal", "badge.mode", "badge.keycap"} << displayName(ExecutionMode::newTab);
}

void TestCommandRow::badgesFollowTheCommand() {
    QFETCH(CommandItem, command);
    QFETCH(QStringList, shown);
    QFETCH(QString, detail);
    open({command});

    RowAccessories *accessories = row(command.name)->accessories();
    QStringList visible;
    // visible is filled in the order of this list, so the shown column of each data row has to
    // name its badges in the same order.
    for (const char *name : {"badge.confirmation", "badge.variables", "badge.subcommands", "badge.terminal",
                             "badge.mode", "badge.keycap"}) {
        QWidget *badge = accessories->findChild<QWidget *>(name);
        QVERIFY2(badge, name);
        // isHidden() looks only at the badge's own flag, so the result does not change with the
        // visibility of the widgets around it.
        if (!badge->isHidden())
            visible.append(name);
    }
    QCOMPARE(visible, shown);
    // detail belongs to the most specific badge of the case, so the order of these branches
    // matters: the rows with variables or sub-commands have a mode badge as well.
    if (shown.contains("badge.variables"))
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.variables")->text(), detail);
    else if (shown.contains("badge.subcommands"))
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.subcommandCount")->text(), detail);
    else if (shown.contains("badge.mode"))
        QCOMPARE(accessories->findChild<QWidget *>("badge.mode")->toolTip(), detail);
    else
        QCOMPARE(accessories->findChild<ElidedLabel *>("badge.terminal")->text(), detail);
}

void TestCommandRow::keycapsStopAfterTheNinthRow() {
    // The list only makes rows near its viewport, so the region is made tall enough for the tenth
    // row to exist as well.
    open(numbered(10), 2000);
    const auto keycap = [this](const QString &name) {
        return row(name)->accessories()->findChild<QWidget *>("badge.keycap");
    };
    QVERIFY(!keycap("Command 1")->isHidden());
    // The expected name is put through the native key format, as the text of a shortcut depends on
    // the platform.
    QCOMPARE(keycap("Command 1")->accessibleName(),
             QKeySequence("Ctrl+1").toString(QKeySequence::NativeText));
    QCOMPARE(keycap("Command 9")->accessibleName(),
             QKeySequence("Ctrl+9").toString(QKeySequence::NativeText));
    QVERIFY(keycap("Command 10")->isHidden());
}

void TestCommandRow::hoverButtonsFollowPositionAndSearch() {
    open({item("First", {}, {item("Child")}), item("Middle"), item("Last")});
    // Button names have three parts, as in popover.deleteButton.Middle, and the middle part is
    // taken. Each button's own flag is read, so the strip may be hidden as a whole.
    const auto buttons = [this](const QString &name) {
        QStringList shown;
        for (HoverButton *button : row(name)->accessories()->buttonLayer()->findChildren<HoverButton *>())
            if (!button->isHidden())
                shown.append(button->objectName().section('.', 1, 1));
        return shown;
    };
    // First is a folder, so it can be browsed, and with nothing above it there is no button to
    // move up. Last lacks the one to move down.
    QCOMPARE(buttons("First"), (QStringList{"browseButton", "moveDownButton", "editButton", "deleteButton"}));
    QCOMPARE(buttons("Middle"),
             (QStringList{"moveUpButton", "moveDownButton", "editButton", "deleteButton"}));
    QCOMPARE(buttons("Last"), (QStringList{"moveUpButton", "editButton", "deleteButton"}));

    QVERIFY2(row("Middle")->accessories()->buttonLayer()->isHidden(), "badges show until hovered");
    state().setHoveredCommandID(m_popover.idOf("Middle"));
    // Hovering swaps the two layers, so buttons and badges are not shown together.
    QVERIFY(!row("Middle")->accessories()->buttonLayer()->isHidden());
    QVERIFY(row("Middle")->accessories()->badgeLayer()->isHidden());

    QCOMPARE(row("Middle")->findChild<HoverButton *>("popover.deleteButton.Middle")->accessibleName(),
             L10n::string("popover.hover.delete"));

    // Middle contains an e and stays in the list. Both move buttons go during a search, although
    // the command's place in the store is unchanged.
    state().setSearchText("e");
    QCOMPARE(buttons("Middle"), (QStringList{"editButton", "deleteButton"}));
}

void TestCommandRow::statusShowsRunAndSuccess() {
    CommandItem tagged = configured(item("Tagged"), TargetTerminal::tmux);
    tagged.colorTag = CommandColorTag::red;
    CommandItem custom = item("Custom");
    // A name with no known symbol behind it. The row has to pass it on unchanged instead of
    // replacing it.
    custom.iconName = "no.such.symbol";
    open({tagged, custom});
    // The same view is read after each change in the store, so the row has to update it in place.
    RowStatusView *status = row("Tagged")->statusView();
    QCOMPARE(status->mode(), RowStatusView::Mode::icon);
    QCOMPARE(status->symbol(), QString("rectangle.split.2x2"));
    QCOMPARE(row("Custom")->statusView()->symbol(), QString("no.such.symbol"));

    store().setRunningCommandID(m_popover.idOf("Tagged"));
    QCOMPARE(status->mode(), RowStatusView::Mode::running);
    QVERIFY(status->findChild<QWidget *>("spinner")->isVisible());
    // The run ends before its success is set, so the check below sees the success alone.
    store().setRunningCommandID(std::nullopt);
    store().setLastRunSucceededID(m_popover.idOf("Tagged"));
    QCOMPARE(status->mode(), RowStatusView::Mode::succeeded);
    QVERIFY(!status->findChild<QWidget *>("spinner")->isVisible());
    // Clearing the success brings the icon back; the row keeps nothing of the run.
    store().setLastRunSucceededID(std::nullopt);
    QCOMPARE(status->mode(), RowStatusView::Mode::icon);
}

// own and parent are the directories of the command and its folder, and an empty text leaves one
// unset. The cases cover the order of choice: the command's own directory, a kept current one
// where the terminal has it, the parent's, and last the fallback.
void TestCommandRow::directoryLine_data() {
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("keepsCurrent");
    QTest::addColumn<EmptyDirectoryBehavior>("empty");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<TargetTerminal>("terminal");
    const QString home = QDir::homePath();
    // The command's own directory wins even though it also asks to keep the current one.
    QTest::newRow("own directory in home")
        << home + "/src/app"
        << "/srv" << true << EmptyDirectoryBehavior::home << "~/src/app" << TargetTerminal::terminalApp;
    QTest::newRow("kept current directory of tmux's active pane")
        << ""
        << "/srv" << true << EmptyDirectoryBehavior::home << "Current directory" << TargetTerminal::tmux;
    // A new window or process has no directory to keep: the row says where it really runs.
    QTest::newRow("kept directory in the desktop terminal is the parent's")
        << ""
        << "/srv" << true << EmptyDirectoryBehavior::home << "/srv" << TargetTerminal::terminalApp;
    QTest::newRow("kept directory of a background run without parent's is the fallback")
        << ""
        << "" << true << EmptyDirectoryBehavior::root << "/" << TargetTerminal::background;
    // A directory of nothing but a blank counts as unset, so the parent's is used, and the home
    // directory itself is shown as ~.
    QTest::newRow("parent's directory")
        << " " << home << false << EmptyDirectoryBehavior::root << "~" << TargetTerminal::terminalApp;
    QTest::newRow("neither, root") << ""
                                   << "" << false << EmptyDirectoryBehavior::root << "/"
                                   << TargetTerminal::terminalApp;
    QTest::newRow("neither, home") << ""
                                   << "" << false << EmptyDirectoryBehavior::home << "~"
                                   << TargetTerminal::terminalApp;
    // "app " and "app" are two projects side by side; the row names the one the run goes to.
    static QTemporaryDir projects;
    QVERIFY(QDir(projects.path()).mkpath("app") && QDir(projects.path()).mkpath("app "));
    QTest::newRow("own folder that ends in a blank")
        << projects.path() + "/app "
        << "/srv" << false << EmptyDirectoryBehavior::home << projects.path() + "/app "
        << TargetTerminal::terminalApp;
    QTest::newRow("parent's folder that ends in a blank")
        << "" << projects.path() + "/app " << false << EmptyDirectoryBehavior::home
        << projects.path() + "/app " << TargetTerminal::terminalApp;
    // With a home of /home/u this path is /home/ux/y. Only a whole path component may be
    // shortened, so it must not turn into ~x/y.
    QTest::newRow("a path that only starts like home")
        << home + "x/y"
        << "" << false << EmptyDirectoryBehavior::home << home + "x/y" << TargetTerminal::terminalApp;
}

void TestCommandRow::directoryLine() {
    QFETCH(QString, own);
    QFETCH(QString, parent);
    QFETCH(bool, keepsCurrent);
    QFETCH(EmptyDirectoryBehavior, empty);
    QFETCH(QString, shown);
    QFETCH(TargetTerminal, terminal);

    CommandItem child = configured(item("Child"), terminal, ExecutionMode::activeWindow);
    child.keepCurrentDirectory = keepsCurrent;
    // Set only when there is a text, so that the empty cases test a command without a directory
    // and not one with an empty path.
    if (!own.isEmpty())
        child.workingDirectory = own;
    CommandItem folder = item("Folder", {}, {child});
    if (!parent.isEmpty())
        folder.workingDirectory = parent;
    open({folder});
    store().setEmptyDirectoryBehavior(empty);
    // Entering the folder puts the child's row on screen. The fallback is set before that, so the
    // row is made with it.
    store().enter(m_popover.idOf("Folder"), false);
    QCOMPARE(row("Child")->findChild<ElidedLabel *>("directory")->text(), shown);
}

void TestCommandRow::namesAreShownAsPlainText() {
    open({item("<b>bold</b>", "echo 'a'\necho <i>b</i>")});
    CommandRow *shown = row("<b>bold</b>");
    QVERIFY(shown);
    // shownText() is read here, so the check covers what is displayed: the tags appear as typed
    // and are not taken for formatting.
    QCOMPARE(shown->findChild<ElidedLabel *>("name")->shownText(), QString("<b>bold</b>"));
    // The line break in the command becomes a blank, as the row has a single line for it, and the
    // tags stay as they are.
    QCOMPARE(shown->findChild<ElidedLabel *>("command")->text(), QString("echo 'a' echo <i>b</i>"));
}

void TestCommandRow::clickRunsButButtonsDoNot() {
    open({item("Alpha"), item("Beta")});
    CommandRow *beta = row("Beta");
    // A point in the left third, close to the bottom edge, so that the click lands on the row
    // itself and away from its buttons.
    QTest::mouseClick(beta, Qt::LeftButton, {}, QPoint(beta->width() / 3, beta->height() - 6));
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Beta")));
    // The selection is there at once, but the run may start a little later, so it is waited for.
    QTRY_COMPARE(m_target->calls.size(), 1);
    QCOMPARE(m_target->calls.first().name, QString("Beta"));

    // The buttons only show while the row is hovered, so the hover has to come before the click.
    state().setHoveredCommandID(m_popover.idOf("Beta"));
    auto *remove = beta->findChild<HoverButton *>("popover.deleteButton.Beta");
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(state().pendingDeleteID(), std::optional(m_popover.idOf("Beta")));
    // A second click on the same button takes the question back. Neither click deletes the
    // command.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(state().pendingDeleteID(), std::nullopt);

    // Between the edit and delete buttons: neither a run nor a selection.
    state().setSelectedCommandID(m_popover.idOf("Alpha"));
    auto *edit = beta->findChild<HoverButton *>("popover.editButton.Beta");
    QWidget *strip = beta->accessories()->buttonLayer();
    // topRight() is the last pixel inside the button, so one more to the right is the first pixel
    // of the gap. The button's geometry is relative to the strip, which is why the click goes to
    // the strip.
    const QPoint gap = edit->geometry().topRight() + QPoint(1, edit->height() / 2);
    QTest::mouseClick(strip, Qt::LeftButton, {}, gap);
    // Gives a run that was only queued the chance to start, so that the unchanged count below
    // means something.
    QCoreApplication::processEvents();
    QCOMPARE(m_target->calls.size(), 1);
    QCOMPARE(state().selectedCommandID(), std::optional(m_popover.idOf("Alpha")));
}

// The same child is clicked after two ways into its folder. After enter() the click asks how to
// run it, and after navigate() it runs at once.
void TestCommandRow::clickInBrowsedFolderOffersTheChainChoice() {
    open({item("Folder", {}, {item("Child")})});
    const QUuid folder = m_popover.idOf("Folder");
    store().enter(folder, true);
    const QUuid child = store().commands().first().subcommands.first().id;
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QCOMPARE(state().pendingChainChoiceID(), std::optional(child));
    // Clicking again withdraws the question. It does not answer it, so nothing has run by the
    // check below.
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QCOMPARE(state().pendingChainChoiceID(), std::nullopt);
    QCoreApplication::processEvents();
    QVERIFY(m_target->calls.isEmpty());

    store().goBack();
    store().navigate({folder});
    QTest::mouseClick(row("Child"), Qt::LeftButton);
    QTRY_COMPARE(m_target->calls.size(), 1);
    // The run carries the path of folders that leads to the command, here the one folder.
    QCOMPARE(m_target->calls.first().parentPath, QList<QUuid>{folder});
}

void TestCommandRow::dragAndDropGoThroughTheModel() {
    open({item("Alpha"), item("Beta")});
    QStringList dropped;
    QString onto;
    m_section->model().setDropHandler([&](const QStringList &texts, const CommandItem &target) {
        dropped = texts;
        onto = target.name;
        return true;
    });
    QList<std::pair<QString, bool>> outlines;
    // Told true when a drag comes over a row and false when it is over, together with the row's
    // command.
    m_section->setDropTargetHandler([&](const CommandItem &item, bool entered) {
        outlines.append({item.name, entered});
    });

    QMimeData data;
    // The same text that the model writes for a dragged row: the id of the command.
    data.setText(uuidText(m_popover.idOf("Beta")));
    CommandRow *alpha = row("Alpha");
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers the event at once, so no real drag is needed and the result can be read
    // in the next line.
    QApplication::sendEvent(alpha, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(alpha, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(dropped, QStringList{uuidText(m_popover.idOf("Beta"))});
    QCOMPARE(onto, QString("Alpha"));
    // No leave event was sent, so the drop itself has to end the outline. Otherwise the row would
    // stay marked as a target.
    QCOMPARE(outlines, (QList<std::pair<QString, bool>>{{"Alpha", true}, {"Alpha", false}}));
}

QTEST_MAIN(TestCommandRow)
#include "tst_commandrow.moc"
