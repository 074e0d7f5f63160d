// The tray icon as a StatusNotifierItem, driven over a private session bus by a stand-in for a panel: a
// watcher that takes the item, and calls as panels make them on a left click, a right click and a right
// click that shows the item's menu.
#include "platform/linux/StatusNotifierItem.h"
#include "platform/linux/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QPixmap>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace StatusNotifierTypes;

namespace {

constexpr auto itemInterface = "org.kde.StatusNotifierItem";
constexpr auto menuInterface = "com.canonical.dbusmenu";
constexpr auto propertiesInterface = "org.freedesktop.DBus.Properties";

// The panel's watcher: it has a host and notes the items registered with it. It answers on a thread of
// its own, as another process would, so that the item may wait for its answers.
class FakeWatcher final : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override {
        if (message.member() == QLatin1String("RegisterStatusNotifierItem")) {
            const QMutexLocker lock(&m_mutex);
            m_registered.append(message.arguments().value(0).toString());
            return connection.send(message.createReply());
        }
        if (message.member() == QLatin1String("Get"))
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        return false;
    }
    QStringList registered() const {
        const QMutexLocker lock(&m_mutex);
        return m_registered;
    }
    void clear() {
        const QMutexLocker lock(&m_mutex);
        m_registered.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_registered;
};

} // namespace

class TestStatusNotifierItem : public QObject {
    Q_OBJECT

public Q_SLOTS:
    // The item's change signals, as the host hears them.
    void itemChanged() { ++m_changes; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void registersAndDescribesTheIcon();
    void clicks_data();
    void clicks();
    void registersAgainWithAWatcherThatComesBack();

private:
    // `member` of `interface` on the item's object at `path`, called by the host; the reply.
    QDBusMessage call(const QString &path, const char *interface, const QString &member,
                      const QVariantList &arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(m_item->serviceName(), path,
                                                              QString::fromLatin1(interface), member);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_host.asyncCall(message);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10'000))
            return {};
        return pending.reply();
    }
    QVariantMap itemProperties() {
        return qdbus_cast<QVariantMap>(call(QString::fromLatin1(StatusNotifierItem::itemPath),
                                            propertiesInterface, "GetAll",
                                            {QString::fromLatin1(itemInterface)})
                                           .arguments()
                                           .value(0));
    }
    void startWatcher() {
        QVERIFY(m_host.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher));
        QVERIFY(m_host.registerService(QString::fromLatin1(StatusNotifierItem::watcherService)));
    }

    QDBusConnection m_host = QDBusConnection(QString());
    FakeWatcher m_watcher;
    QThread m_watcherThread;
    std::unique_ptr<StatusNotifierItem> m_item;
    int m_changes = 0;
};

void TestStatusNotifierItem::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    m_host = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));
    QVERIFY(m_host.isConnected());
    StatusNotifierTypes::registerTypes();
    m_watcher.moveToThread(&m_watcherThread);
    m_watcherThread.start();
}

void TestStatusNotifierItem::cleanupTestCase() {
    m_host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_watcherThread.quit();
    m_watcherThread.wait();
}

void TestStatusNotifierItem::init() {
    QVERIFY(!StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus()));
    startWatcher();
    QVERIFY(StatusNotifierItem::hostAvailable(QDBusConnection::sessionBus()));
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::black);
    m_item = std::make_unique<StatusNotifierItem>(QIcon(pixmap), QStringLiteral("Zorvane"),
                                                  QDBusConnection::sessionBus());
    QTRY_VERIFY(m_item->isRegistered());
    QCOMPARE(m_watcher.registered(), QStringList{m_item->serviceName()});
    m_changes = 0;
    QVERIFY(m_host.connect(m_item->serviceName(), QString::fromLatin1(StatusNotifierItem::itemPath),
                           QString::fromLatin1(itemInterface), QStringLiteral("NewTitle"), this,
                           SLOT(itemChanged())));
}

void TestStatusNotifierItem::cleanup() {
    if (m_item)
        m_host.disconnect(m_item->serviceName(), QString::fromLatin1(StatusNotifierItem::itemPath),
                          QString::fromLatin1(itemInterface), QStringLiteral("NewTitle"), this,
                          SLOT(itemChanged()));
    m_item.reset();
    m_host.unregisterService(QString::fromLatin1(StatusNotifierItem::watcherService));
    m_host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_watcher.clear();
}

void TestStatusNotifierItem::registersAndDescribesTheIcon() {
    const QVariantMap properties = itemProperties();
    QCOMPARE(properties.value("Title").toString(), QStringLiteral("Zorvane"));
    QCOMPARE(properties.value("Status").toString(), QStringLiteral("Active"));
    QCOMPARE(properties.value("ItemIsMenu").toBool(), false);
    QCOMPARE(qdbus_cast<ToolTip>(properties.value("ToolTip")).title, QStringLiteral("Zorvane"));
    // The sizes panels draw at, each with its pixels in full, opaque where the picture is.
    const IconPixmaps pixmaps = qdbus_cast<IconPixmaps>(properties.value("IconPixmap"));
    const auto small = std::find_if(pixmaps.cbegin(), pixmaps.cend(),
                                    [](const IconPixmap &pixmap) { return pixmap.width == 22; });
    QVERIFY(small != pixmaps.cend());
    QCOMPARE(small->height, 22);
    QCOMPARE(small->bytes.size(), 22 * 22 * 4);
    QCOMPARE(small->bytes.left(4), QByteArray("\xff\x00\x00\x00", 4));

    // The menu has an entry, so that a host shows it rather than a menu of its own, but shows nothing.
    const QString menu = qdbus_cast<QDBusObjectPath>(properties.value("Menu")).path();
    QCOMPARE(menu, m_item->menuPath());
    const QDBusMessage layout = call(menu, menuInterface, "GetLayout", {0, -1, QStringList()});
    const MenuLayout root = qdbus_cast<MenuLayout>(layout.arguments().value(1));
    QCOMPARE(root.children.size(), 1);
    const MenuLayout entry = qdbus_cast<MenuLayout>(root.children.constFirst());
    QCOMPARE(entry.properties.value("visible").toBool(), false);
}

void TestStatusNotifierItem::clicks_data() {
    QTest::addColumn<bool>("onMenu");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("clicks");

    QTest::addRow("left button: Activate") << false << "Activate" << QVariantList{1250, 1010} << 1;
    QTest::addRow("right button asked of the item")
        << false << "ContextMenu" << QVariantList{1250, 1010} << 1;
    QTest::addRow("middle button") << false << "SecondaryActivate" << QVariantList{1250, 1010} << 0;
    QTest::addRow("wheel") << false << "Scroll" << QVariantList{120, QStringLiteral("vertical")} << 0;
    QTest::addRow("right button shown as the menu, in a group")
        << true << "AboutToShowGroup" << QVariantList{QVariant::fromValue(QList<int>{0})} << 1;
    QTest::addRow("right button shown as the menu") << true << "AboutToShow" << QVariantList{0} << 1;
}

void TestStatusNotifierItem::clicks() {
    QFETCH(bool, onMenu);
    QFETCH(QString, member);
    QFETCH(QVariantList, arguments);
    QFETCH(int, clicks);

    QSignalSpy clicked(m_item.get(), &StatusNotifierItem::clicked);
    const QString menu = m_item->menuPath();
    const QString path = onMenu ? menu : QString::fromLatin1(StatusNotifierItem::itemPath);
    QCOMPARE(call(path, onMenu ? menuInterface : itemInterface, member, arguments).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(clicked.size(), clicks);
    if (!onMenu) {
        QCOMPARE(m_item->menuPath(), menu);
        return;
    }
    // The host is pointed at another menu, which makes it drop the one it opened, and is told so.
    QVERIFY(m_item->menuPath() != menu);
    QCOMPARE(qdbus_cast<QDBusObjectPath>(itemProperties().value("Menu")).path(), m_item->menuPath());
    QTRY_COMPARE(m_changes, 1);
    // The same opening told again, on the menu dropped, is no second click; the fresh menu's opening is.
    QCOMPARE(
        call(menu, menuInterface, "Event", {0, "opened", QVariant::fromValue(QDBusVariant(0)), 0u}).type(),
        QDBusMessage::ReplyMessage);
    call(menu, menuInterface, member, arguments);
    QCOMPARE(clicked.size(), 1);
    call(m_item->menuPath(), menuInterface, member, arguments);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(m_item->menuPath(), menu);
}

void TestStatusNotifierItem::registersAgainWithAWatcherThatComesBack() {
    // The panel restarts: its watcher leaves the bus and comes back.
    QVERIFY(m_host.unregisterService(QString::fromLatin1(StatusNotifierItem::watcherService)));
    QTRY_VERIFY(!m_item->isRegistered());
    m_watcher.clear();
    QVERIFY(m_host.registerService(QString::fromLatin1(StatusNotifierItem::watcherService)));
    QTRY_COMPARE(m_watcher.registered(), QStringList{m_item->serviceName()});
    QTRY_VERIFY(m_item->isRegistered());
}

QTEST_MAIN(TestStatusNotifierItem)
#include "tst_statusnotifieritem.moc"
