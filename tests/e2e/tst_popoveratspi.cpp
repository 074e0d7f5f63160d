// The real zorvane on a virtual display with the desktop's accessibility bus, read as a screen reader reads
// it: walking down from the application, a row's menu is there while it is open, named by its command and
// with its entries, and the application says when it comes and goes. Skipped where the accessibility bus
// is not installed.
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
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
    return QJsonDocument(commands).toJson();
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

public Q_SLOTS:
    void childrenChanged(const QDBusMessage &signal);

private:
    QList<Reference> children(const Reference &of) const;
    QString call(const Reference &on, const char *method) const;
    QString name(const Reference &of) const;
    // The application's child that is a menu, or none.
    Reference openMenu() const;
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
    std::optional<QDBusConnection> m_bus;
    Reference m_application;
    // "add" or "remove" and the child's path, as the application announced them.
    QList<std::pair<QString, QString>> m_announced;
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

    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, commandsFile()));
    // As under a desktop with a screen reader on.
    QVERIFY2(m_app.start(storage, "zorvane.popover.rows.debug=true\nzorvane.shell.debug=true",
                         {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}),
             tail());
    // The desktop's registry lists the applications that joined the bus; this one is the only one.
    const Reference registry{"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"};
    QTRY_VERIFY2_WITH_TIMEOUT(!children(registry).isEmpty(), tail(), 15000);
    m_application = children(registry).first();
    QCOMPARE(call(m_application, "GetRoleName"), QStringLiteral("application"));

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

QTEST_GUILESS_MAIN(TestPopoverAtspi)
#include "tst_popoveratspi.moc"
