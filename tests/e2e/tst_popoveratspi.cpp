// The real zorvane on a virtual display with the desktop's accessibility bus, read as a screen reader reads
// it: walking down from the application, a row's menu is there while it is open, named by its command and
// with its entries, and the application says when it comes and goes; an error, in the popover or in a
// window, comes to show as a notification that says it in the user's language. Skipped where the
// accessibility bus is not installed.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include "core/l10n/L10n.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

namespace {

using namespace XTest::Keys;

constexpr auto accessibleInterface = "org.a11y.atspi.Accessible";

// An object on the accessibility bus: the connection that serves it and its path there.
struct Reference {
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty(); }
};

QByteArray commandsFile() {
    QJsonArray commands;
    for (int i = 1; i <= 5; ++i) {
        const QByteArray id =
            QStringLiteral("5A0F1A2B-3C4D-4E5F-8A6B-%1").arg(i, 12, 10, QChar('0')).toLatin1();
        const QByteArray name = QStringLiteral("Command %1").arg(i).toLatin1();
        commands.append(TestSupport::backgroundCommandJson(id.constData(), name.constData(), "true"));
    }
    commands.append(TestSupport::backgroundCommandJson("5A0F1A2B-3C4D-4E5F-8A6B-00000000000F", "Failing",
                                                       "echo broken pipe dream; exit 3"));
    return QJsonDocument(commands).toJson();
}

// The text of `key` in the language table of `code` that ships with the application, up to its first
// placeholder.
QString tableTextHead(const QString &code, const char *key) {
    const QString text = L10n::bundle(code, TestSupport::sourceDir() + "/resources/l10n")
                             ->text(QString::fromLatin1(key))
                             .value_or(QString());
    return text.left(text.indexOf(QLatin1Char('%'))).trimmed();
}

using XTest::Keyboard;
using XTest::Pointer;

} // namespace

class TestPopoverAtspi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void anOpenRowMenuIsReachableFromTheApplication();
    void errorsAreHeardInTheUsersLanguage_data();
    void errorsAreHeardInTheUsersLanguage();

public Q_SLOTS:
    void childrenChanged(const QDBusMessage &signal);
    void stateChanged(const QDBusMessage &signal);

private:
    QList<Reference> children(const Reference &of) const;
    QString call(const Reference &on, const char *method) const;
    QString name(const Reference &of) const;
    // The application's child that is a menu, or none.
    Reference openMenu() const;
    const char *tail() const { return m_app.tail(); }
    bool startApp(const QHash<QString, QString> &variables = {});
    // By the showings and closings the application logged since its last start.
    bool popoverShown() const {
        const QByteArray log = m_app.log().mid(m_logStart);
        return log.count("popover shown") > log.count("popover closed");
    }
    // Whether a notification that says `text` came to show.
    bool heard(const QString &text) const;

    RunningApp m_app;
    std::optional<QDBusConnection> m_bus;
    Reference m_application;
    // "add" or "remove" and the child's path, as the application announced them.
    QList<std::pair<QString, QString>> m_announced;
    // Each object that came to show, as "role: name".
    QStringList m_shown;
    // Where the log of the application's last start begins.
    qsizetype m_logStart = 0;
};

void TestPopoverAtspi::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    if (!QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
            "org.a11y.Bus"))
        QSKIP("the accessibility bus is not installed here");

    // The bus is started on demand with the session bus's environment, whose data folders are the test's
    // own: it is given the system's, where it finds its settings schemas.
    QDBusArgument variables;
    variables.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    variables.beginMapEntry();
    variables << QStringLiteral("XDG_DATA_DIRS") << QStringLiteral("/usr/local/share:/usr/share");
    variables.endMapEntry();
    variables.endMap();
    QDBusMessage environment =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    environment << QVariant::fromValue(variables);
    const QDBusMessage updated = QDBusConnection::sessionBus().call(environment);
    QVERIFY2(updated.type() == QDBusMessage::ReplyMessage, qPrintable(updated.errorMessage()));
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    QVERIFY2(address.type() == QDBusMessage::ReplyMessage, qPrintable(address.errorMessage()));
    m_bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), "zorvane-test-atspi");
    QVERIFY(m_bus->isConnected());

    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("HOME") + "/fixture/commands.json", commandsFile()));
    QVERIFY(startApp());

    // A reader asks to hear of children that come and go and of states that change, as screen readers do;
    // the application sends only what is asked for, and a child that goes only to those who ask for both.
    for (const char *event : {"object:children-changed", "object:state-changed"}) {
        QDBusMessage listen =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        listen << QString::fromLatin1(event) << QStringList() << QString();
        QCOMPARE(m_bus->call(listen).type(), QDBusMessage::ReplyMessage);
    }
    QVERIFY(m_bus->connect(m_application.service, m_application.path, "org.a11y.atspi.Event.Object",
                           "ChildrenChanged", this, SLOT(childrenChanged(QDBusMessage))));
    // From every object of every start.
    QVERIFY(m_bus->connect(QString(), QString(), "org.a11y.atspi.Event.Object", "StateChanged", this,
                           SLOT(stateChanged(QDBusMessage))));
}

bool TestPopoverAtspi::startApp(const QHash<QString, QString> &variables) {
    m_app.stop();
    m_logStart = m_app.log().size();
    // As under a desktop with a screen reader on.
    QHash<QString, QString> environment = variables;
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    if (!m_app.start(qEnvironmentVariable("HOME") + "/fixture/commands.json",
                     "zorvane.popover.rows.debug=true\nzorvane.shell.debug=true\n"
                     "zorvane.settings.places.debug=true",
                     environment)) {
        qWarning("%s", tail());
        return false;
    }
    // The desktop's registry lists the applications that joined the bus; this one is the only one.
    const Reference registry{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
    const Reference before = m_application;
    const auto joined = [&] {
        const QList<Reference> applications = children(registry);
        if (applications.size() != 1 || applications.first().service == before.service ||
            call(applications.first(), "GetRoleName") != QStringLiteral("application"))
            return false;
        m_application = applications.first();
        return true;
    };
    if (!QTest::qWaitFor(joined, 15000)) {
        qWarning("%s", tail());
        return false;
    }
    return true;
}

void TestPopoverAtspi::stateChanged(const QDBusMessage &signal) {
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.value(0).toString() != QStringLiteral("showing") || arguments.value(1).toInt() != 1)
        return;
    const Reference source{signal.service(), signal.path()};
    m_shown.append(call(source, "GetRoleName") + QStringLiteral(": ") + name(source));
}

bool TestPopoverAtspi::heard(const QString &text) const {
    for (const QString &shown : m_shown)
        if (shown.startsWith(QStringLiteral("notification: ")) && shown.contains(text))
            return true;
    return false;
}

void TestPopoverAtspi::cleanupTestCase() {
    m_app.stop();
}

void TestPopoverAtspi::childrenChanged(const QDBusMessage &signal) {
    const QList<QVariant> arguments = signal.arguments();
    const QDBusArgument child = arguments.value(3).value<QDBusVariant>().variant().value<QDBusArgument>();
    Reference reference;
    QDBusObjectPath path;
    child.beginStructure();
    child >> reference.service >> path;
    child.endStructure();
    m_announced.append({arguments.value(0).toString(), path.path()});
}

QList<Reference> TestPopoverAtspi::children(const Reference &of) const {
    const QDBusMessage reply =
        m_bus->call(QDBusMessage::createMethodCall(of.service, of.path, accessibleInterface, "GetChildren"));
    QList<Reference> found;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return found;
    const QDBusArgument array = reply.arguments().value(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        Reference child;
        QDBusObjectPath path;
        array.beginStructure();
        array >> child.service >> path;
        array.endStructure();
        child.path = path.path();
        found.append(child);
    }
    array.endArray();
    return found;
}

QString TestPopoverAtspi::call(const Reference &on, const char *method) const {
    return m_bus->call(QDBusMessage::createMethodCall(on.service, on.path, accessibleInterface, method))
        .arguments()
        .value(0)
        .toString();
}

QString TestPopoverAtspi::name(const Reference &of) const {
    QDBusMessage get =
        QDBusMessage::createMethodCall(of.service, of.path, "org.freedesktop.DBus.Properties", "Get");
    get << QString::fromLatin1(accessibleInterface) << QStringLiteral("Name");
    return m_bus->call(get).arguments().value(0).value<QDBusVariant>().variant().toString();
}

Reference TestPopoverAtspi::openMenu() const {
    for (const Reference &child : children(m_application))
        if (call(child, "GetRoleName") == QStringLiteral("popup menu"))
            return child;
    return {};
}

void TestPopoverAtspi::anOpenRowMenuIsReachableFromTheApplication() {
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(!m_app.lastPlace("row Command 2").isEmpty(), tail(), 15000);
    // The popover reads as the window named by its title.
    const auto popoverWindow = [this] {
        for (const Reference &child : children(m_application))
            if (call(child, "GetRoleName") == QStringLiteral("frame") &&
                name(child) == QStringLiteral("Zorvane"))
                return true;
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(popoverWindow(), tail(), 10000);
    QVERIFY(openMenu().isNull());

    // Opened and closed again until the application's first announcements have reached the reader: it
    // learns only a moment after asking that someone listens.
    Pointer pointer;
    Keyboard keyboard;
    Reference menu;
    const auto announced = [this, &menu] {
        return m_announced.contains({QStringLiteral("add"), menu.path}) &&
               m_announced.contains({QStringLiteral("remove"), menu.path});
    };
    for (int attempt = 0; attempt < 5 && (menu.isNull() || !announced()); ++attempt) {
        pointer.clickAt(m_app.lastPlace("row Command 2").center(), Pointer::rightButton);
        QTRY_VERIFY2_WITH_TIMEOUT(!(menu = openMenu()).isNull(), tail(), 10000);
        QCOMPARE(name(menu), QStringLiteral("Command 2"));
        QStringList entries;
        for (const Reference &entry : children(menu))
            if (call(entry, "GetRoleName") == QStringLiteral("menu item"))
                entries.append(name(entry));
        QCOMPARE(entries.value(0), QStringLiteral("Run"));
        QVERIFY2(entries.contains(QStringLiteral("Move Down")), qPrintable(entries.join(", ")));
        QCOMPARE(entries.value(entries.size() - 1), QStringLiteral("Delete"));

        keyboard.press({keyEscape});
        QTRY_VERIFY2_WITH_TIMEOUT(openMenu().isNull(), tail(), 10000);
        (void)QTest::qWaitFor(announced, 1000);
    }
    QStringList heard;
    for (const auto &[change, child] : std::as_const(m_announced))
        heard.append(change + ' ' + child);
    QVERIFY2(announced(), qPrintable(menu.path + " among: " + heard.join(", ")));
}

void TestPopoverAtspi::errorsAreHeardInTheUsersLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("German") << "de";
    QTest::newRow("Japanese") << "ja";
}

void TestPopoverAtspi::errorsAreHeardInTheUsersLanguage() {
    QFETCH(QString, code);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(TestSupport::writeFile(config + "/zorvane/zorvane.conf",
                                   ("[General]\nzorvane.settings.appLanguage=" + code + "\n").toUtf8()));
    // A file where the autostart folder should be: Launch at Login cannot be turned on.
    QDir(config + "/autostart").removeRecursively();
    QVERIFY(TestSupport::writeFile(config + "/autostart", "not a folder"));
    QVERIFY(startApp());
    m_shown.clear();

    // A failing command run from the popover by its keys: searched for and started with Return. The keys go
    // to the popover once it has the input focus, a moment after it shows: tried again until the run's
    // error is heard.
    Keyboard keyboard;
    const QString failed = tableTextHead(code, "error.background_failed.desc");
    QVERIFY(!failed.isEmpty());
    for (int attempt = 0; attempt < 5 && !heard("broken pipe dream"); ++attempt) {
        if (!popoverShown())
            QVERIFY(RunningApp::openLink("zorvane://open"));
        QTRY_VERIFY2_WITH_TIMEOUT(popoverShown(), tail(), 15000);
        for (int press = 0; press < 12; ++press)
            keyboard.press({keyBackSpace});
        keyboard.type(QStringLiteral("failing"));
        keyboard.press({keyReturn});
        (void)QTest::qWaitFor([this] { return heard("broken pipe dream"); }, 10000);
    }
    QVERIFY2(heard("broken pipe dream"), qPrintable(m_shown.join("; ") + '\n' + tail()));
    QVERIFY2(heard(failed), qPrintable(failed + " among: " + m_shown.join("; ")));
    // Heard once: the popover shown again does not repeat it.
    const auto timesHeard = [this] {
        return m_shown
            .filter(QRegularExpression(QStringLiteral("^notification: .*broken pipe dream"),
                                       QRegularExpression::DotMatchesEverythingOption))
            .size();
    };
    QVERIFY2(timesHeard() == 1, qPrintable(m_shown.join("; ")));

    // The settings window's error, heard as it comes up.
    const auto settingsShown = [this] {
        return m_app.log().mid(m_logStart).contains("settings control settings.launchAtLoginToggle");
    };
    for (int attempt = 0; attempt < 10 && !settingsShown(); ++attempt) {
        if (!popoverShown())
            QVERIFY(RunningApp::openLink("zorvane://open"));
        QTRY_VERIFY2_WITH_TIMEOUT(popoverShown(), tail(), 15000);
        keyboard.press({keyControl, keyComma});
        (void)QTest::qWaitFor(settingsShown, 2000);
    }
    const QRect toggle = m_app.lastPlace("settings control settings.launchAtLoginToggle");
    QVERIFY2(!toggle.isEmpty(), tail());
    Pointer pointer;
    pointer.clickAt({toggle.left() + toggle.height() / 2, toggle.center().y()});
    const QString refused = tableTextHead(code, "login_item.error.register");
    const QString reason = tableTextHead(code, "error.system.not_a_folder");
    QTRY_VERIFY2_WITH_TIMEOUT(heard(refused) && heard(reason), qPrintable(m_shown.join("; ")), 15000);
    QVERIFY2(timesHeard() == 1, qPrintable(m_shown.join("; ")));
}

QTEST_GUILESS_MAIN(TestPopoverAtspi)
#include "tst_popoveratspi.moc"
