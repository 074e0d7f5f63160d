/*
 * Checks the controller's operations by their effects on the store, the popover state and the
 * recorded runs, without any widget. Most tests are tables: a _data function lists rows of folder
 * name paths and expected results, and the test opens the tree, browses to a level, sets up the
 * state, calls one operation and compares. Tests that involve the editor or the folder question
 * hand the fixture their own router before open(), and it is detached again after each test. Name
 * paths such as "Ops/Dev" are turned into ids, so the tree has to be open before browsing.
 */
#include "PopoverControllerFixture.h"
#include "app/FolderChooser.h"
#include "support/TestSupport.h"

#include <QtTest>

using StoreFixture::item;

namespace {

// Ops holds a folder of two commands and a folder of one, which covers both sides of the Run All
// rule; Guarded is a folder that itself asks for confirmation; Serve is a plain command, the last
// row of the top level.
QList<CommandItem> tree() {
    CommandItem confirmed = item("Guarded", {}, {item("One"), item("Two")});
    confirmed.requiresConfirmation = true;
    return {
        item("Ops", {}, {item("Dev", {}, {item("Build"), item("Lint")}), item("Solo", {}, {item("Only")})}),
        confirmed,
        item("Serve"),
    };
}

// Five levels, the deepest the tree may grow.
CommandItem deepestChain() {
    // Built from the inside out: L5 is the leaf, and each pass wraps the chain so far as the only
    // child of the next level up, L4 first and L1 last. The result is the path L1/L2/L3/L4/L5.
    CommandItem chain = item("L5");
    for (int level = 4; level >= 1; --level)
        chain = item(QStringLiteral("L%1").arg(level), {}, {chain});
    return chain;
}

// A router without windows that counts how often it puts the popover away, as it does before it shows the
// editor.
struct CountingRouter {
    WindowRouter router;
    int popoverCloses = 0;
    CountingRouter() {
        // The callback holds this object's address, so a CountingRouter must stay where it was
        // made; a copy would go on counting in the original.
        router.setOnClosePopover([this] { ++popoverCloses; });
    }
};

// Answers the folder question at once, as a user picking `folder` (or cancelling, without one) would.
struct AnsweringFolderChooser final : FolderChooser {
    std::optional<QString> folder;
    std::optional<QString> chooseFolder() override { return folder; }
};

} // namespace

// The operations the popover's bars and panels call in one line each, without a widget.
class TestPopoverController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The router a test gave the popover goes with the test.
    void cleanup() { m_popover.router = nullptr; }
    void goingToTheTopLevel();
    void runAllOffer_data();
    void runAllOffer();
    void runningAllOfTheBrowsedFolder_data();
    void runningAllOfTheBrowsedFolder();
    void answeringTheChainChoice_data();
    void answeringTheChainChoice();
    void addingACommand_data();
    void addingACommand();
    void importingAProject_data();
    void importingAProject();
    void loadingTheExamples_data();
    void loadingTheExamples();
    void editingARow_data();
    void editingARow();
    void markingTheDropTarget_data();
    void markingTheDropTarget();
    void droppingOntoARow_data();
    void droppingOntoARow();

private:
    // Gives the id of each folder along the way, outermost first, by looking up ever longer paths:
    // "Ops/Dev" yields the ids of "Ops" and "Ops/Dev". An empty path yields an empty list, which
    // is the top level.
    QList<QUuid> pathOf(const QString &namePath) const {
        QList<QUuid> path;
        QStringList names;
        for (const QString &name : namePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            names.append(name);
            path.append(m_popover.idOf(names.join(QLatin1Char('/'))));
        }
        return path;
    }
    // Jumps straight to the level instead of entering folder by folder.
    void browse(const QString &namePath) { m_popover.store().navigate(pathOf(namePath)); }

    PopoverControllerFixture m_popover;
};

void TestPopoverController::goingToTheTopLevel() {
    QVERIFY(m_popover.open(tree()));
    browse("Ops/Dev");
    // Set by hand after browsing, so that the check below proves goToTopLevel() cleared it and not
    // that it was never set.
    m_popover.store().setEnteredViaBrowse(true);
    m_popover.controller->goToTopLevel();
    QCOMPARE(m_popover.where(), QString());
    QVERIFY(!m_popover.store().enteredViaBrowse());
}

// The rule is at least two direct children, of whatever kind: Dev has Build and Lint, Ops has the
// folders Dev and Solo, and Solo has Only.
void TestPopoverController::runAllOffer_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("offered");

    QTest::newRow("not at the top level") << "" << false;
    QTest::newRow("a folder of several commands") << "Ops/Dev" << true;
    QTest::newRow("a folder of sub-folders counts them too") << "Ops" << true;
    QTest::newRow("not for a single sub-command") << "Ops/Solo" << false;
}

void TestPopoverController::runAllOffer() {
    // QFETCH finds a column by the variable's name and type, so both must match the addColumn()
    // calls of the _data function.
    QFETCH(QString, where);
    QFETCH(bool, offered);
    QVERIFY(m_popover.open(tree()));
    browse(where);
    QCOMPARE(m_popover.controller->offersRunAll(), offered);
}

void TestPopoverController::runningAllOfTheBrowsedFolder_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("pending");

    QTest::newRow("runs every sub-command of the folder") << "Ops/Dev" << QStringList{"all Dev"} << "";
    // Nothing may run before the answer, so the list of runs stays empty and the question names
    // the folder and the kind of run.
    QTest::newRow("a folder that wants confirmation asks first")
        << "Guarded" << QStringList{} << "confirm Guarded all";
    // With no folder to run, the call leaves everything alone, including the two questions the
    // test has opened under the first and last rows.
    QTest::newRow("nothing at the top level, where the questions stay")
        << "" << QStringList{} << "delete Ops, chain Serve";
}

void TestPopoverController::runningAllOfTheBrowsedFolder() {
    QFETCH(QString, where);
    QFETCH(QStringList, runs);
    QFETCH(QString, pending);
    QVERIFY(m_popover.open(tree()));
    browse(where);
    // Questions already open under rows close, whatever the run does next.
    const QList<CommandItem> rows = m_popover.state().levelItems();
    // The first and last rows of the level get one question each: Build and Lint in Ops/Dev, One
    // and Two in Guarded, Ops and Serve at the top level.
    m_popover.state().setPendingDeleteID(rows.first().id);
    m_popover.state().setPendingChainChoiceID(rows.last().id);
    m_popover.controller->runAllOfBrowsedFolder();
    QCOMPARE(m_popover.runs(), runs);
    QCOMPARE(m_popover.pending(), pending);
}

// Either answer must close the question and start exactly one kind of run, on the command the
// question was about.
void TestPopoverController::answeringTheChainChoice_data() {
    QTest::addColumn<CommandRunKind>("kind");
    QTest::addColumn<QStringList>("runs");

    QTest::newRow("alone") << CommandRunKind::single << QStringList{"single Build"};
    QTest::newRow("after its ancestors") << CommandRunKind::chain << QStringList{"chain Build"};
}

void TestPopoverController::answeringTheChainChoice() {
    QFETCH(CommandRunKind, kind);
    QFETCH(QStringList, runs);
    QVERIFY(m_popover.open(tree()));
    browse("Ops/Dev");
    const CommandItem build = m_popover.find("Ops/Dev/Build").item;
    m_popover.state().setPendingChainChoiceID(build.id);
    m_popover.controller->answerChainChoice(build, kind);
    QCOMPARE(m_popover.pending(), QString());
    QCOMPARE(m_popover.runs(), runs);
    // The run is handed the ids of both enclosing folders, outermost first, for either kind, also
    // when the command runs alone.
    QCOMPARE(m_popover.target->calls.first().parentPath,
             (QList<QUuid>{m_popover.idOf("Ops"), m_popover.idOf("Ops/Dev")}));
}

void TestPopoverController::addingACommand_data() {
    QTest::addColumn<QString>("where");
    // Where the command goes: a folder's name path, or the level shown when null.
    QTest::addColumn<QString>("under");
    // The folder the editor adds to, by name path; null when nothing is added.
    QTest::addColumn<QString>("adds");

    // An empty string and a null one mean different things here: "" is the top level, while
    // QString() stands for the level shown or for nothing added. The test therefore asks isNull();
    // isEmpty() would mix them up.
    QTest::newRow("here, at the top level") << "" << QString() << "";
    QTest::newRow("here, inside a folder") << "Ops/Dev" << QString() << "Ops/Dev";
    QTest::newRow("under a row of the level shown") << ""
                                                    << "Ops"
                                                    << "Ops";
    // L5 is already the fifth level, so a command inside it would be on a sixth. The next row
    // reaches the same limit from one level up, by adding under the row L5.
    QTest::newRow("not here at the deepest level") << "L1/L2/L3/L4/L5" << QString() << QString();
    QTest::newRow("not under a row of the deepest level") << "L1/L2/L3/L4"
                                                          << "L1/L2/L3/L4/L5" << QString();
}

void TestPopoverController::addingACommand() {
    QFETCH(QString, where);
    QFETCH(QString, under);
    QFETCH(QString, adds);
    CountingRouter windows;
    m_popover.router = &windows.router;
    // The chain is appended to the usual tree, so one tree serves the shallow rows and the deepest
    // ones.
    QVERIFY(m_popover.open(tree() + QList{deepestChain()}));
    browse(where);
    // Taken just before the call: a changed id means that the editor was given a new session, an
    // unchanged one that the request was refused.
    const QUuid session = m_popover.store().editorSessionID();

    if (under.isNull())
        m_popover.controller->addCommandHere();
    else
        m_popover.controller->addCommand(pathOf(under));

    // The editor opens on a new, empty session, and the popover gives way to it.
    QCOMPARE(m_popover.store().editorSessionID() != session, !adds.isNull());
    QCOMPARE(windows.popoverCloses, adds.isNull() ? 0 : 1);
    if (!adds.isNull()) {
        QCOMPARE(m_popover.namesAlong(m_popover.store().editingParentPath()), adds);
        // No command being edited is what marks the session as one for a new command.
        QCOMPARE(m_popover.store().editingCommand(), std::nullopt);
    }
}

void TestPopoverController::importingAProject_data() {
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QStringList>("names");

    // The new folder takes the name of the project's directory and comes after the existing
    // command.
    QTest::newRow("a chosen project becomes a folder of its scripts") << true << QStringList{"Serve", "shop"};
    QTest::newRow("cancelling imports nothing") << false << QStringList{"Serve"};
}

void TestPopoverController::importingAProject() {
    QFETCH(bool, chosen);
    QFETCH(QStringList, names);
    QTemporaryDir workspace;
    const QString project = workspace.filePath(QStringLiteral("shop"));
    QVERIFY(QDir().mkpath(project));
    // One script is enough to make the directory a project that can be imported.
    QVERIFY(TestSupport::writeFile(project + QStringLiteral("/package.json"),
                                   R"({"scripts": {"build": "tsc"}})"));
    auto chooser = std::make_unique<AnsweringFolderChooser>();
    // The answer has to be set before the chooser is moved into the router, as the pointer here is
    // null afterwards. Left unset, it counts as cancelling.
    if (chosen)
        chooser->folder = project;
    WindowRouter router({}, std::move(chooser));
    QStringList popover;
    // Both callbacks write to one list, so that the order of closing and opening is checked and
    // not just that each happened.
    router.setOnClosePopover([&] { popover.append(QStringLiteral("close")); });
    router.setOnOpenPopover([&] { popover.append(QStringLiteral("open")); });
    m_popover.router = &router;
    QVERIFY(m_popover.open({item("Serve")}));
    // The router gets the store of the popover just opened, so what it imports lands in the tree
    // that is compared at the end.
    router.setCommandStore(&m_popover.store());

    // The result may come only after events have been processed, so the check that follows waits
    // for it. The reopening is expected on cancelling too, and the names are compared only after
    // that.
    m_popover.controller->importProject();
    // The popover gives way to the folder question and comes back once it is answered.
    QTRY_COMPARE(popover, (QStringList{"close", "open"}));
    QCOMPARE(StoreFixture::names(m_popover.store().commands()), names);
}

void TestPopoverController::loadingTheExamples_data() {
    QTest::addColumn<QList<CommandItem>>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("an empty tree is filled with the examples")
        << QList<CommandItem>{} << QStringList{"Dev Workspace", "Docker Logs", "System Info"};
    // Loading must not add to or replace what the user already has; one command is enough to stop
    // it.
    QTest::newRow("a tree with commands stays as it is") << QList{item("Serve")} << QStringList{"Serve"};
}

void TestPopoverController::loadingTheExamples() {
    QFETCH(QList<CommandItem>, before);
    QFETCH(QStringList, after);
    QVERIFY(m_popover.open(before));
    m_popover.controller->loadExamples();
    QCOMPARE(StoreFixture::names(m_popover.store().commands()), after);
}

void TestPopoverController::editingARow_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("row");

    QTest::newRow("a row of the top level") << ""
                                            << "Serve";
    QTest::newRow("a row inside a folder") << "Ops/Dev"
                                           << "Ops/Dev/Build";
}

// The command is compared whole, not by id alone, so the editor has to start from the values the
// row holds.
void TestPopoverController::editingARow() {
    QFETCH(QString, where);
    QFETCH(QString, row);
    CountingRouter windows;
    m_popover.router = &windows.router;
    QVERIFY(m_popover.open(tree()));
    browse(where);

    const CommandItem edited = m_popover.find(row).item;
    m_popover.controller->editCommand(edited);
    // The editor opens on the command where it stands, and the popover gives way to it.
    QCOMPARE(m_popover.store().editingCommand(), std::optional(edited));
    // The parent path is the level browsed to: empty for Serve, Ops then Dev for Build.
    QCOMPARE(m_popover.namesAlong(m_popover.store().editingParentPath()), where);
    QCOMPARE(windows.popoverCloses, 1);
}

void TestPopoverController::markingTheDropTarget_data() {
    QTest::addColumn<QString>("search");
    // The outlined row before, and the row a drag enters (true) or leaves (false).
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<QString>("after");

    QTest::newRow("entering a row outlines it") << ""
                                                << "Ops"
                                                << "Serve" << true << "Serve";
    // Serve is a row that could be outlined without the search, so the search text alone makes the
    // difference.
    QTest::newRow("no outline while searching") << "s"
                                                << ""
                                                << "Serve" << true << "";
    QTest::newRow("leaving the outlined row clears it") << ""
                                                        << "Serve"
                                                        << "Serve" << false << "";
    // A leave clears the outline only if it comes from the outlined row. Thus moving from Ops to
    // Serve ends with Serve outlined, whichever of the two events arrives first.
    QTest::newRow("leaving another row keeps the outline") << ""
                                                           << "Serve"
                                                           << "Ops" << false << "Serve";
}

void TestPopoverController::markingTheDropTarget() {
    QFETCH(QString, search);
    QFETCH(QString, before);
    QFETCH(QString, row);
    QFETCH(bool, entered);
    QFETCH(QString, after);
    QVERIFY(m_popover.open(tree()));
    m_popover.state().setSearchText(search);
    // An empty name means that no row is outlined beforehand, so nothing is looked up or set.
    if (!before.isEmpty())
        m_popover.state().setDropTargetCommandID(m_popover.idOf(before));

    m_popover.controller->markDropTarget(m_popover.find(row).item, entered);
    QCOMPARE(m_popover.nameOf(m_popover.state().dropTargetCommandID()), after);
}

// Covers both results of a drop: whether the text was taken, and the order of the top level
// afterwards.
void TestPopoverController::droppingOntoARow_data() {
    QTest::addColumn<QString>("search");
    // The dropped text: a command's id by its name, or the text itself for a name the tree does not hold.
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QStringList>("order");

    const QStringList unchanged{"Ops", "Guarded", "Serve"};
    // Serve moves from the last place to the first, where Ops was, and Ops and Guarded each shift
    // down by one.
    QTest::newRow("the dragged row takes the target's place")
        << ""
        << "Serve"
        << "Ops" << true << QStringList{"Serve", "Ops", "Guarded"};
    // Counts as taken although the order stays the same, unlike the two refusals below.
    QTest::newRow("onto itself: taken, nothing moves") << ""
                                                       << "Ops"
                                                       << "Ops" << true << unchanged;
    QTest::newRow("nothing moves while searching") << "e"
                                                   << "Serve"
                                                   << "Ops" << false << unchanged;
    QTest::newRow("a text that is no command is refused") << ""
                                                          << "hello"
                                                          << "Ops" << false << unchanged;
}

void TestPopoverController::droppingOntoARow() {
    QFETCH(QString, search);
    QFETCH(QString, dropped);
    QFETCH(QString, onto);
    QFETCH(bool, taken);
    QFETCH(QStringList, order);
    QVERIFY(m_popover.open(tree()));
    m_popover.state().setSearchText(search);
    const CommandItem target = m_popover.find(onto).item;
    // An outline is set first, as a drag over the row would have left it, so that the last check
    // can show it was removed.
    m_popover.state().setDropTargetCommandID(target.id);
    // Decides what the drop carries: "Serve" resolves in the tree and is sent as the text of its
    // id, while "hello" does not and is sent as it stands.
    const bool named = m_popover.store().resolveCommand(QStringList{dropped}).has_value();

    QCOMPARE(m_popover.controller->dropOnto({named ? uuidText(m_popover.idOf(dropped)) : dropped}, target),
             taken);
    QCOMPARE(StoreFixture::names(m_popover.store().commands()), order);
    // The outline goes with the drop, whether it was taken or not.
    QCOMPARE(m_popover.state().dropTargetCommandID(), std::nullopt);
}

// Needs only a QCoreApplication, as no widget is created, so the test can run without a display.
QTEST_GUILESS_MAIN(TestPopoverController)
#include "tst_popovercontroller.moc"
