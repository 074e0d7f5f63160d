// The application delegate: the order it builds things in, the interface-test arguments, the welcome and
// reopen rules, the popover's hosting and its outside-click rule, with hand-run delayed steps.
#include "DelegateFixture.h"

#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/PopoverWindow.h"
#include "app/SettingsCommand.h"
#include "app/StatusItem.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "platform/FileUserDefaults.h"
#include "support/TestSupport.h"
#include "ui/popover/MenuBarPopoverView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QtTest>

#include <sys/stat.h>

using namespace DelegateFixture;
using namespace std::chrono_literals;

namespace {

// The names the popover's list shows, row by row.
QStringList listedNames(const AppDelegate &delegate) {
    QStringList names;
    const auto *model =
        delegate.popover()->findChild<QAbstractItemModel *>(QStringLiteral("popover.commandListModel"));
    if (!model)
        return {QStringLiteral("<no list>")};
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// What the popover's search field holds: a search handed over is taken by the popover at once.
QString popoverSearchText(const AppDelegate &delegate) {
    const auto *view = delegate.popover()->findChild<MenuBarPopoverView *>();
    return view ? view->state().searchText() : QStringLiteral("<no popover view>");
}

QString openLink(const QString &search) {
    return QStringLiteral("zorvane://open?search=") + search;
}

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void servicesAreBuiltInOrderAndSharedLast();
    void storageFailureIsReportedInTheChosenLanguage();
    void aSettingsFileThatCannotBeReadIsToldAtStart_data();
    void aSettingsFileThatCannotBeReadIsToldAtStart();
    void storageArgument_data();
    void storageArgument();
    void openPopoverArgumentSkipsHotKeyAndWelcome();

    void welcome_data();
    void welcome();
    void welcomeGivesWayToALinkThatArrivesFirst();
    void requestsBeforeLaunchingAreReplayedInOrder();
    void busChannelHandsOverLinksAndReopening();
    void launchThatFindsTheChannelTakenIsNotTheApplication();

    void reopen_data();
    void reopen();
    void reopenFocusesAVisibleWindowFirst();

    void statusItemAndHotKeyToggleThePopover();
    void popoverHangsUnderTheAnchor();
    void popoverListsTheTopLevelCommands();
    void routerClosesAndReopensThePopover();
    void showingAgainCountsAndReinstallsTheMonitors();
    void outsideClick_data();
    void outsideClick();
    void openMenuKeepsThePopover();
    void clickOnTheIconAfterItsPress_data();
    void clickOnTheIconAfterItsPress();
    void settingsCommandOpensTheSettingsWindow();
    void popoverKeepsToTheScreenUnderThePointer();
    void panelAnchor_data();
    void panelAnchor();
};

void TestAppDelegate::servicesAreBuiltInOrderAndSharedLast() {
    Fixture fixture;
    QStringList sharedDuringBuild;
    auto options = fixture.options();
    const auto makeBackend = options.makeHotKeyBackend;
    options.makeHotKeyBackend = [&] {
        // The hot-key manager is the last service made; nothing is shared yet.
        sharedDuringBuild << (AppDelegate::shared() ? "delegate" : "no delegate")
                          << (CommandStore::shared() ? "store" : "no store");
        return makeBackend();
    };
    auto delegate = std::make_unique<AppDelegate>(options);
    QCOMPARE(sharedDuringBuild, (QStringList{"no delegate", "no store"}));
    QCOMPARE(AppDelegate::shared(), delegate.get());
    QCOMPARE(CommandStore::shared(), &delegate->commandStore());
    QVERIFY(delegate->hotKeyManager().isActive());
    QVERIFY(!delegate->hasPopover());
    QVERIFY(!delegate->statusItem());

    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    QCOMPARE(fixture.log, (QStringList{"login item read", "hot key backend made", "hot key registered",
                                       "bus service made", "updates started", "popover view made"}));
    QVERIFY(delegate->statusItem());
    QVERIFY(delegate->hasPopover());
    QVERIFY(!delegate->isPopoverShown());

    // The popover's view gets every service and the language of the moment.
    const WindowEnvironment &environment = fixture.popoverEnvironment;
    QCOMPARE(environment.store, &delegate->commandStore());
    QCOMPARE(environment.localization, &delegate->localization());
    QCOMPARE(environment.router, &delegate->windowRouter());
    QCOMPARE(environment.hotKeyManager, &delegate->hotKeyManager());
    QCOMPARE(environment.launchAtLogin, &delegate->launchAtLogin());
    QCOMPARE(environment.keyboardBridge, &delegate->keyboardBridge());
    QCOMPARE(environment.locale, QLocale(delegate->localization().effectiveLanguageCode()));

    // The router was given its services.
    QCOMPARE(delegate->windowRouter().commandStore(), &delegate->commandStore());
    QCOMPARE(delegate->windowRouter().hotKeyManager(), &delegate->hotKeyManager());
    QCOMPARE(delegate->windowRouter().launchAtLogin(), &delegate->launchAtLogin());

    delegate.reset();
    QCOMPARE(AppDelegate::shared(), nullptr);
    QCOMPARE(CommandStore::shared(), nullptr);
}

void TestAppDelegate::storageFailureIsReportedInTheChosenLanguage() {
    // The language manager is made before the store loads, so a load failure reads in the user's language.
    Fixture fixture;
    fixture.defaults.setValue(QString::fromLatin1(LocalizationManager::settingsKey), QStringLiteral("de"));
    QVERIFY(TestSupport::writeFile(fixture.storagePath(), "{ not json"));
    auto delegate = std::make_unique<AppDelegate>(fixture.options());
    const auto message = delegate->commandStore().storageErrorMessage();
    QVERIFY(message);
    QVERIFY2(message->startsWith(QStringLiteral("Deine Befehle konnten nicht geladen werden")),
             qPrintable(*message));
}

void TestAppDelegate::aSettingsFileThatCannotBeReadIsToldAtStart_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("bytes that are no text") << false;
    QTest::newRow("a pipe") << true;
}

// Start-up never waits on the settings path, and the popover tells what became of a settings file that
// could not be read.
void TestAppDelegate::aSettingsFileThatCannotBeReadIsToldAtStart() {
    QFETCH(bool, pipe);
    Fixture fixture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvane.conf"));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(TestSupport::writeFile(path, QByteArray("[General]\n\xff\xfe\x00\x01", 14)));
    FileUserDefaults settings(path);
    AppDelegate::Options options = fixture.options();
    options.userDefaults = &settings;
    auto delegate = std::make_unique<AppDelegate>(std::move(options));
    QVERIFY(settings.problem());
    const QString expected = pipe ? L10n::format("error.settings_unused", path)
                                  : L10n::format("error.settings_set_aside", settings.problem()->keptAs);
    QCOMPARE(delegate->commandStore().storageErrorMessage(), std::optional<QString>(expected));
}

void TestAppDelegate::storageArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("usesPrivateFile");

    const QString argument = QLatin1String(AppDelegate::storagePathArgument);
    QTest::newRow("path after the argument") << QStringList{argument, "<private>"} << true;
    QTest::newRow("only the first argument counts")
        << QStringList{argument, "<private>", argument, "/nonexistent/other.json"} << true;
    QTest::newRow("argument without a path") << QStringList{"--verbose", argument} << false;
}

void TestAppDelegate::storageArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, usesPrivateFile);
    Fixture fixture;
    fixture.writeCommands({"alpha", "beta"});
    arguments.replaceInStrings(QStringLiteral("<private>"), fixture.storagePath());
    auto options = fixture.options();
    options.arguments = QStringList{QStringLiteral("zorvane")} + arguments;
    AppDelegate delegate(options);
    // Without the argument, the user's own file in the (private) data folder.
    QCOMPARE(delegate.commandStore().storageFileURL(),
             usesPrivateFile ? fixture.storagePath() : StorageService::defaultFileURL());
    QCOMPARE(delegate.commandStore().commands().size(), usesPrivateFile ? 2 : 0);
}

void TestAppDelegate::openPopoverArgumentSkipsHotKeyAndWelcome() {
    Fixture fixture;
    // An empty tree on a first launch would schedule the welcome.
    auto delegate = fixture.launch({QLatin1String(AppDelegate::openPopoverArgument)});
    QVERIFY(!delegate->hotKeyManager().isActive());
    QVERIFY(!fixture.log.contains(QStringLiteral("hot key backend made")));
    QVERIFY(!fixture.defaults.contains(QString::fromLatin1(AppDelegate::didShowWelcomeKey)));
    QCOMPARE(fixture.scheduler.pendingDelays(), (QList<std::chrono::milliseconds>{150ms}));

    QVERIFY(!delegate->isPopoverShown());
    QVERIFY(fixture.scheduler.run(150ms));
    QVERIFY(delegate->isPopoverShown());
    QCOMPARE(delegate->keyboardBridge().openCount(), 1);
    QVERIFY(!delegate->commandStore().showWelcomeNotice());
}

void TestAppDelegate::welcome_data() {
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QVariant>("storedFlag");
    QTest::addColumn<bool>("testEnvironment");
    QTest::addColumn<QVariant>("flagAfterLaunch");
    QTest::addColumn<bool>("welcomeScheduled");

    const QVariant absent;
    QTest::newRow("first launch, empty tree") << QStringList{} << absent << false << QVariant(true) << true;
    QTest::newRow("first launch, commands exist")
        << QStringList{"build"} << absent << false << QVariant(true) << false;
    QTest::newRow("welcome shown before")
        << QStringList{} << QVariant(true) << false << QVariant(true) << false;
    QTest::newRow("interface-test environment") << QStringList{} << absent << true << absent << false;
}

void TestAppDelegate::welcome() {
    QFETCH(QStringList, commands);
    QFETCH(QVariant, storedFlag);
    QFETCH(bool, testEnvironment);
    QFETCH(QVariant, flagAfterLaunch);
    QFETCH(bool, welcomeScheduled);

    Fixture fixture;
    fixture.writeCommands(commands);
    const QString key = QString::fromLatin1(AppDelegate::didShowWelcomeKey);
    if (storedFlag.isValid())
        fixture.defaults.setValue(key, storedFlag);
    if (testEnvironment)
        fixture.environment.insert(QLatin1String(AppDelegate::testConfigurationVariable),
                                   QStringLiteral("/x"));

    auto delegate = fixture.launch();
    QCOMPARE(fixture.defaults.value(key), flagAfterLaunch);
    QCOMPARE(fixture.scheduler.pendingDelays().contains(400ms), welcomeScheduled);
    if (!welcomeScheduled)
        return;

    QVERIFY(!delegate->isPopoverShown());
    QVERIFY(fixture.scheduler.run(400ms));
    QVERIFY(delegate->commandStore().showWelcomeNotice());
    QVERIFY(delegate->isPopoverShown());
    QCOMPARE(fixture.defaults.value(key), QVariant(true));
}

void TestAppDelegate::welcomeGivesWayToALinkThatArrivesFirst() {
    const QString key = QString::fromLatin1(AppDelegate::didShowWelcomeKey);
    {
        // Started by a link: the link is handled once the popover exists, and no welcome is planned.
        Fixture fixture;
        auto delegate = fixture.launch({openLink("deploy")});
        QVERIFY(delegate->isPopoverShown());
        QCOMPARE(popoverSearchText(*delegate), QStringLiteral("deploy"));
        QVERIFY(!fixture.defaults.contains(key));
        QVERIFY(!fixture.scheduler.pendingDelays().contains(400ms));
    }
    {
        // A link within the 0.4 s: the welcome stays away and is tried again at the next launch.
        Fixture fixture;
        auto delegate = fixture.launch();
        QCOMPARE(fixture.defaults.value(key), QVariant(true));
        delegate->handleLink(openLink("x"));
        QVERIFY(delegate->isPopoverShown());
        QVERIFY(fixture.scheduler.run(400ms));
        QVERIFY(!delegate->commandStore().showWelcomeNotice());
        QVERIFY(!fixture.defaults.contains(key));
    }
}

void TestAppDelegate::requestsBeforeLaunchingAreReplayedInOrder() {
    Fixture fixture;
    auto delegate = std::make_unique<AppDelegate>(fixture.options({openLink("first")}));
    delegate->applicationWillFinishLaunching();
    delegate->handleLink(openLink("second"));
    delegate->handleLink(QStringLiteral("not a link at all"));
    QVERIFY(!delegate->hasPopover());
    QVERIFY(delegate->lastExternalRequestAt());

    QStringList searches;
    // Each hand-over is taken by the popover at once, which resets the bridge: only the hand-overs count.
    connect(&delegate->keyboardBridge(), &PopoverKeyboardBridge::externalSearchChanged, this, [&] {
        if (const std::optional<QString> search = delegate->keyboardBridge().externalSearch())
            searches.append(*search);
    });
    delegate->applicationDidFinishLaunching();
    QCOMPARE(searches, (QStringList{"first", "second"}));
    QCOMPARE(popoverSearchText(*delegate), QStringLiteral("second"));
    // The first shows the popover, the second finds it shown and only counts.
    QCOMPARE(delegate->keyboardBridge().openCount(), 2);
}

void TestAppDelegate::busChannelHandsOverLinksAndReopening() {
    // Without a bus the service cannot be registered; its calls are made in-process here.
    Fixture fixture;
    auto options = fixture.options();
    options.makeBusService = [] {
        return std::make_unique<AppBusService>(QDBusConnection(QStringLiteral("no such bus")));
    };
    AppDelegate delegate(options);
    QTest::ignoreMessage(QtWarningMsg, "the session bus service could not be registered");
    QVERIFY(delegate.applicationWillFinishLaunching());
    QVERIFY(delegate.busService());

    delegate.busService()->OpenLinks({openLink("early")});
    QVERIFY(!delegate.hasPopover());
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.isPopoverShown());
    QCOMPARE(popoverSearchText(delegate), QStringLiteral("early"));

    delegate.togglePopover();
    fixture.now = fixture.now.addSecs(10);
    delegate.busService()->Reopen();
    QVERIFY(!delegate.isPopoverShown());
    QVERIFY(fixture.scheduler.run(300ms));
    QVERIFY(delegate.isPopoverShown());
}

void TestAppDelegate::launchThatFindsTheChannelTakenIsNotTheApplication() {
    // Two launches at once: the other one took the name after this one had looked for a running instance.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "quicker-launch");
    auto quicker = std::make_unique<AppBusService>(other);
    QVERIFY(quicker->registerService());

    Fixture fixture;
    auto options = fixture.options({openLink("mine")});
    options.makeBusService = [] { return std::make_unique<AppBusService>(QDBusConnection::sessionBus()); };
    {
        AppDelegate delegate(options);
        QVERIFY(!delegate.applicationWillFinishLaunching());
        // Its links are left for the hand-over to the other instance, and it keeps no channel.
        QVERIFY(!delegate.lastExternalRequestAt());
        QVERIFY(!delegate.busService());
    }

    // With the name free, the launch is the application and takes its links.
    quicker.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("quicker-launch"));
    AppDelegate delegate(options);
    QVERIFY(delegate.applicationWillFinishLaunching());
    QVERIFY(delegate.busService() && delegate.busService()->isRegistered());
    QVERIFY(delegate.lastExternalRequestAt());
}

void TestAppDelegate::reopen_data() {
    QTest::addColumn<std::optional<int>>("linkOffsetMs");
    QTest::addColumn<bool>("popoverShown");

    QTest::newRow("no link since start") << std::optional<int>() << true;
    QTest::newRow("link 3 s before") << std::optional<int>(-3000) << true;
    QTest::newRow("link 1.001 s before") << std::optional<int>(-1001) << true;
    QTest::newRow("link exactly 1 s before") << std::optional<int>(-1000) << false;
    QTest::newRow("link 0.5 s before") << std::optional<int>(-500) << false;
    QTest::newRow("link during the wait") << std::optional<int>(200) << false;
}

void TestAppDelegate::reopen() {
    QFETCH(std::optional<int>, linkOffsetMs);
    QFETCH(bool, popoverShown);

    Fixture fixture;
    fixture.writeCommands({"build"});
    auto delegate = fixture.launch();
    const QDateTime reopenedAt = fixture.now;
    // The link shows the popover; it is closed again so that only the reopen can show it.
    if (linkOffsetMs && *linkOffsetMs < 0) {
        fixture.now = reopenedAt.addMSecs(*linkOffsetMs);
        delegate->handleLink(openLink("x"));
        delegate->togglePopover();
        QVERIFY(!delegate->isPopoverShown());
    }
    fixture.now = reopenedAt;
    QVERIFY(!delegate->applicationShouldHandleReopen());
    QVERIFY(!delegate->isPopoverShown());
    if (linkOffsetMs && *linkOffsetMs >= 0) {
        fixture.now = reopenedAt.addMSecs(*linkOffsetMs);
        delegate->handleLink(openLink("x"));
        delegate->togglePopover();
    }
    const int openCount = delegate->keyboardBridge().openCount();
    QVERIFY(fixture.scheduler.run(300ms));
    QCOMPARE(delegate->isPopoverShown(), popoverShown);
    QCOMPARE(delegate->keyboardBridge().openCount(), openCount + (popoverShown ? 1 : 0));
}

void TestAppDelegate::reopenFocusesAVisibleWindowFirst() {
    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->windowRouter().openWindow(QStringLiteral("settings"));
    QWidget *settings = delegate->windowRouter().window(QStringLiteral("settings"));
    QVERIFY(settings && settings->isVisible());

    delegate->applicationShouldHandleReopen();
    QVERIFY(fixture.scheduler.run(300ms));
    QVERIFY(!delegate->isPopoverShown());

    // With every window closed, reopening shows the popover; shown already, it only counts.
    settings->hide();
    delegate->applicationShouldHandleReopen();
    QVERIFY(fixture.scheduler.run(300ms));
    QVERIFY(delegate->isPopoverShown());
    QCOMPARE(delegate->keyboardBridge().openCount(), 1);
    delegate->applicationShouldHandleReopen();
    QVERIFY(fixture.scheduler.run(300ms));
    QVERIFY(delegate->isPopoverShown());
    QCOMPARE(delegate->keyboardBridge().openCount(), 2);
}

void TestAppDelegate::statusItemAndHotKeyToggleThePopover() {
    Fixture fixture;
    auto delegate = fixture.launch();
    QVERIFY(fixture.hotKeyBackend);

    Q_EMIT delegate->statusItem()->activated();
    QVERIFY(delegate->isPopoverShown());
    QVERIFY(delegate->hasGlobalClickMonitor());
    QVERIFY(delegate->hasLocalKeyMonitor());
    Q_EMIT delegate->statusItem()->activated();
    QVERIFY(!delegate->isPopoverShown());
    QVERIFY(!delegate->hasGlobalClickMonitor());
    QVERIFY(!delegate->hasLocalKeyMonitor());

    // The hot key's callback comes on a later turn of the event loop.
    fixture.hotKeyBackend->press();
    QTRY_VERIFY(delegate->isPopoverShown());
    fixture.hotKeyBackend->press();
    QTRY_VERIFY(!delegate->isPopoverShown());
    QCOMPARE(delegate->keyboardBridge().openCount(), 2);
}

void TestAppDelegate::popoverHangsUnderTheAnchor() {
    const QRect screen(0, 0, 1000, 800);
    // Centred under the anchor, kept inside the screen, and above the anchor where there is no room below.
    QCOMPARE(PopoverWindow::placement(QSize(400, 300), QRect(480, 0, 40, 24), screen),
             QRect(299, 28, 400, 300));
    QCOMPARE(PopoverWindow::placement(QSize(400, 300), QRect(976, 0, 24, 24), screen),
             QRect(600, 28, 400, 300));
    QCOMPARE(PopoverWindow::placement(QSize(400, 300), QRect(0, 0, 24, 24), screen), QRect(0, 28, 400, 300));
    QCOMPARE(PopoverWindow::placement(QSize(400, 300), QRect(500, 776, 24, 24), screen),
             QRect(311, 472, 400, 300));
    // Open above the anchor, it keeps its top edge while it shrinks, and rises only as it grows past the gap.
    QCOMPARE(PopoverWindow::placement(QSize(400, 100), QRect(500, 776, 24, 24), screen, 472),
             QRect(311, 472, 400, 100));
    QCOMPARE(PopoverWindow::placement(QSize(400, 500), QRect(500, 776, 24, 24), screen, 472),
             QRect(311, 272, 400, 500));

    // Without a tray the popover hangs in the primary screen's top right corner.
    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->showPopover();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = delegate->popover()->geometry();
    QCOMPARE(frame.right(), available.right());
    QCOMPARE(frame.top(), available.top() + StatusItem::fallbackAnchorSize + PopoverWindow::anchorGap);
    QVERIFY(delegate->popover()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(delegate->popover()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

void TestAppDelegate::popoverListsTheTopLevelCommands() {
    Fixture fixture;
    fixture.writeCommands({"build", "deploy"});
    auto delegate = fixture.launch();
    QCOMPARE(delegate->popover()->objectName(), QStringLiteral("popover"));
    QCOMPARE(listedNames(*delegate), (QStringList{"build", "deploy"}));

    QList<CommandItem> commands = delegate->commandStore().commands();
    CommandItem child;
    child.name = QStringLiteral("nested");
    commands[0].subcommands.append(child);
    CommandItem added;
    added.name = QStringLiteral("test");
    commands.append(added);
    delegate->commandStore().setCommands(commands);
    QCOMPARE(listedNames(*delegate), (QStringList{"build", "deploy", "test"}));
}

void TestAppDelegate::routerClosesAndReopensThePopover() {
    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->showPopover();
    QVERIFY(delegate->isPopoverShown());

    delegate->windowRouter().openWindow(QStringLiteral("settings"));
    QVERIFY(!delegate->isPopoverShown());
    QVERIFY(!delegate->hasGlobalClickMonitor());
    QVERIFY(!delegate->hasLocalKeyMonitor());

    delegate->windowRouter().closeWindow(QStringLiteral("settings"), true);
    QTRY_VERIFY(delegate->isPopoverShown());
    QCOMPARE(delegate->keyboardBridge().openCount(), 2);
}

void TestAppDelegate::showingAgainCountsAndReinstallsTheMonitors() {
    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->ensurePopoverShown();
    QCOMPARE(delegate->keyboardBridge().openCount(), 1);
    delegate->ensurePopoverShown();
    QCOMPARE(delegate->keyboardBridge().openCount(), 2);

    delegate->openPopoverFromRouter();
    QCOMPARE(delegate->keyboardBridge().openCount(), 3);
    QVERIFY(delegate->isPopoverShown());
    QVERIFY(delegate->hasGlobalClickMonitor());
    QVERIFY(delegate->hasLocalKeyMonitor());

    // Closed behind the delegate's back (by the window system): the monitors go on the next turn.
    delegate->popover()->hide();
    QVERIFY(delegate->hasGlobalClickMonitor());
    QTRY_VERIFY(!delegate->hasGlobalClickMonitor());
    QVERIFY(!delegate->hasLocalKeyMonitor());
}

void TestAppDelegate::outsideClick_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("closes");

    QTest::newRow("inside the popover") << "inside" << false;
    QTest::newRow("elsewhere on the screen") << "outside" << true;
    QTest::newRow("focus went to another application") << "none" << true;
}

void TestAppDelegate::outsideClick() {
    QFETCH(QString, where);
    QFETCH(bool, closes);

    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->showPopover();
    QVERIFY(fixture.clickMonitor && fixture.clickMonitor->isStarted());

    std::optional<QPoint> point;
    if (where == QLatin1String("inside"))
        point = delegate->popover()->frameGeometry().center();
    else if (where == QLatin1String("outside"))
        point = delegate->popover()->frameGeometry().bottomLeft() + QPoint(-50, 50);
    fixture.clickMonitor->click(point);
    // Decided after the press has been handled, on a later turn.
    QVERIFY(delegate->isPopoverShown());
    QCoreApplication::processEvents();
    QCOMPARE(delegate->isPopoverShown(), !closes);
    QCOMPARE(delegate->hasGlobalClickMonitor(), !closes);
    QCOMPARE(delegate->hasLocalKeyMonitor(), !closes);
}

void TestAppDelegate::openMenuKeepsThePopover() {
    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->showPopover();
    const QPoint outside = delegate->popover()->frameGeometry().bottomLeft() + QPoint(-50, 50);

    // A row's context menu is open: a click anywhere closes the menu, never the popover.
    QMenu menu(delegate->popover());
    menu.addAction(QStringLiteral("Run"));
    menu.popup(outside);
    QTRY_VERIFY(QApplication::activePopupWidget());
    fixture.clickMonitor->click(outside);
    menu.close();
    QCoreApplication::processEvents();
    QVERIFY(delegate->isPopoverShown());

    // With the menu gone, the next click outside closes the popover as usual.
    fixture.clickMonitor->click(outside);
    QCoreApplication::processEvents();
    QVERIFY(!delegate->isPopoverShown());
}

void TestAppDelegate::clickOnTheIconAfterItsPress_data() {
    QTest::addColumn<QPoint>("pressFromIcon");
    QTest::addColumn<int>("clickAfterMs");
    QTest::addColumn<bool>("shown");

    // A tray that keeps the icon's place to itself: its press is one outside, its click comes on release.
    QTest::newRow("press and click on the icon") << QPoint(0, 0) << 150 << false;
    QTest::newRow("pointer shaken a little") << QPoint(2, -1) << 150 << false;
    QTest::newRow("press elsewhere, then a click on the icon") << QPoint(200, 0) << 150 << true;
    QTest::newRow("press on the icon, its click much later") << QPoint(0, 0) << 5000 << true;
}

void TestAppDelegate::clickOnTheIconAfterItsPress() {
    QFETCH(QPoint, pressFromIcon);
    QFETCH(int, clickAfterMs);
    QFETCH(bool, shown);

    Fixture fixture;
    auto delegate = fixture.launch();
    delegate->showPopover();
    const QPoint icon = delegate->popover()->frameGeometry().topLeft() + QPoint(-300, -10);
    fixture.clickMonitor->click(icon + pressFromIcon);
    QCoreApplication::processEvents();
    QVERIFY(!delegate->isPopoverShown());

    fixture.now = fixture.now.addMSecs(clickAfterMs);
    delegate->statusItem()->click(icon);
    QCOMPARE(delegate->isPopoverShown(), shown);
    // Swallowed once only: the next click on the icon opens the popover.
    if (!shown) {
        delegate->statusItem()->click(icon);
        QVERIFY(delegate->isPopoverShown());
    }
}

void TestAppDelegate::settingsCommandOpensTheSettingsWindow() {
    Fixture fixture;
    auto delegate = fixture.launch();
    QAction *action = delegate->settingsCommand()->action();
    QCOMPARE(action->text(), L10n::string("popover.settings.help"));
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));

    delegate->showPopover();
    QWidget *list = delegate->popover()->findChild<QWidget *>(QStringLiteral("popover.list"));
    QVERIFY(list);
    QTest::keyClick(list, Qt::Key_Comma, Qt::ControlModifier);
    QWidget *settings = delegate->windowRouter().window(QStringLiteral("settings"));
    QVERIFY(settings && settings->isVisible());
    QVERIFY(!delegate->isPopoverShown());

    // From the settings window itself too, and not for a plain comma.
    settings->hide();
    QTest::keyClick(settings, Qt::Key_Comma);
    QVERIFY(!settings->isVisible());
    QTest::keyClick(settings, Qt::Key_Comma, Qt::ControlModifier);
    QVERIFY(settings->isVisible());

    delegate->localization().setSelectedLanguage(AppLanguage::fr);
    QCOMPARE(action->text(), L10n::string("popover.settings.help"));
    QVERIFY(action->text() != QStringLiteral("Settings"));
}

void TestAppDelegate::popoverKeepsToTheScreenUnderThePointer() {
    // 800 x 600 at twice the size: the content may be as wide as the screen, outline aside, and as tall as
    // the room below the corner anchor.
    const QRect small(0, 0, 400, 300);
    const QRect corner = StatusItem::fallbackAnchor(QPoint(10, 10), {{small, small}});
    QCOMPARE(corner, QRect(376, 0, 24, 24));
    QCOMPARE(PopoverWindow::contentRoom(small, corner), QSize(398, 300 - 24 - PopoverWindow::anchorGap - 2));

    // Without a tray the popover opens on the monitor the pointer is on, also over its panel; on the first
    // one when the pointer is on none.
    const StatusItem::Monitor left{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1050)};
    const StatusItem::Monitor right{QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)};
    QCOMPARE(StatusItem::fallbackAnchor(QPoint(2500, 500), {left, right}), QRect(3176, 30, 24, 24));
    QCOMPARE(StatusItem::fallbackAnchor(QPoint(2500, 10), {left, right}), QRect(3176, 30, 24, 24));
    QCOMPARE(StatusItem::fallbackAnchor(QPoint(100, 500), {left, right}), QRect(1896, 0, 24, 24));
    QCOMPARE(StatusItem::fallbackAnchor(QPoint(-50, 2000), {left, right}), QRect(1896, 0, 24, 24));
}

void TestAppDelegate::panelAnchor_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("anchor");

    // Before the first click on an icon whose place the tray keeps to itself: beside the panel's band.
    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("panel at the bottom") << QRect(0, 0, 1280, 993) << QRect(1256, 993, 24, 31);
    QTest::newRow("panel at the top") << QRect(0, 28, 1280, 996) << QRect(1256, 0, 24, 28);
    QTest::newRow("panels at both edges: the top one") << QRect(0, 28, 1280, 965) << QRect(1256, 0, 24, 28);
    QTest::newRow("no panel: the corner") << screen << QRect(1256, 0, 24, 24);
    QTest::newRow("panel at the side: the corner") << QRect(40, 0, 1240, 1024) << QRect(1256, 0, 24, 24);
}

void TestAppDelegate::panelAnchor() {
    QFETCH(QRect, available);
    QFETCH(QRect, anchor);

    // On the monitor under the pointer; a second monitor of the same shape right of a plain one.
    const StatusItem::Monitor plain{QRect(-1920, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080)};
    const StatusItem::Monitor panelled{QRect(0, 0, 1280, 1024), available};
    QCOMPARE(StatusItem::panelAnchor(QPoint(600, 500), {plain, panelled}), anchor);
    QCOMPARE(StatusItem::panelAnchor(QPoint(-600, 500), {panelled, plain}), QRect(-24, 0, 24, 24));
    // The popover opens flush against the panel's band, as it does after a click on the icon.
    const QRect frame = PopoverWindow::placement(QSize(400, 300), anchor, available);
    QCOMPARE(frame.right(), available.right());
    if (anchor.top() >= available.bottom())
        QCOMPARE(frame.bottom(), available.bottom() - PopoverWindow::anchorGap);
    else
        QCOMPARE(frame.top(), anchor.bottom() + 1 + PopoverWindow::anchorGap);
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TestAppDelegate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appdelegate.moc"
