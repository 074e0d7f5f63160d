// The real zorvane on a virtual display: the popover is opened by a link, then a background command's row
// is clicked with the pointer moved and pressed through XTest, as a user's mouse would, and the command's
// output shows in the popover.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("0B7D4C1E-2A39-4F7B-8C55-6E1F0A9D3C01", "Greet",
                                           "echo clicked > \"$HOME/greet-out.txt\"; echo hello-from-the-row"),
        TestSupport::backgroundCommandJson("0B7D4C1E-2A39-4F7B-8C55-6E1F0A9D3C02", "Other",
                                           "echo other > \"$HOME/other-out.txt\""),
    };
    return QJsonDocument(commands).toJson();
}

using XTest::Pointer;

} // namespace

class TestPopoverClick : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clickedRowRunsAndShowsItsOutput();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    // The last place the application logged for the row of `name`; empty until it drew one.
    QRect rowOnScreen(const QString &name) const { return m_app.lastPlace("row " + name); }

    RunningApp m_app;
};

void TestPopoverClick::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));

    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true\n"
                                  "zorvane.popover.output.debug=true"),
             m_app.logTail().constData());
}

void TestPopoverClick::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverClick::clickedRowRunsAndShowsItsOutput() {
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.log().contains("popover shown"), m_app.logTail().constData(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(!rowOnScreen("Greet").isEmpty(), m_app.logTail().constData(), 10000);

    // Onto the row's command text, away from its buttons, moving a little as a hand does.
    const QRect row = rowOnScreen("Greet");
    Pointer pointer;
    pointer.moveTo(row.topLeft() + QPoint(row.width() / 3, row.height() - 20));
    pointer.moveTo(row.topLeft() + QPoint(row.width() / 3 + 4, row.height() - 16));
    pointer.click();

    QTRY_VERIFY2_WITH_TIMEOUT(TestSupport::readFile(home() + "/greet-out.txt") == "clicked\n",
                              m_app.logTail().constData(), 15000);
    // The popover names what its output panel shows by a digest: output may hold what must not be logged.
    const QByteArray digest =
        QCryptographicHash::hash("hello-from-the-row", QCryptographicHash::Sha256).toHex();
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.log().contains("background output shown, sha256 " + digest),
                              m_app.logTail().constData(), 10000);
    QVERIFY2(!QFile::exists(home() + "/other-out.txt"), "only the clicked row ran");
}

QTEST_GUILESS_MAIN(TestPopoverClick)
#include "tst_popoverclick.moc"
