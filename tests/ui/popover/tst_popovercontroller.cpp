#include "PopoverControllerFixture.h"

#include <QtTest>

using StoreFixture::item;

namespace {

QList<CommandItem> tree() {
    CommandItem confirmed = item("Guarded", {}, {item("One"), item("Two")});
    confirmed.requiresConfirmation = true;
    return {
        item("Ops", {}, {item("Dev", {}, {item("Build"), item("Lint")}), item("Solo", {}, {item("Only")})}),
        confirmed,
        item("Serve"),
    };
}

} // namespace

// The operations the popover's bars and panels call in one line each, without a widget.
class TestPopoverController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goingToTheTopLevel();
    void runAllOffer_data();
    void runAllOffer();
    void runningAllOfTheBrowsedFolder_data();
    void runningAllOfTheBrowsedFolder();
    void answeringTheChainChoice_data();
    void answeringTheChainChoice();

private:
    void browse(const QString &namePath) {
        QList<QUuid> path;
        QStringList names;
        for (const QString &name : namePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            names.append(name);
            path.append(m_popover.idOf(names.join(QLatin1Char('/'))));
        }
        m_popover.store().navigate(path);
    }

    PopoverControllerFixture m_popover;
};

void TestPopoverController::goingToTheTopLevel() {
    QVERIFY(m_popover.open(tree()));
    browse("Ops/Dev");
    m_popover.store().setEnteredViaBrowse(true);
    m_popover.controller->goToTopLevel();
    QCOMPARE(m_popover.where(), QString());
    QVERIFY(!m_popover.store().enteredViaBrowse());
}

void TestPopoverController::runAllOffer_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("offered");

    QTest::newRow("not at the top level") << "" << false;
    QTest::newRow("a folder of several commands") << "Ops/Dev" << true;
    QTest::newRow("a folder of sub-folders counts them too") << "Ops" << true;
    QTest::newRow("not for a single sub-command") << "Ops/Solo" << false;
}

void TestPopoverController::runAllOffer() {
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
    QTest::newRow("a folder that wants confirmation asks first")
        << "Guarded" << QStringList{} << "confirm Guarded all";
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
    m_popover.state().setPendingDeleteID(rows.first().id);
    m_popover.state().setPendingChainChoiceID(rows.last().id);
    m_popover.controller->runAllOfBrowsedFolder();
    QCOMPARE(m_popover.runs(), runs);
    QCOMPARE(m_popover.pending(), pending);
}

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
    QCOMPARE(m_popover.target->calls.first().parentPath,
             (QList<QUuid>{m_popover.idOf("Ops"), m_popover.idOf("Ops/Dev")}));
}

QTEST_GUILESS_MAIN(TestPopoverController)
#include "tst_popovercontroller.moc"
