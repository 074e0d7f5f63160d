/*
 * Runs a window router against real storage and real translations, with a fake folder chooser and
 * two callbacks standing in for the popover. Those callbacks and the chooser append to one shared
 * event list, so a test can check both what the router asked for and in which order. A new store,
 * localization manager and router are built before each test or data row and taken down in reverse
 * afterwards. Work that the router defers to a later event loop turn is awaited with the retrying
 * checks. The program's own main function sets up two virtual monitors before the application
 * object exists, because one test needs them.
 */
#include "app/FolderChooser.h"
#include "app/HotKeyManager.h"
#include "app/LaunchAtLoginManager.h"
#include "app/PopoverKeyboardBridge.h"
#include "app/WindowRouter.h"
#include "core/l10n/LocalizationManager.h"
#include "core/model/TerminalCatalogue.h"
#include "core/storage/StorageService.h"
#include "core/store/CommandStore.h"
#include "core/store/ProjectImport.h"
#include "core/store/StoreFixture.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using TestSupport::writeFile;

namespace {

// Answers the folder question at once with what the test prepared, and notes that it was asked.
class FakeFolderChooser final : public FolderChooser {
public:
    // The list is borrowed, so it must outlive the chooser. The fixture passes its own member,
    // which outlives the router that owns the chooser.
    explicit FakeFolderChooser(QStringList &events) : m_events(events) {}
    std::optional<QString> chooseFolder() override {
        // Noted at the moment of asking, so that the position in the list shows whether the
        // popover had been closed before.
        m_events.append(QStringLiteral("choose"));
        return answer;
    }
    // Stays empty unless a test fills it, and an empty answer stands for a cancelled dialog.
    std::optional<QString> answer;

private:
    QStringList &m_events;
};

// Within a few pixels: a window is centred before it is shown, when its frame is not known yet.
bool isCentredOn(const QWidget *window, const QScreen *screen) {
    // The available geometry leaves out panels and docks, so the expected centre can differ from
    // that of the full screen.
    const QPoint screenCentre = screen->availableGeometry().center();
    // The limit applies to the horizontal and vertical offsets added together: 3 and 4 pixels give
    // 7 and pass, 5 and 4 give 9 and fail.
    return (window->frameGeometry().center() - screenCentre).manhattanLength() <= 8;
}

// Says nothing about which monitor the window is on: a window centred on the wrong one passes too.
// Tests that care about the monitor call isCentredOn with the expected screen.
bool isCentred(const QWidget *window) {
    return isCentredOn(window, window->screen());
}

// Two monitors side by side, the primary one on the left, so that a window can open on the wrong one.
constexpr QSize monitorSize(1000, 700);

} // namespace

// Qt Test runs the private slots in order and feeds each slot from the _data slot of the same
// name, where there is one. The init and cleanup slots run around each data row, so rows don't
// share a router, a store or a selected language.
class TestWindowRouter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void titleFollowsTheLanguage_data();
    void titleFollowsTheLanguage();
    void openMakesOneWindowAndReusesIt_data();
    void openMakesOneWindowAndReusesIt();
    void windowIsCentredOnlyWhenItWasHidden();
    void windowOpensOnTheMonitorWhereTheUserWorks_data();
    void windowOpensOnTheMonitorWhereTheUserWorks();
    void screenReadersSeeANamedWindow_data();
    void screenReadersSeeANamedWindow();
    void openingNothingStillClosesThePopover_data();
    void openingNothingStillClosesThePopover();
    void viewReceivesItsEnvironment_data();
    void viewReceivesItsEnvironment();
    void languageChangeRetitlesEveryCachedWindow();
    void closeReopensThePopoverOnTheNextTurn_data();
    void closeReopensThePopoverOnTheNextTurn();
    void reopenIsDroppedWhenTheRouterIsGone();
    void focusVisibleWindow_data();
    void focusVisibleWindow();
    void importFromFolder_data();
    void importFromFolder();

private:
    // Can be called again inside a test to swap the router for one with another view factory. With
    // the default empty factory, the tests still expect a content widget named after the window
    // identifier.
    void makeRouter(WindowRouter::ViewFactory factory = {});

    // Holds the translation tables, written once and shared by all tests; nothing changes them
    // after that.
    QTemporaryDir m_root;
    std::unique_ptr<StoreFixture::StoreOnFile> m_storage;
    std::unique_ptr<LocalizationManager> m_localization;
    std::unique_ptr<WindowRouter> m_router;
    // Not owned: the router owns the chooser, so this pointer is good only until the router is
    // reset or replaced.
    FakeFolderChooser *m_chooser = nullptr;
    // What the router asked of the shell and the chooser, in order; an opened popover notes the error
    // message it would show.
    QStringList m_events;
};

void TestWindowRouter::initTestCase() {
    // The texts end in EN or DE so that a comparison also proves which table was read. No entry
    // exists for other window identifiers.
    QVERIFY(writeFile(m_root.filePath("en.lproj/Localizable.strings"),
                      "\"window.editor\" = \"Editor EN\";\n"
                      "\"window.settings\" = \"Settings EN\";\n"
                      "\"settings.storage.import_project_empty\" = \"Nothing to import EN\";\n"));
    QVERIFY(writeFile(m_root.filePath("de.lproj/Localizable.strings"),
                      "\"window.editor\" = \"Editor DE\";\n"
                      "\"window.settings\" = \"Settings DE\";\n"
                      "\"settings.storage.import_project_empty\" = \"Nothing to import DE\";\n"));
}

void TestWindowRouter::init() {
    m_storage = std::make_unique<StoreFixture::StoreOnFile>();
    QVERIFY(m_storage->open({}));
    // Built on the defaults of the new storage, so a language chosen by an earlier test isn't
    // carried over. Tests that select no language expect the English texts.
    m_localization =
        std::make_unique<LocalizationManager>(m_storage->defaults, m_root.path(), QStringList{"en"});
    // Cleared before the router is built, since the list belongs to the fixture and outlives each
    // router.
    m_events.clear();
    makeRouter();
}

void TestWindowRouter::makeRouter(WindowRouter::ViewFactory factory) {
    auto chooser = std::make_unique<FakeFolderChooser>(m_events);
    // The raw pointer has to be taken before the move below, which leaves the local pointer empty.
    m_chooser = chooser.get();
    m_router = std::make_unique<WindowRouter>(std::move(factory), std::move(chooser));
    m_router->setCommandStore(m_storage->store.get());
    m_router->setLocalization(m_localization.get());
    m_router->setOnClosePopover([this] { m_events.append(QStringLiteral("close")); });
    m_router->setOnOpenPopover([this] {
        // Reads the store when called, not when set, so it shows the message as it stands at that
        // moment. With no message the entry is just "open:". A test that destroys the store and
        // still expects the popover to open must replace this callback first.
        m_events.append(QStringLiteral("open:") +
                        m_storage->store->externalErrorMessage().value_or(QString()));
    });
}

void TestWindowRouter::cleanup() {
    // The router goes first because it was given pointers to the other two objects. Localization
    // goes before storage because it was built on the storage's defaults.
    m_router.reset();
    m_localization.reset();
    m_storage.reset();
}

void TestWindowRouter::titleFollowsTheLanguage_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("editor in English") << AppLanguage::en << "editor"
                                       << "Editor EN";
    QTest::newRow("settings in German") << AppLanguage::de << "settings"
                                        << "Settings DE";
    // An identifier without a title of its own gets a fixed name, the same in German as in any
    // other language.
    QTest::newRow("any other identifier") << AppLanguage::de << "about"
                                          << "Zorvane";
}

void TestWindowRouter::titleFollowsTheLanguage() {
    QFETCH(AppLanguage, language);
    QFETCH(QString, id);
    QFETCH(QString, title);
    m_localization->setSelectedLanguage(language);
    QCOMPARE(m_router->title(id), title);
}

void TestWindowRouter::openMakesOneWindowAndReusesIt_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::newRow("editor") << "editor"
                            << "Editor DE";
    QTest::newRow("settings") << "settings"
                              << "Settings DE";
}

void TestWindowRouter::openMakesOneWindowAndReusesIt() {
    QFETCH(QString, id);
    QFETCH(QString, title);
    m_localization->setSelectedLanguage(AppLanguage::de);

    // The first opening has to close the popover, build the window and show it at once: the checks
    // below don't wait for the event loop.
    m_router->openWindow(id);
    QCOMPARE(m_events, QStringList{"close"});
    QWidget *window = m_router->window(id);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), title);
    // The content is found by its object name, which must equal the window identifier.
    QWidget *content = window->findChild<QWidget *>(id);
    QVERIFY(content);
    QCOMPARE(content->locale().language(), QLocale::German);
    // Titled and closable only: no resizing, no minimising.
    QVERIFY(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what make the window fixed in size.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // If closing deleted the window, the pointers kept here would dangle and the second opening
    // would have to build a new one.
    QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));

    m_router->closeWindow(id, false);
    QVERIFY(!window->isVisible());
    // The locale stays that of the moment the window was made; only the title follows.
    m_localization->setSelectedLanguage(AppLanguage::en);
    // This test doesn't subscribe to language changes, so the new title can only come from opening
    // the window again.
    m_router->openWindow(id);
    QCOMPARE(m_router->window(id), window);
    QCOMPARE(window->findChild<QWidget *>(id), content);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), m_router->title(id));
    QCOMPARE(content->locale().language(), QLocale::German);
    // Two openings of the same identifier must leave one entry, not two.
    QCOMPARE(m_router->windowIdentifiers(), QStringList{id});
    // The popover is closed on each opening, also when the window already exists; hiding the
    // window in between adds no event.
    QCOMPARE(m_events, (QStringList{"close", "close"}));
}

void TestWindowRouter::screenReadersSeeANamedWindow_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("editor") << "editor"
                            << "Editor EN"
                            << "Editor DE";
    QTest::newRow("settings") << "settings"
                              << "Settings EN"
                              << "Settings DE";
}

void TestWindowRouter::screenReadersSeeANamedWindow() {
    QFETCH(QString, id);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // Needed for the last check: the window isn't opened again after the language changes, so the
    // new name must arrive through the subscription.
    m_router->subscribeToLanguageChanges();
    m_router->openWindow(id);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(m_router->window(id));
    QVERIFY(shown);
    // Not the anonymous filler a bare widget reads as.
    QCOMPARE(shown->role(), QAccessible::Window);
    QCOMPARE(shown->text(QAccessible::Name), english);
    QVERIFY(shown->childCount() > 0);

    m_localization->setSelectedLanguage(AppLanguage::de);
    // The same interface object is read again, so the accessible name has to follow the window
    // title and not be fixed when the window is made.
    QTRY_COMPARE(shown->text(QAccessible::Name), german);
}

void TestWindowRouter::windowIsCentredOnlyWhenItWasHidden() {
    m_router->openWindow("settings");
    QWidget *window = m_router->window("settings");
    QVERIFY(isCentred(window));

    // Opened again while visible: re-titled and brought forward, but left where the user put it.
    const QPoint moved(5, 7);
    // Far enough from the centre that a router which centred the window again would fail the
    // position check.
    window->move(moved);
    // A title that no table contains, so the right text afterwards proves that opening set it
    // again.
    window->setWindowTitle("stale");
    m_router->openWindow("settings");
    QCOMPARE(window->pos(), moved);
    QCOMPARE(window->windowTitle(), QStringLiteral("Settings EN"));

    // Hiding the window is what allows it to be centred again: the same window object returns, but
    // no longer at the moved position.
    m_router->closeWindow("settings", false);
    m_router->openWindow("settings");
    QCOMPARE(m_router->window("settings"), window);
    QVERIFY(isCentred(window));
}

void TestWindowRouter::windowOpensOnTheMonitorWhereTheUserWorks_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QPoint>("before");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<int>("monitor");

    const QPoint left(300, 300);
    // The second monitor starts at x = 1000, so this point is (1300, 300), inside its range of
    // 1000 to 1999.
    const QPoint right(monitorSize.width() + 300, 300);
    // The first two rows use the same place twice, so both openings should land on the second
    // monitor. The next two change the place in between, which fails if the router remembers the
    // first monitor.
    QTest::newRow("settings, first opening on the second monitor") << "settings" << right << right << 1;
    QTest::newRow("editor, first opening on the second monitor") << "editor" << right << right << 1;
    QTest::newRow("settings, reopened after the user moved over") << "settings" << left << right << 1;
    // The expected monitor is an index into the screen list: 0 is the left one, 1 the right one.
    QTest::newRow("editor, reopened after the user moved back") << "editor" << right << left << 0;
    // The point (-50, 9000) lies left of both monitors and far below their height of 700.
    QTest::newRow("settings, off every monitor: the primary one")
        << "settings" << right << QPoint(-50, 9000) << 0;
}

void TestWindowRouter::windowOpensOnTheMonitorWhereTheUserWorks() {
    QFETCH(QString, id);
    QFETCH(QPoint, before);
    QFETCH(QPoint, place);
    QFETCH(int, monitor);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("needs two monitors, which the offscreen platform gives this test");

    QPoint workPlace = before;
    bool askedAfterClose = false;
    m_router->setWorkPlace([&]() -> std::optional<QPoint> {
        // Once true it stays true, so a single question asked after the popover closed is enough
        // to fail the test, whichever opening it came from.
        askedAfterClose = askedAfterClose || m_events.contains(QStringLiteral("close"));
        // The variable is captured by reference, so changing it between the two openings changes
        // the answer without setting a new callback.
        return workPlace;
    });
    m_router->openWindow(id);
    m_router->closeWindow(id, false);
    // The first opening has left a "close" in the list. Without clearing it, the question asked by
    // the second opening would wrongly count as too late.
    m_events.clear();
    workPlace = place;
    m_router->openWindow(id);
    QWidget *window = m_router->window(id);
    QVERIFY(window->isVisible());
    QVERIFY2(isCentredOn(window, screens.at(monitor)),
             qPrintable(QStringLiteral("at %1,%2").arg(window->x()).arg(window->y())));
    // Checked as well as the position, because a window can sit at the right coordinates while Qt
    // still assigns it to another screen.
    QCOMPARE(window->screen(), screens.at(monitor));
    // The popover is one of the places where the user works: it must still be open when asked.
    QVERIFY(!askedAfterClose);
}

void TestWindowRouter::openingNothingStillClosesThePopover_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("storeGone");
    QTest::addColumn<bool>("localizationGone");
    QTest::addColumn<bool>("viewMissing");
    // Each row takes away exactly one thing that opening needs, so a failure points to the guard
    // for that one.
    QTest::newRow("unknown identifier") << "about" << false << false << false;
    QTest::newRow("store gone") << "editor" << true << false << false;
    QTest::newRow("localization gone") << "settings" << false << true << false;
    QTest::newRow("no view for the identifier") << "editor" << false << false << true;
}

void TestWindowRouter::openingNothingStillClosesThePopover() {
    QFETCH(QString, id);
    QFETCH(bool, storeGone);
    QFETCH(bool, localizationGone);
    QFETCH(bool, viewMissing);
    // This comes first because makeRouter reads the store and localization pointers, and it
    // replaces the router that init made.
    if (viewMissing)
        makeRouter([](const QString &, const WindowEnvironment &) -> QWidget * { return nullptr; });
    if (storeGone)
        m_storage->store.reset();
    if (localizationGone)
        m_localization.reset();
    // Counted after the setup and before opening. Hidden widgets count too, so a window frame that
    // was built and then left behind would show up as a difference.
    const int windowsBefore = QApplication::topLevelWidgets().size();

    m_router->openWindow(id);
    QCOMPARE(m_events, QStringList{"close"});
    QVERIFY(!m_router->window(id));
    QVERIFY(m_router->windowIdentifiers().isEmpty());
    // Making a window directly must refuse as well, not just opening one. The count below covers
    // both attempts.
    QVERIFY(!m_router->makeWindow(id));
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
}

void TestWindowRouter::viewReceivesItsEnvironment_data() {
    QTest::addColumn<bool>("shellManagers");
    QTest::newRow("the shell's managers") << true;
    QTest::newRow("stand-ins when they are gone") << false;
}

void TestWindowRouter::viewReceivesItsEnvironment() {
    QFETCH(bool, shellManagers);
    QList<WindowEnvironment> received;
    // Copies what each call received and then returns an ordinary placeholder, so the router goes
    // on as usual. The list must be declared before the router gets this function, which refers to
    // it.
    makeRouter([&received](const QString &id, const WindowEnvironment &environment) {
        received.append(environment);
        return WindowRouter::makePlaceholderView(id, environment);
    });
    HotKeyManager hotKeys(m_storage->defaults, false);
    LaunchAtLoginManager launchAtLogin(false);
    if (shellManagers) {
        // Set before the first opening, because the environment is handed over when the view is
        // made.
        m_router->setHotKeyManager(&hotKeys);
        m_router->setLaunchAtLogin(&launchAtLogin);
    }

    m_router->openWindow("editor");
    m_router->openWindow("settings");
    // The third opening finds the cached editor, so the factory runs twice for three openings:
    // entry 0 is the editor and entry 1 the settings.
    m_router->openWindow("editor");
    QCOMPARE(received.size(), 2);
    for (const WindowEnvironment &environment : received) {
        QCOMPARE(environment.store, m_storage->store.get());
        QCOMPARE(environment.localization, m_localization.get());
        QCOMPARE(environment.router, m_router.get());
        QVERIFY(environment.keyboardBridge);
        QVERIFY(environment.hotKeyManager);
        QVERIFY(!environment.hotKeyManager->isActive());
        QVERIFY(environment.launchAtLogin);
        // Compares two truth values: with the shell's managers the pointers must match, without
        // them they must differ. One line thus covers both rows.
        QCOMPARE(environment.hotKeyManager == &hotKeys, shellManagers);
        QCOMPARE(environment.launchAtLogin == &launchAtLogin, shellManagers);
    }
    // Every window has a bridge of its own, and stand-ins of its own.
    QVERIFY(received[0].keyboardBridge != received[1].keyboardBridge);
    if (!shellManagers) {
        QVERIFY(received[0].hotKeyManager != received[1].hotKeyManager);
        QVERIFY(received[0].launchAtLogin != received[1].launchAtLogin);
    }
    // What was made for a window lives as long as the window.
    QCOMPARE(received[0].keyboardBridge->parent(), m_router->window("editor"));
}

void TestWindowRouter::languageChangeRetitlesEveryCachedWindow() {
    m_router->subscribeToLanguageChanges();
    m_router->openWindow("editor");
    m_router->openWindow("settings");
    QWidget *editor = m_router->window("editor");
    QWidget *settings = m_router->window("settings");
    // Hidden but still cached, so the test covers a window that nobody sees along with a visible
    // one.
    m_router->closeWindow("editor", false);

    m_localization->setSelectedLanguage(AppLanguage::de);
    // Waits, because the new titles may arrive on a later turn. Once the editor has its title, the
    // settings window must have its own too, so the next check doesn't wait.
    QTRY_COMPARE(editor->windowTitle(), QStringLiteral("Editor DE"));
    QCOMPARE(settings->windowTitle(), QStringLiteral("Settings DE"));
    // Setting a new title must not bring a hidden window back.
    QVERIFY(!editor->isVisible());
    QVERIFY(settings->isVisible());

    m_localization->setSelectedLanguage(AppLanguage::en);
    QTRY_COMPARE(settings->windowTitle(), QStringLiteral("Settings EN"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Editor EN"));

    // Without the localization manager the titles stay as they are.
    m_localization.reset();
    // Called directly, since no language change can come from a manager that is gone. The titles
    // must be neither emptied nor replaced by the fallback name.
    m_router->refreshTitles();
    QCOMPARE(editor->windowTitle(), QStringLiteral("Editor EN"));
}

void TestWindowRouter::closeReopensThePopoverOnTheNextTurn_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QStringList>("events");
    // The store has no error here, so the text after the colon is empty.
    QTest::newRow("editor saved") << true << true << QStringList{"open:"};
    // Closing an identifier that has no window must still bring the popover back.
    QTest::newRow("no window cached") << false << true << QStringList{"open:"};
    QTest::newRow("editor cancelled") << true << false << QStringList{};
}

void TestWindowRouter::closeReopensThePopoverOnTheNextTurn() {
    QFETCH(bool, openFirst);
    QFETCH(bool, reopen);
    QFETCH(QStringList, events);
    if (openFirst)
        m_router->openWindow("editor");
    m_events.clear();

    m_router->closeWindow("editor", reopen);
    // Checked before the event loop runs: a router that reopened the popover inside the call would
    // fail here.
    QVERIFY(m_events.isEmpty());
    // Closing neither drops the cached window nor creates one that wasn't there.
    QCOMPARE(m_router->window("editor") != nullptr, openFirst);
    if (openFirst)
        QVERIFY(!m_router->window("editor")->isVisible());
    QTRY_COMPARE(m_events, events);
    // One more turn catches a late event. For a cancelled editor the wait above succeeds at once
    // with an empty list, so this is the real check; for the other rows it catches a second
    // reopening.
    QCoreApplication::processEvents();
    QCOMPARE(m_events, events);
}

void TestWindowRouter::reopenIsDroppedWhenTheRouterIsGone() {
    m_router->closeWindow("editor", true);
    // The reopening is still pending at this point. The callback's own data lives on in the
    // fixture, so a call that slipped through would be recorded and not crash the test.
    m_router.reset();
    QCoreApplication::processEvents();
    QVERIFY(m_events.isEmpty());
}

void TestWindowRouter::focusVisibleWindow_data() {
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("closed");
    QTest::addColumn<QString>("focused");
    // An empty name means that no window should be focused and that the call should return false.
    QTest::newRow("nothing cached") << QStringList{} << QStringList{} << QString();
    QTest::newRow("only hidden windows")
        << QStringList{"editor", "settings"} << QStringList{"editor", "settings"} << QString();
    QTest::newRow("one of two visible")
        << QStringList{"editor", "settings"} << QStringList{"editor"} << "settings";
}

void TestWindowRouter::focusVisibleWindow() {
    QFETCH(QStringList, opened);
    QFETCH(QStringList, closed);
    QFETCH(QString, focused);
    for (const QString &id : opened)
        m_router->openWindow(id);
    for (const QString &id : closed)
        m_router->closeWindow(id, false);
    // Takes the activation away from the router's windows. Without it the settings window could
    // already be active from being opened, and the test would pass even if focusing did nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    // Drops the "close" entries left by the openings, so the final check shows that focusing
    // leaves the popover alone.
    m_events.clear();

    QCOMPARE(m_router->focusVisibleWindow(), !focused.isEmpty());
    if (focused.isEmpty()) {
        // Gives a wrong activation the time to take effect before the check that the other window
        // is still active.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &other);
    } else {
        QTRY_COMPARE(QApplication::activeWindow(), m_router->window(focused));
    }
    // Hidden windows must stay hidden: focusing picks among the visible ones and doesn't reveal
    // others.
    for (const QString &id : closed)
        QVERIFY(!m_router->window(id)->isVisible());
    QVERIFY(m_events.isEmpty());
}

void TestWindowRouter::importFromFolder_data() {
    QTest::addColumn<QByteArray>("packageJson");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("storeGone");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << QByteArray(R"({"scripts":{"dev":"vite"}})") << true << false << false
                               << QString();
    QTest::newRow("folder with scripts")
        << QByteArray(R"({"scripts":{"dev":"vite"}})") << false << false << true << QString();
    // Empty contents mean that no package.json is written at all, so the router gets an existing
    // but empty folder.
    QTest::newRow("folder without scripts")
        << QByteArray() << false << false << false << "Nothing to import EN";
    // The message of an invalid package.json is the import's own error description.
    QTest::newRow("invalid package.json")
        << QByteArray("{\"scripts\": ") << false << false << false << "error";
    QTest::newRow("store gone") << QByteArray(R"({"scripts":{"dev":"vite"}})") << false << true << false
                                << QString();
}

void TestWindowRouter::importFromFolder() {
    QFETCH(QByteArray, packageJson);
    QFETCH(bool, cancel);
    QFETCH(bool, storeGone);
    QFETCH(bool, added);
    QFETCH(QString, message);
    const QString project = m_storage->dir.filePath("project");
    QVERIFY(QDir().mkpath(project));
    if (!packageJson.isEmpty())
        QVERIFY(writeFile(project + "/package.json", packageJson));
    // The word "error" is only a marker in the table. The real text is obtained by running the
    // same import on the same folder, so the test doesn't depend on its wording. The file must
    // already be written by then.
    if (message == QLatin1String("error"))
        message = CommandItems::importedProjectFolder(project, TargetTerminal::kitty).error().description;
    // Otherwise the chooser keeps its empty answer, which is how the router sees a cancelled
    // dialog.
    if (!cancel)
        m_chooser->answer = project;
    if (storeGone) {
        m_storage->store.reset();
        // The callback set by makeRouter reads the store, which no longer exists here, so this one
        // records the opening without it.
        m_router->setOnOpenPopover([this] { m_events.append(QStringLiteral("open:")); });
    }

    m_router->importProjectFromFolder();
    // The chooser comes up only once the popover is gone, on a later turn.
    QCOMPARE(m_events, QStringList{"close"});
    // The popover returns in each case, also after cancelling or with the store gone. The message
    // is already in the store when it opens, since the callback reads it at that moment.
    QTRY_COMPARE(m_events, (QStringList{"close", "choose", "open:" + message}));
    if (storeGone)
        return;
    QCOMPARE(m_storage->store->externalErrorMessage().value_or(QString()), message);
    // The package.json has one script, "dev", and gives one command. Its name is that of the
    // folder, not of the script.
    QCOMPARE(m_storage->store->commands().size(), added ? 1 : 0);
    if (added)
        QCOMPARE(m_storage->store->commands().first().name, QStringLiteral("project"));
}

int main(int argc, char **argv) {
    // The offscreen platform has one monitor unless told of more.
    QTemporaryDir configDir;
    // Applies only when the variable is exactly "offscreen", so another platform or a
    // configuration given from outside is left as it is. The monitor test is skipped if fewer than
    // two screens result.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        const QString config = configDir.filePath(QStringLiteral("screens.json"));
        const QString screen = QStringLiteral(
            R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, "logicalDpi": 96, "dpr": 1})");
        // Each call to arg fills the lowest numbered marker still left, so the order is name, x,
        // width, height. The right monitor gets x = 1000, width 1000 and height 700, which puts it
        // directly beside the left one.
        const QString screens =
            screen.arg(QStringLiteral("left")).arg(0).arg(monitorSize.width()).arg(monitorSize.height()) +
            QLatin1Char(',') +
            screen.arg(QStringLiteral("right"))
                .arg(monitorSize.width())
                .arg(monitorSize.width())
                .arg(monitorSize.height());
        if (writeFile(config, QStringLiteral(R"({"screens": [%1]})").arg(screens).toUtf8()))
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    // Must come after the variable is set, because Qt loads its platform plugin while this object
    // is constructed. The temporary folder is declared earlier and so outlives the application.
    QApplication app(argc, argv);
    TestWindowRouter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowrouter.moc"
