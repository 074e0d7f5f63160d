/*
 * Checks the texts, equality and kinds of TerminalRunnerError, and the equality of
 * TerminalRunResult. A small string table is written to a temporary folder and activated before
 * the first test, so the expected texts come from that table and not from the application's own
 * translations. Its entries print their key and arguments, which lets the data rows show which key
 * was chosen and in which order the arguments went in. The equality and kind tests work on the
 * values alone and need no texts.
 */
#include "core/l10n/L10n.h"
#include "core/runner/TerminalRunResult.h"
#include "core/runner/TerminalRunnerError.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using Error = TerminalRunnerError;

// Every text shows its key and its arguments in order, so a swapped key or argument cannot pass.
static const char *const fixtureTable = R"(
"error.terminal_not_installed.desc" = "desc:not_installed[%@]";
"error.terminal_not_installed.recovery" = "fix:not_installed[%@]";
"error.automation_denied.desc" = "desc:denied[%@]";
"error.automation_denied.recovery" = "fix:denied[%@]";
"error.automation_consent.desc" = "desc:consent[%@]";
"error.automation_consent.recovery" = "fix:consent[%@]";
"error.applescript_exec.desc" = "desc:exec[%@]";
"error.applescript_exec.code.desc" = "desc:exec_code[%@][%@]";
"error.applescript_generic.recovery" = "fix:applescript";
"error.background_failed.desc" = "desc:background[%@][%@]";
"error.background_failed.recovery" = "fix:background";
"error.launch_failed.desc" = "desc:launch[%@][%@]";
"error.launch_failed.recovery" = "fix:launch[%@]";
"error.empty_command.desc" = "desc:empty";
"error.empty_command.recovery" = "fix:empty";
"error.applescript_compile.desc" = "desc:compile";
"error.nul_character.desc" = "desc:nul";
"error.nul_character.recovery" = "fix:nul";
"error.tmux_no_space.recovery" = "fix:tmux_full";
"background.stopped" = "Stopped";
)";

class TestRunnerError : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_root.isValid());
        // The table has to lie in en.lproj below the root, because activation is given only the
        // root and the language.
        QVERIFY(TestSupport::writeFile(m_root.filePath(QStringLiteral("en.lproj/Localizable.strings")),
                                       fixtureTable));
        // Comparing the returned language stops the run here if the table was not picked up.
        // Otherwise the text rows would fail one by one with bare keys in place of texts.
        QCOMPARE(L10n::BundleBox::activate(AppLanguage::en, m_root.path(), {}), QStringLiteral("en"));
    }

    void texts_data() {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("description");
        // An optional keeps an error without a recovery hint apart from one whose hint is merely
        // empty.
        QTest::addColumn<std::optional<QString>>("recovery");
        using Texts = std::optional<QString>;
        // The bracket must hold the name shown to users, WezTerm, and not the enumerator's
        // spelling, wezterm.
        QTest::newRow("terminal not installed, by display name")
            << Error::terminalNotInstalled(TargetTerminal::wezterm) << "desc:not_installed[WezTerm]"
            << Texts("fix:not_installed[WezTerm]");
        QTest::newRow("automation denied") << Error::automationPermissionDenied(TargetTerminal::terminalApp)
                                           << "desc:denied[Terminal]" << Texts("fix:denied[Terminal]");
        QTest::newRow("automation consent") << Error::automationConsentRequired(TargetTerminal::iTerm2)
                                            << "desc:consent[iTerm2]" << Texts("fix:consent[iTerm2]");
        // Without a code a different key with a single placeholder is used, so no empty bracket or
        // made-up number appears in the text.
        QTest::newRow("script failed without code") << Error::appleScriptExecutionFailed(std::nullopt, "x")
                                                    << "desc:exec[x]" << Texts("fix:applescript");
        // The number must come out as plain digits with its sign, -1719, without the grouping that
        // a locale might add.
        QTest::newRow("script failed with code: code first, in decimal")
            << Error::appleScriptExecutionFailed(-1719, "x") << "desc:exec_code[-1719][x]"
            << Texts("fix:applescript");
        // The output contains colons of its own and must arrive unchanged in the second bracket.
        QTest::newRow("background failed: exit code, then output")
            << Error::backgroundCommandFailed(127, "zsh: command not found: nope")
            << "desc:background[127][zsh: command not found: nope]" << Texts("fix:background");
        QTest::newRow("launch failed: terminal, then message")
            << Error::launchFailed(TargetTerminal::kitty, "exit 3") << "desc:launch[kitty][exit 3]"
            << Texts("fix:launch[kitty]");
        // Installing tmux again or retrying never makes room in a full window.
        QTest::newRow("tmux with a full window")
            << Error::launchFailed(TargetTerminal::tmux, "No space for new pane")
            << "desc:launch[tmux][No space for new pane]" << Texts("fix:tmux_full");
        // Same terminal and same case as the row above, only the message differs. The hint about a
        // full window therefore depends on the message and must not be given for every tmux
        // failure.
        QTest::newRow("tmux failing otherwise") << Error::launchFailed(TargetTerminal::tmux, "exit 1")
                                                << "desc:launch[tmux][exit 1]" << Texts("fix:launch[tmux]");
        QTest::newRow("empty command") << Error::emptyCommand() << "desc:empty" << Texts("fix:empty");
        QTest::newRow("NUL character") << Error::nulCharacter() << "desc:nul" << Texts("fix:nul");
        // The table has no recovery entry for compilation, so a lookup under a key of its own
        // would show that key instead of the shared text.
        QTest::newRow("compilation shares the generic recovery")
            << Error::appleScriptCompilationFailed() << "desc:compile" << Texts("fix:applescript");
        // The description comes from background.stopped, outside the error keys. Having no
        // recovery is part of the expected result, as a stop the user asked for needs no advice.
        QTest::newRow("cancelled: stopped text, no recovery")
            << Error::backgroundCancelled() << "Stopped" << Texts();
    }

    void texts() {
        QFETCH(Error, error);
        QFETCH(QString, description);
        QFETCH(std::optional<QString>, recovery);
        QCOMPARE(error.errorDescription(), description);
        QCOMPARE(error.recoverySuggestion(), recovery);
    }

    void backgroundDisplayNameIsLocalised() {
        // The one terminal whose name is a text key: a missing key shows as the key itself.
        QCOMPARE(Error::terminalNotInstalled(TargetTerminal::background).errorDescription(),
                 QStringLiteral("desc:not_installed[terminal.background]"));
    }

    // Most rows change one thing at a time, either the message, the terminal, the code or the
    // case, so a comparison that skips one of them fails in a row that names it.
    void equality_data() {
        QTest::addColumn<Error>("a");
        QTest::addColumn<Error>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same launch failure") << Error::launchFailed(TargetTerminal::kitty, "m")
                                             << Error::launchFailed(TargetTerminal::kitty, "m") << true;
        QTest::newRow("launch failure, other message")
            << Error::launchFailed(TargetTerminal::kitty, "m")
            << Error::launchFailed(TargetTerminal::kitty, "n") << false;
        QTest::newRow("launch failure, other terminal")
            << Error::launchFailed(TargetTerminal::kitty, "m")
            << Error::launchFailed(TargetTerminal::ghostty, "m") << false;
        // A missing code must stay distinct from 0, so it cannot be stored as a default number.
        QTest::newRow("no code differs from code 0") << Error::appleScriptExecutionFailed(std::nullopt, "m")
                                                     << Error::appleScriptExecutionFailed(0, "m") << false;
        // Both errors carry the same terminal, so comparing payloads alone would call them equal;
        // the case has to count as well.
        QTest::newRow("same payload, other case")
            << Error::automationPermissionDenied(TargetTerminal::terminalApp)
            << Error::automationConsentRequired(TargetTerminal::terminalApp) << false;
        QTest::newRow("payload-free cases") << Error::emptyCommand() << Error::emptyCommand() << true;
        QTest::newRow("background failure, other code")
            << Error::backgroundCommandFailed(1, "o") << Error::backgroundCommandFailed(2, "o") << false;
    }

    void equality() {
        QFETCH(Error, a);
        QFETCH(Error, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
    }

    void kindsFollowTheCaseOrder() {
        QCOMPARE(Error::terminalNotInstalled(TargetTerminal::kitty).kind(),
                 Error::Kind::terminalNotInstalled);
        QCOMPARE(Error::backgroundCancelled().kind(), Error::Kind::backgroundCancelled);
        // The result can be dereferenced directly because the case is known from the line's own
        // factory call. For another case as() gives a result that tests as false, which is checked
        // next.
        QCOMPARE(Error::launchFailed(TargetTerminal::tmux, "m").as<Error::LaunchFailed>()->message,
                 QStringLiteral("m"));
        QVERIFY(!Error::emptyCommand().as<Error::LaunchFailed>());
        // The raw value is the enumerator's name in text form, so renaming the enumerator and its
        // text apart from each other shows up here.
        QCOMPARE(rawValue(Error::Kind::appleScriptCompilationFailed),
                 QStringLiteral("appleScriptCompilationFailed"));
    }

    void resultEquality() {
        TerminalRunResult a;
        TerminalRunResult b;
        QCOMPARE(a, b);
        // Output that is present but blank must differ from no output at all, which is what the
        // other result still has.
        b.backgroundOutput = QStringLiteral("");
        QVERIFY(!(a == b));
        // Makes the outputs equal again, so that the next inequality can come only from the tmux
        // session name.
        a.backgroundOutput = QStringLiteral("");
        a.tmuxDetachedSession = QStringLiteral("zorvane");
        QVERIFY(!(a == b));
    }
};

QTEST_GUILESS_MAIN(TestRunnerError)
#include "tst_runnererror.moc"
