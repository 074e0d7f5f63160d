// The settings window in the real zorvane on a virtual display, opened from the popover with the
// application's settings keys and worked with the pointer, both through XTest: launch at login switched on
// writes the autostart entry, and another language picked from the language list re-titles the window and
// changes the popover's texts.
#include "core/l10n/L10n.h"
#include "support/PopupWindows.h"
#include "support/RunningApp.h"
#include "support/TestSupport.h"
#include "support/XTestInput.h"

#include <QDBusConnection>
#include <QProcess>
#include <QtTest>

namespace {

using namespace XTest::Keys;

// The text of `key` in the language table of `code` that ships with the application.
QString tableText(const QString &code, const char *key) {
    return L10n::bundle(code, TestSupport::sourceDir() + "/resources/l10n")
        ->text(QString::fromLatin1(key))
        .value_or(QString());
}

// Whether a window titled exactly `title` is on screen, as the X server has it.
bool windowShown(const QString &title) {
    QProcess search;
    search.start("xdotool",
                 {"search", "--onlyvisible", "--name", '^' + QRegularExpression::escape(title) + '$'});
    return search.waitForFinished(15000) && search.exitStatus() == QProcess::NormalExit &&
           search.exitCode() == 0;
}

} // namespace

class TestSettingsEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void launchAtLoginSwitchedOnWithAClick();
    void wheelOverThePickersScrollsThePage();
    void escapeClosesAnOpenPickerBeforeTheWindow();
    void languagePickedWithThePointerChangesTheTexts();

private:
    // Opens the popover with a link, then the settings window from it with the settings keys.
    void openSettingsFromThePopover();
    // Shows the settings window, from the popover unless it is shown already, until the control of
    // `objectName` is on screen.
    void showSettingsWith(const QString &objectName);
    // Where the open settings window logged the control of `objectName`; empty while it is not shown whole.
    QRect controlOnScreen(const QString &objectName) const {
        return m_app.lastPlace("settings control " + objectName);
    }
    QString popoverText(const QString &name, const QString &text) const {
        return "popover text " + name + " \"" + text + '"';
    }
    bool logged(const QString &text) const { return m_app.log().contains(text.toUtf8()); }
    qsizetype count(const QByteArray &text) const { return m_app.log().count(text); }
    const char *tail() const { return m_app.tail(); }

    RunningApp m_app;
};

void TestSettingsEndToEnd::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs under xvfb-run");
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
    const QString storage = qEnvironmentVariable("HOME") + "/fixture/commands.json";
    QVERIFY(TestSupport::writeFile(storage, "[]"));
    // English to begin with, whatever the machine's language.
    QVERIFY(TestSupport::writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf",
                                   "[General]\nzorvane.settings.appLanguage=en\n"));
    QVERIFY2(m_app.start(storage, "zorvane.shell.debug=true\nzorvane.settings.places.debug=true\n"
                                  "zorvane.popover.texts.debug=true"),
             tail());
}

void TestSettingsEndToEnd::cleanupTestCase() {
    m_app.stop();
}

void TestSettingsEndToEnd::openSettingsFromThePopover() {
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.popoverShown(), tail(), 15000);
    // The keys go to the window with the X input focus, which the popover takes a moment after it shows:
    // pressed again only when a press had time to reach it and did not. The settings window closes it.
    XTest::Keyboard keyboard;
    QVERIFY(keyboard.knows(keyControl) && keyboard.knows(keyComma));
    for (int attempt = 0; attempt < 10 && m_app.popoverShown(); ++attempt) {
        keyboard.press({keyControl, keyComma});
        if (QTest::qWaitFor([this] { return !m_app.popoverShown(); }, 2000))
            break;
    }
    QVERIFY2(!m_app.popoverShown(), tail());
}

void TestSettingsEndToEnd::showSettingsWith(const QString &objectName) {
    const QString title = tableText("en", "window.settings");
    if (!windowShown(title))
        openSettingsFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(title), 15000);
    QTRY_VERIFY2_WITH_TIMEOUT(!controlOnScreen(objectName).isEmpty(), tail(), 15000);
}

void TestSettingsEndToEnd::launchAtLoginSwitchedOnWithAClick() {
    openSettingsFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(tableText("en", "window.settings")), 15000);
    QTRY_VERIFY2_WITH_TIMEOUT(!controlOnScreen("settings.launchAtLoginToggle").isEmpty(), tail(), 15000);

    // On its box: the switch takes clicks on its box and its text, not on the empty rest of its row.
    const QRect toggle = controlOnScreen("settings.launchAtLoginToggle");
    XTest::Pointer pointer;
    pointer.clickAt({toggle.left() + toggle.height() / 2, toggle.center().y()});
    QTRY_VERIFY2_WITH_TIMEOUT(
        QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/zorvane.desktop"), tail(), 15000);
}

void TestSettingsEndToEnd::wheelOverThePickersScrollsThePage() {
    const QString title = tableText("en", "window.settings");
    showSettingsWith("settings.hotKeyPicker");
    if (QTest::currentTestFailed())
        return;
    // The settings the pickers hold (the file keeps the application's own state beside them).
    const auto settings = [] {
        QByteArrayList lines =
            TestSupport::readFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvane/zorvane.conf")
                .split('\n');
        lines.removeIf([](const QByteArray &line) { return !line.startsWith("zorvane.settings."); });
        return lines;
    };
    const QByteArrayList settingsBefore = settings();
    QVERIFY(!settingsBefore.isEmpty());
    const QRect languageBefore = controlOnScreen("settings.languagePicker");
    QVERIFY2(!languageBefore.isEmpty(), tail());

    // Scrolling the page down with the pointer resting on the hot-key picker, then on the language picker
    // where the page brought it: neither changes, the page moves.
    XTest::Pointer pointer;
    pointer.moveTo(controlOnScreen("settings.hotKeyPicker").center());
    pointer.turnWheel(2);
    QTRY_VERIFY2_WITH_TIMEOUT(controlOnScreen("settings.languagePicker").top() < languageBefore.top(), tail(),
                              15000);
    pointer.moveTo(controlOnScreen("settings.languagePicker").center());
    // Every move of the page logs the places anew: the turns have been taken in once they are logged.
    const qsizetype placesLogged = count("settings control ");
    pointer.turnWheel(3);
    QTRY_VERIFY2_WITH_TIMEOUT(count("settings control ") > placesLogged, tail(), 15000);
    QVERIFY2(windowShown(title), tail());
    QCOMPARE(settings(), settingsBefore);

    // Back to the top for the tests that follow.
    pointer.turnWheel(-20);
    QTRY_VERIFY2_WITH_TIMEOUT(controlOnScreen("settings.languagePicker") == languageBefore, tail(), 15000);
    QCOMPARE(settings(), settingsBefore);
}

void TestSettingsEndToEnd::escapeClosesAnOpenPickerBeforeTheWindow() {
    const QString title = tableText("en", "window.settings");
    showSettingsWith("settings.languagePicker");
    if (QTest::currentTestFailed())
        return;
    // Without a window manager the test hands the window the X input focus itself.
    QProcess focus;
    focus.start("xdotool", {"search", "--onlyvisible", "--name",
                            '^' + QRegularExpression::escape(title) + '$', "windowfocus", "--sync"});
    QVERIFY(focus.waitForFinished(15000) && focus.exitCode() == 0);

    // The list opened with a click and closed with Escape, again and again: the window stays each time.
    const QByteArray row =
        ("settings picker settings.languagePicker row " + nativeName(AppLanguage::en)).toUtf8();
    const int before = shownPopupWindows();
    XTest::Pointer pointer;
    XTest::Keyboard keyboard;
    QVERIFY(keyboard.knows(keyEscape) && keyboard.knows(keyW));
    for (int round = 0; round < 3; ++round) {
        const qsizetype listsShown = count(row);
        pointer.clickAt(controlOnScreen("settings.languagePicker").center());
        QTRY_VERIFY2_WITH_TIMEOUT(count(row) > listsShown, tail(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(shownPopupWindows(), before + 1, 10000);
        keyboard.press({keyEscape});
        QTRY_COMPARE_WITH_TIMEOUT(shownPopupWindows(), before, 10000);
        QVERIFY2(windowShown(title), tail());
    }
    // With no list open, Escape closes the window; opened again, Ctrl+W does.
    keyboard.press({keyEscape});
    QTRY_VERIFY2_WITH_TIMEOUT(!windowShown(title), tail(), 10000);
    openSettingsFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(title), 15000);
    focus.start("xdotool", {"search", "--onlyvisible", "--name",
                            '^' + QRegularExpression::escape(title) + '$', "windowfocus", "--sync"});
    QVERIFY(focus.waitForFinished(15000) && focus.exitCode() == 0);
    keyboard.press({keyControl, keyW});
    QTRY_VERIFY2_WITH_TIMEOUT(!windowShown(title), tail(), 10000);
}

void TestSettingsEndToEnd::languagePickedWithThePointerChangesTheTexts() {
    // The popover in English first, with its empty list.
    const QString emptyEnglish = popoverText("empty", tableText("en", "popover.empty.title"));
    const QString addEnglish = popoverText("add", tableText("en", "popover.add_command"));
    QVERIFY(emptyEnglish != popoverText("empty", QString()));
    openSettingsFromThePopover();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(logged(emptyEnglish) && logged(addEnglish), tail());
    QTRY_VERIFY_WITH_TIMEOUT(windowShown(tableText("en", "window.settings")), 15000);
    QTRY_VERIFY2_WITH_TIMEOUT(!controlOnScreen("settings.languagePicker").isEmpty(), tail(), 15000);

    // A click on the picker opens its list, a window that takes the pointer and the keyboard whatever
    // window has the focus; a click on a row picks it. Tried again only when the list did not open or the
    // pick did not take: a release too soon after the opening click is not a pick.
    const QString russianTitle = tableText("ru", "window.settings");
    const QString row = "settings picker settings.languagePicker row " + nativeName(AppLanguage::ru);
    XTest::Pointer pointer;
    for (int attempt = 0; attempt < 5 && !windowShown(russianTitle); ++attempt) {
        const qsizetype listsShown = count(row.toUtf8());
        pointer.clickAt(controlOnScreen("settings.languagePicker").center());
        if (!QTest::qWaitFor([&] { return count(row.toUtf8()) > listsShown; }, 5000))
            continue;
        pointer.clickAt(m_app.lastPlace(row).center());
        if (QTest::qWaitFor([&] { return windowShown(russianTitle); }, 5000))
            break;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(windowShown(russianTitle), tail(), 15000);

    // The popover opened again speaks the new language.
    QVERIFY(RunningApp::openLink("zorvane://open"));
    QTRY_VERIFY2_WITH_TIMEOUT(m_app.popoverShown(), tail(), 15000);
    QTRY_VERIFY2_WITH_TIMEOUT(logged(popoverText("empty", tableText("ru", "popover.empty.title"))), tail(),
                              10000);
    QVERIFY2(logged(popoverText("add", tableText("ru", "popover.add_command"))), tail());
    QVERIFY2(logged(popoverText("quit", tableText("ru", "popover.quit"))), tail());
}

QTEST_GUILESS_MAIN(TestSettingsEndToEnd)
#include "tst_settingsendtoend.moc"
