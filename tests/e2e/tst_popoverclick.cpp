// The real zorvane on a virtual display: the popover is opened by a link, then a background command's row
// is clicked with the pointer moved and pressed through XTest, as a user's mouse would, and the command's
// output shows in the popover.
#include "support/RunningApp.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr std::uint8_t leftButton = 1;

QByteArray commandsFile() {
    const QJsonArray commands{
        TestSupport::backgroundCommandJson("0B7D4C1E-2A39-4F7B-8C55-6E1F0A9D3C01", "Greet",
                          "echo clicked > \"$HOME/greet-out.txt\"; echo hello-from-the-row"),
        TestSupport::backgroundCommandJson("0B7D4C1E-2A39-4F7B-8C55-6E1F0A9D3C02", "Other",
                          "echo other > \"$HOME/other-out.txt\""),
    };
    return QJsonDocument(commands).toJson();
}

// The pointer as another X client drives it.
class Pointer {
public:
    Pointer() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Pointer() { xcb_disconnect(m_connection); }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    void moveTo(QPoint point) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            std::int16_t(point.x()), std::int16_t(point.y()), 0);
        sync();
    }
    void click() {
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, leftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, leftButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

private:
    void sync() {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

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
    QRect rowOnScreen(const QString &name) const;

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

QRect TestPopoverClick::rowOnScreen(const QString &name) const {
    static const QRegularExpression line(R"(row (.+) at (-?\d+) (-?\d+) (\d+) (\d+))");
    QRect found;
    for (const QString &entry : QString::fromUtf8(m_app.log()).split('\n')) {
        const QRegularExpressionMatch match = line.match(entry);
        if (match.hasMatch() && match.captured(1) == name)
            found = QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                          match.captured(5).toInt());
    }
    return found;
}

void TestPopoverClick::clickedRowRunsAndShowsItsOutput() {
    QProcess opener;
    opener.start(RunningApp::executable(), {"zorvane://open"});
    QVERIFY(opener.waitForFinished(15000));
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
