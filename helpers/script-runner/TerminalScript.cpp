/*
 * Recovers the shell line of a script by decoding the quoted text after "do script" and then
 * building the whole script again from it. The decoding need not be strict, because commandOf()
 * returns a line only when one of its variants reproduces the input exactly.
 * addressedApplication() does not depend on that and reads just the opening.
 */
#include "TerminalScript.h"

#include "core/model/CommandItem.h"
#include "core/runner/TerminalRunner.h"

namespace {

// Starts with the quote that closes one literal and ends with the one that opens the next.
const QString joinText = QStringLiteral("\" & linefeed & \"");

// Reads an escaped string from `start` (just after its opening quote) up to its closing quote.
std::optional<QString> decodedString(const QString &script, qsizetype start) {
    QString decoded;
    for (qsizetype i = start; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == u'\\') {
            if (i + 1 == script.size()) {
                return std::nullopt;
            }
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the string.
            decoded.append(script.at(++i));
        } else if (c == u'"') {
            // A quote ends the string unless joinText starts there: a" & linefeed & "b" gives a, a
            // newline and b. The skip is one short because the loop adds the last step.
            if (QStringView(script).mid(i).startsWith(joinText)) {
                decoded.append(u'\n');
                i += joinText.size() - 1;
            } else {
                return decoded;
            }
        } else {
            decoded.append(c);
        }
    }
    return std::nullopt;
}

} // namespace

namespace TerminalScript {

std::optional<QString> commandOf(const QString &script) {
    const QString marker = QStringLiteral("do script \"");
    const qsizetype at = script.indexOf(marker);
    if (at < 0) {
        return std::nullopt;
    }
    const std::optional<QString> command = decodedString(script, at + marker.size());
    if (!command) {
        return std::nullopt;
    }
    // Only a text that the runner would build, letter for letter, is understood.
    CommandItem item;
    item.targetTerminal = TargetTerminal::terminalApp;
    const struct {
        ExecutionMode mode;
        bool trusted;
    } variants[] = {{ExecutionMode::newWindow, false},
                    {ExecutionMode::activeWindow, false},
                    {ExecutionMode::newTab, true}};
    for (const auto &variant : variants) {
        item.executionMode = variant.mode;
        if (TerminalRunner::appleScriptText(item, *command, variant.trusted) == script) {
            return command;
        }
    }
    return std::nullopt;
}

std::optional<QString> addressedApplication(const QString &script) {
    const QString opening = QStringLiteral("tell application id \"");
    if (!script.startsWith(opening)) {
        return std::nullopt;
    }
    const qsizetype end = script.indexOf(u'"', opening.size());
    if (end < 0) {
        return std::nullopt;
    }
    return script.mid(opening.size(), end - opening.size());
}

} // namespace TerminalScript
