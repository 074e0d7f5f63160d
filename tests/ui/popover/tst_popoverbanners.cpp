/*
 * Checks the rules behind the popover's banners by their values instead of their widgets.
 * PopoverBanners reads the store and tells which banners show, in what order and with what
 * content, while PopoverBannerActions carries out what their buttons do by changing the store and
 * calling outside services. BannerFixture puts the actions over a test store and records those
 * outside calls. A typical test fills the store, calls an action, and then reads the store, the
 * saved defaults or the recorded calls.
 */
#include "PopoverFixture.h"
#include "ui/popover/PopoverBannerActions.h"

#include "core/l10n/L10n.h"

#include <QtTest>

using Source = ErrorBannerContent::Source;

namespace {

// The banner actions over a fixture, with the outside world recorded instead of reached.
struct BannerFixture : PopoverFixture {
    // Calls to outside services in the order they came, so a test can check their sequence as well
    // as their presence.
    QStringList calls;
    QString clipboard;
    // Null until open() has succeeded, so a test must open the fixture before it uses the actions.
    std::unique_ptr<PopoverBannerActions> actions;

    // Opens the base fixture first, because the actions are built on its state(). The services
    // capture this, so the fixture must stay at its address for as long as the actions live.
    bool open(const QList<CommandItem> &tree = {}) {
        if (!PopoverFixture::open(tree))
            return false;
        PopoverBannerActions::Services services;
        services.stopBackgroundJob = [this](const QUuid &id) { calls.append("stop " + id.toString()); };
        services.copyToClipboard = [this](const QString &text) { clipboard = text; };
        services.openAutomationSettings = [this] { calls.append("automation settings"); };
        services.openAccessibilitySettings = [this] { calls.append("accessibility settings"); };
        // Asking for the permission and opening its settings are separate services, recorded under
        // separate words, so that a test can tell which came first.
        services.promptForAccessibility = [this] { calls.append("accessibility prompt"); };
        actions = std::make_unique<PopoverBannerActions>(state(), services);
        return true;
    }
};

// "error run", "error storage Could not save", "job Build", "output copied", "shell profile",
// "accessibility", "tmux dev".
QString describe(const PopoverBanner &banner) {
    // Tries the kinds of banner one after another and gives each a short text, so a failed
    // comparison prints a readable list.
    if (const auto *error = std::get_if<ErrorBannerContent>(&banner.content)) {
        // The message of a run error is left out here; errorChoice compares the full content.
        if (error->source == Source::run)
            return QStringLiteral("error run");
        const char *source = error->source == Source::storage ? "storage" : "external";
        return QStringLiteral("error %1 %2").arg(QLatin1String(source), error->message);
    }
    if (const auto *job = std::get_if<RunningBackgroundJob>(&banner.content))
        return QStringLiteral("job ") + job->name;
    if (const auto *output = std::get_if<PopoverBanner::LastOutput>(&banner.content))
        return output->copied ? QStringLiteral("output copied") : QStringLiteral("output");
    if (std::holds_alternative<PopoverBanner::ShellProfileNotice>(banner.content))
        return QStringLiteral("shell profile");
    if (std::holds_alternative<PopoverBanner::AccessibilityNotice>(banner.content))
        return QStringLiteral("accessibility");
    // The session is read without a check, as the last kind left. A banner of a kind not handled
    // above would make std::get throw.
    return QStringLiteral("tmux ") + std::get<PopoverBanner::TmuxNotice>(banner.content).session;
}

} // namespace

class TestPopoverBanners : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bannersAndTheirOrder_data();
    void bannersAndTheirOrder();
    void errorChoice_data();
    void errorChoice();
    void closingTheRunErrorKeepsTheStorageError();
    void closingTheOtherBannersClearsEveryError_data();
    void closingTheOtherBannersClearsEveryError();
    void turningOnTheShellProfile();
    void copiedMarkFollowsTheOutput();
    void accessibilityNotice_data();
    void accessibilityNotice();
    void tmuxAndJobs();
    void welcomeWithoutHotKey();
};

void TestPopoverBanners::bannersAndTheirOrder_data() {
    // What is set: "storage", "external", "jobs" (Build and Lint), "output", "copied", "profile",
    // "accessibility", "tmux"; a run error is always set where "run" is.
    QTest::addColumn<QStringList>("set");
    // The texts describe() should give, from the top banner to the bottom one.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing to tell shows no banner") << QStringList{} << QStringList{};
    // Only "storage" is left out, because a run error takes its place, as the next row shows.
    QTest::newRow("everything at once, top to bottom")
        << QStringList{"run", "external", "jobs", "output", "profile", "accessibility", "tmux"}
        << QStringList{"error run",     "error external No such folder",
                       "job Build",     "job Lint",
                       "output",        "shell profile",
                       "accessibility", "tmux dev"};
    QTest::newRow("the run error hides the storage error")
        << QStringList{"run", "storage"} << QStringList{"error run"};
    QTest::newRow("the storage error shows without a run error")
        << QStringList{"storage", "external"}
        << QStringList{"error storage Could not save", "error external No such folder"};
    // The words in the first column are merely looked up, so their order has no effect; the order
    // under test is the one in the second column.
    QTest::newRow("the notices keep their order without the rest")
        << QStringList{"tmux", "accessibility", "profile"}
        << QStringList{"shell profile", "accessibility", "tmux dev"};
    QTest::newRow("the output carries its copied mark")
        << QStringList{"output", "copied", "jobs"} << QStringList{"job Build", "job Lint", "output copied"};
}

void TestPopoverBanners::bannersAndTheirOrder() {
    QFETCH(QStringList, set);
    QFETCH(QStringList, expected);
    BannerFixture fixture;
    QVERIFY(fixture.open());
    CommandStore &store = fixture.store();
    if (set.contains("run"))
        store.setLastError(TerminalRunnerError::emptyCommand());
    if (set.contains("storage"))
        store.setStorageErrorMessage(QStringLiteral("Could not save"));
    if (set.contains("external"))
        store.setExternalErrorMessage(QStringLiteral("No such folder"));
    // Two jobs check that each gets a banner of its own and that they keep the order of the list.
    // Their start times are null, as describe() does not use them.
    if (set.contains("jobs"))
        store.setRunningBackgroundJobs({{QUuid::createUuid(), QStringLiteral("Build"), QDateTime()},
                                        {QUuid::createUuid(), QStringLiteral("Lint"), QDateTime()}});
    if (set.contains("output"))
        store.setLastBackgroundOutput(QStringLiteral("done"));
    if (set.contains("profile"))
        store.setShellProfileEnabledNotice(true);
    if (set.contains("accessibility"))
        store.setAccessibilityFallbackNotice(true);
    if (set.contains("tmux"))
        store.setTmuxDetachedSession(QStringLiteral("dev"));

    QStringList shown;
    // The copied mark is not part of the store, so it is passed in beside it.
    for (const PopoverBanner &banner : PopoverBanners::shown(store, set.contains("copied")))
        shown.append(describe(banner));
    QCOMPARE(shown, expected);
}

// The expected content lists the source, the message, the detail, whether the settings are
// offered, and the label of an extra action. Most texts are taken from the error itself, so the
// rows test which parts are chosen and not how they are worded.
void TestPopoverBanners::errorChoice_data() {
    QTest::addColumn<std::optional<TerminalRunnerError>>("error");
    QTest::addColumn<bool>("loadShellProfile");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<std::optional<ErrorBannerContent>>("expected");
    // Exit status 127 means "command not found" in a shell. It is the one failure here that
    // loading the shell profile may cure, so it appears in two rows, with the profile off and on.
    const auto failed127 = TerminalRunnerError::backgroundCommandFailed(127, QStringLiteral("zsh: no npm"));
    const auto denied = TerminalRunnerError::automationPermissionDenied(TargetTerminal::terminalApp);
    const auto consent = TerminalRunnerError::automationConsentRequired(TargetTerminal::iTerm2);
    const auto cancelled = TerminalRunnerError::backgroundCancelled();
    const auto failed1 = TerminalRunnerError::backgroundCommandFailed(1, QString());
    QTest::newRow("nothing") << std::optional<TerminalRunnerError>() << false << QString()
                             << std::optional<ErrorBannerContent>();
    QTest::newRow("storage message alone")
        << std::optional<TerminalRunnerError>() << false << QStringLiteral("Could not save")
        << std::optional(
               ErrorBannerContent{Source::storage, QStringLiteral("Could not save"), {}, false, {}});
    QTest::newRow("run error hides the storage message")
        << std::optional(failed1) << false << QStringLiteral("Could not save")
        << std::optional(ErrorBannerContent{
               Source::run, failed1.description(), failed1.recoverySuggestion(), false, {}});
    // With the profile off, the error's own suggestion gives way to a text about the profile, and
    // the label of the turn-on button is filled in.
    QTest::newRow("command not found offers the shell profile")
        << std::optional(failed127) << false << QString()
        << std::optional(ErrorBannerContent{Source::run, failed127.description(),
                                            L10n::string(QStringLiteral("error.command_not_found.recovery")),
                                            false,
                                            L10n::string(QStringLiteral("popover.shell_profile.turn_on"))});
    // Once the profile is loaded there is nothing left to turn on, so the same error falls back to
    // its own suggestion and has no action.
    QTest::newRow("command not found with the profile on")
        << std::optional(failed127) << true << QString()
        << std::optional(ErrorBannerContent{
               Source::run, failed127.description(), failed127.recoverySuggestion(), false, {}});
    QTest::newRow("permission denied offers the settings")
        << std::optional(denied) << false << QString()
        << std::optional(
               ErrorBannerContent{Source::run, denied.description(), denied.recoverySuggestion(), true, {}});
    QTest::newRow("consent required offers the settings")
        << std::optional(consent) << false << QString()
        << std::optional(ErrorBannerContent{
               Source::run, consent.description(), consent.recoverySuggestion(), true, {}});
    QTest::newRow("a stopped job has no detail")
        << std::optional(cancelled) << false << QString()
        << std::optional(ErrorBannerContent{Source::run, cancelled.description(), {}, false, {}});
}

void TestPopoverBanners::errorChoice() {
    QFETCH(std::optional<TerminalRunnerError>, error);
    QFETCH(bool, loadShellProfile);
    QFETCH(QString, storage);
    QFETCH(std::optional<ErrorBannerContent>, expected);
    BannerFixture fixture;
    QVERIFY(fixture.open());
    fixture.store().setLoadShellProfile(loadShellProfile);
    fixture.store().setLastError(error);
    // An empty column stands for no message at all, so it becomes nullopt and not an empty text.
    fixture.store().setStorageErrorMessage(storage.isEmpty() ? std::nullopt : std::optional(storage));
    QCOMPARE(PopoverBanners::runOrStorageError(fixture.store()), expected);
    // The external error is chosen apart from the other two: none of the values set so far may
    // bring it up, and once set it appears whatever the run error is.
    QVERIFY(!PopoverBanners::externalError(fixture.store()));
    fixture.store().setExternalErrorMessage(QStringLiteral("No such folder"));
    QCOMPARE(
        PopoverBanners::externalError(fixture.store()),
        std::optional(ErrorBannerContent{Source::external, QStringLiteral("No such folder"), {}, false, {}}));
}

// With all three errors set, closing the run error removes that one alone. The storage error it
// was hiding comes into view, so the user does not miss it.
void TestPopoverBanners::closingTheRunErrorKeepsTheStorageError() {
    BannerFixture fixture;
    QVERIFY(fixture.open());
    fixture.store().setLastError(TerminalRunnerError::emptyCommand());
    fixture.store().setStorageErrorMessage(QStringLiteral("Could not save"));
    fixture.store().setExternalErrorMessage(QStringLiteral("No such folder"));
    fixture.actions->dismissError(Source::run);
    QVERIFY(!fixture.store().lastError());
    QCOMPARE(PopoverBanners::runOrStorageError(fixture.store())->source, Source::storage);
    QVERIFY(fixture.store().externalErrorMessage());
}

void TestPopoverBanners::closingTheOtherBannersClearsEveryError_data() {
    QTest::addColumn<Source>("source");
    QTest::newRow("storage") << Source::storage;
    QTest::newRow("external") << Source::external;
}

// Unlike the run error, these two go together: closing either one clears both messages.
void TestPopoverBanners::closingTheOtherBannersClearsEveryError() {
    QFETCH(Source, source);
    BannerFixture fixture;
    QVERIFY(fixture.open());
    fixture.store().setStorageErrorMessage(QStringLiteral("Could not save"));
    fixture.store().setExternalErrorMessage(QStringLiteral("No such folder"));
    fixture.actions->dismissError(source);
    QVERIFY(!PopoverBanners::runOrStorageError(fixture.store()));
    QVERIFY(!PopoverBanners::externalError(fixture.store()));
}

void TestPopoverBanners::turningOnTheShellProfile() {
    BannerFixture fixture;
    QVERIFY(fixture.open());
    // This is the failure that offers the shell profile, so the action starts from the situation
    // in which its button would show.
    fixture.store().setLastError(TerminalRunnerError::backgroundCommandFailed(127, QString()));
    fixture.actions->turnOnShellProfile();
    QVERIFY(fixture.store().loadShellProfile());
    // The setting must be written to the saved defaults as well as held in the store, or it would
    // be lost at the next start.
    QVERIFY(fixture.storage.defaults.boolValue(QString::fromLatin1(CommandStore::loadShellProfileKey)));
    // The error has been answered, so it goes and the notice takes its place.
    QVERIFY(!fixture.store().lastError());
    QVERIFY(fixture.store().shellProfileEnabledNotice());
    fixture.actions->dismissShellProfileNotice();
    QVERIFY(!fixture.store().shellProfileEnabledNotice());
}

void TestPopoverBanners::copiedMarkFollowsTheOutput() {
    BannerFixture fixture;
    QVERIFY(fixture.open());
    const QString output = QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix");
    fixture.store().setLastBackgroundOutput(output);
    fixture.actions->copyBackgroundOutput(output);
    QCOMPARE(fixture.clipboard, output);
    QVERIFY(fixture.state().copiedBackgroundOutput());
    // The mark belongs to the output it was given for.
    fixture.store().setLastBackgroundOutput(QStringLiteral("newer"));
    // New output drops the mark, otherwise the button would claim that a text was copied which
    // never was.
    QVERIFY(!fixture.state().copiedBackgroundOutput());
    // Copied again so that there is a mark for the dismissal to clear; without this the check
    // after it would prove nothing.
    fixture.actions->copyBackgroundOutput(QStringLiteral("newer"));
    fixture.actions->dismissLastOutput();
    QVERIFY(!fixture.state().copiedBackgroundOutput());
    QVERIFY(!fixture.store().lastBackgroundOutput());
}

// Only granting reaches outside, first with the system's prompt and then with the settings.
// Closing must make no call.
void TestPopoverBanners::accessibilityNotice_data() {
    QTest::addColumn<bool>("grant");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("grant") << true << QStringList{"accessibility prompt", "accessibility settings"};
    QTest::newRow("close") << false << QStringList{};
}

void TestPopoverBanners::accessibilityNotice() {
    QFETCH(bool, grant);
    QFETCH(QStringList, calls);
    BannerFixture fixture;
    QVERIFY(fixture.open());
    fixture.store().setAccessibilityFallbackNotice(true);
    if (grant)
        fixture.actions->grantAccessibility();
    else
        fixture.actions->dismissAccessibilityNotice();
    QCOMPARE(fixture.calls, calls);
    QVERIFY(!fixture.store().accessibilityFallbackNotice());
    // Both ways out save the dismissal, so granting counts as having dealt with the notice too.
    QVERIFY(fixture.storage.defaults.boolValue(
        QString::fromLatin1(CommandStore::accessibilityNoticeDismissedKey)));
}

void TestPopoverBanners::tmuxAndJobs() {
    BannerFixture fixture;
    QVERIFY(fixture.open());
    const QString session = QStringLiteral("dev 'two' $x");
    fixture.store().setTmuxDetachedSession(session);
    fixture.actions->copyTmuxAttachCommand(session);
    QCOMPARE(fixture.clipboard, QStringLiteral("tmux attach -t dev 'two' $x"));
    fixture.actions->dismissTmuxNotice();
    QVERIFY(!fixture.store().tmuxDetachedSession());
    // No job with this id is running; the action is expected to hand the id on to the service just
    // as it is.
    const QUuid job = QUuid::createUuid();
    fixture.actions->stopBackgroundJob(job);
    QCOMPARE(fixture.calls, QStringList{"stop " + job.toString()});
}

// A null hot key gives the line that says there is none, and that text needs no store. The welcome
// notice is a flag of its own, which is set first so that the dismissal has something to clear.
void TestPopoverBanners::welcomeWithoutHotKey() {
    QCOMPARE(PopoverBanners::welcomeHotKeyLine(nullptr),
             L10n::string(QStringLiteral("popover.welcome.no_hotkey")));
    BannerFixture fixture;
    QVERIFY(fixture.open());
    fixture.store().setShowWelcomeNotice(true);
    fixture.actions->dismissWelcome();
    QVERIFY(!fixture.store().showWelcomeNotice());
}

QTEST_MAIN(TestPopoverBanners)
#include "tst_popoverbanners.moc"
