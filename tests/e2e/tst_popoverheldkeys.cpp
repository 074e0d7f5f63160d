// The real zorvane on a virtual display with the server's key repeat on: a key held down in the popover
// through XTest acts once, however long it is held. X sends each repeat as a release and a press at one
// time, and how many of them the toolkit marks as repeats depends on how busy the machine is, so every
// hold lasts long enough for many repeats and is done several times.
#include "support/PopoverFocus.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

using namespace XTest::Keys;

// Longer than the server's repeat delay (660 ms) by many repeats at its rate (25 a second).
constexpr int holdMilliseconds = 1500;
constexpr int holdsPerCase = 3;

QJsonObject command(const char *id, const char *name, const QString &file, bool confirm = false) {
    QJsonObject json =
        TestSupport::backgroundCommandJson(id, name, QStringLiteral("print ran >> \"$HOME/%1\"").arg(file));
    json.insert(QStringLiteral("requiresConfirmation"), confirm);
    return json;
}

QByteArray commandsFile() {
    const QJsonArray commands{
        command("7B1D2E3F-4A5B-4C6D-8E7F-000000000001", "First", QStringLiteral("first.txt")),
        command("7B1D2E3F-4A5B-4C6D-8E7F-000000000002", "Second", QStringLiteral("second.txt")),
        command("7B1D2E3F-4A5B-4C6D-8E7F-000000000003", "Marker", QStringLiteral("marker.txt")),
        command("7B1D2E3F-4A5B-4C6D-8E7F-000000000004", "Confirm me", QStringLiteral("confirm.txt"), true),
        TestSupport::backgroundCommandJson("7B1D2E3F-4A5B-4C6D-8E7F-000000000005", "Ask",
                                           QStringLiteral("print {{who}} >> \"$HOME/ask.txt\"")),
    };
    return QJsonDocument(commands).toJson();
}

using XTest::Keyboard;

} // namespace

class TestPopoverHeldKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aHeldKeyActsOnce_data();
    void aHeldKeyActsOnce();

private:
    QString home() const { return qEnvironmentVariable("HOME"); }
    // Every run writes one line.
    qsizetype runs(const QString &file) const {
        return TestSupport::readFile(home() + "/" + file).count('\n');
    }
    // Whether the application has no process of its own running, every run it started included.
    bool runsAreOver() const;
    // Moves the selection to the row of that name with Up or Down.
    bool select(const QString &name);
    // Runs the marker row once, so every key before it has been handled, then waits for every run to end.
    bool settle();
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
};

void TestPopoverHeldKeys::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    Keyboard keyboard;
    for (const std::uint32_t symbol : {keyReturn, keyKeypadEnter, keyDown, keyControl, std::uint32_t('2')})
        QVERIFY(keyboard.knows(symbol));
    keyboard.setAutoRepeat(true);
    const QString storage = home() + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.popover.rows.debug=true\n"
                                  "zorvane.popover.panels.debug=true"),
             tail());
}

void TestPopoverHeldKeys::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverHeldKeys::init() {
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.popoverShown(), tail(), 15000);
    QVERIFY2(PopoverFocus::selectFirstRow(m_app), tail());
}

void TestPopoverHeldKeys::cleanup() {
    Keyboard keyboard;
    // Escape takes back a question and the search, and at last closes the popover.
    for (int attempt = 0; attempt < 5 && m_app.popoverShown(); ++attempt) {
        keyboard.press({keyEscape});
        (void)QTest::qWaitFor([&] { return !m_app.popoverShown(); }, 1000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.popoverShown(), tail(), 10000);
}

bool TestPopoverHeldKeys::runsAreOver() const {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_app.processId());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks + "/" + task + "/children");
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return false;
    }
    return true;
}

bool TestPopoverHeldKeys::select(const QString &name) {
    static const QStringList rows{"First", "Second", "Marker", "Confirm me", "Ask"};
    const QByteArray log = m_app.log();
    const qsizetype at = log.lastIndexOf("selected ");
    const QString current = QString::fromUtf8(log.mid(at + 9, log.indexOf('\n', at) - at - 9)).trimmed();
    const qsizetype steps = rows.indexOf(name) - rows.indexOf(current);
    if (at < 0 || rows.indexOf(current) < 0)
        return false;
    Keyboard keyboard;
    const qsizetype from = log.size();
    for (qsizetype i = 0; i < std::abs(steps); ++i)
        keyboard.press({steps > 0 ? keyDown : keyUp});
    return steps == 0 ||
           QTest::qWaitFor([&] { return m_app.loggedSince(from, "selected " + name.toUtf8()); }, 10000);
}

bool TestPopoverHeldKeys::settle() {
    const qsizetype marked = runs(QStringLiteral("marker.txt"));
    Keyboard().press({keyControl, '3'});
    return QTest::qWaitFor([&] { return runs(QStringLiteral("marker.txt")) > marked; }, 30000) &&
           QTest::qWaitFor([&] { return runsAreOver(); }, 30000);
}

void TestPopoverHeldKeys::aHeldKeyActsOnce_data() {
    QTest::addColumn<QList<std::uint32_t>>("keys");
    // The row the keys act on.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("file");
    // The question the row asks before it runs: none, a confirmation, or its values.
    QTest::addColumn<QString>("question");

    QTest::newRow("Return on the first row") << QList<std::uint32_t>{keyReturn} << "First"
                                             << "first.txt"
                                             << "";
    QTest::newRow("keypad Enter on the first row") << QList<std::uint32_t>{keyKeypadEnter} << "First"
                                                   << "first.txt"
                                                   << "";
    QTest::newRow("Ctrl+2") << QList<std::uint32_t>{keyControl, '2'} << "First"
                            << "second.txt"
                            << "";
    QTest::newRow("Return on a command that asks first") << QList<std::uint32_t>{keyReturn} << "Confirm me"
                                                         << "confirm.txt"
                                                         << "confirmation";
    QTest::newRow("Return in the value prompt") << QList<std::uint32_t>{keyReturn} << "Ask"
                                                << "ask.txt"
                                                << "values";
}

void TestPopoverHeldKeys::aHeldKeyActsOnce() {
    QFETCH(QList<std::uint32_t>, keys);
    QFETCH(QString, row);
    QFETCH(QString, file);
    QFETCH(QString, question);
    const bool asksFirst = question == "confirmation";
    Keyboard keyboard;
    for (int hold = 1; hold <= holdsPerCase; ++hold) {
        QVERIFY2(select(row), tail());
        if (question == "values") {
            // Return opens the prompt and the focus goes into its field; the value typed there is what the
            // run writes.
            const qsizetype from = m_app.log().size();
            keyboard.press({keyReturn});
            QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(from, "prompt for Ask focus in who"), tail(), 10000);
            // The prompt keeps the value of the last run: it is replaced.
            keyboard.press({keyControl, 'a'});
            keyboard.type(QStringLiteral("ran"));
            const QByteArray typed = QCryptographicHash::hash("ran", QCryptographicHash::Sha256).toHex();
            QTRY_VERIFY2_WITH_TIMEOUT(m_app.loggedSince(from, "prompt for Ask field who sha256 " + typed),
                                      tail(), 10000);
            QTest::qWait(50);
        }
        const qsizetype ran = runs(file);
        const qsizetype asked = m_app.log().count("confirmation shown for");
        keyboard.hold(keys);
        QTest::qWait(holdMilliseconds);
        keyboard.letGo(keys);
        // The first press of a command that asks opens its question; one more press answers it. A press in
        // the very millisecond of the release would be the server's own repeat, which no hand can do.
        if (asksFirst) {
            QTest::qWait(50);
            keyboard.press({keyReturn});
        }
        QVERIFY2(settle(), tail());
        const QByteArray what = QTest::currentDataTag() + QByteArray(", hold ") + QByteArray::number(hold);
        QVERIFY2(runs(file) == ran + 1,
                 qPrintable(what + ": ran " + QByteArray::number(runs(file) - ran) + " times"));
        if (asksFirst)
            QVERIFY2(m_app.log().count("confirmation shown for") == asked + 1,
                     qPrintable(what + ": asked " +
                                QByteArray::number(m_app.log().count("confirmation shown for") - asked) +
                                " times"));
    }
}

QTEST_GUILESS_MAIN(TestPopoverHeldKeys)
#include "tst_popoverheldkeys.moc"
