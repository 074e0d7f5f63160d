/*
 * Finds and fills the placeholders of command texts, decides which folder a command runs in, and
 * joins both into one shell line. Text goes through templateTokens, the single parser, either to
 * templateVariables, which collects the names, or to substituteTemplateVariables, which puts the
 * values in. shellCommandLine and chainedShellCommand take the filled command, get a folder
 * through effectiveDirectory, and escape it before it goes between double quotes. Apart from the
 * patterns and the word set, built once and then only read, nothing is kept between calls.
 */
#include "core/runner/ShellText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Both patterns are compiled once per process; QRegularExpression may be matched from several threads.
const QRegularExpression &placeholderPattern() {
    // Unicode properties make \s cover the same white space as the trimming of the body does.
    static const QRegularExpression pattern(QStringLiteral(R"((\\)?\{\{\s*([^{}]+?)\s*\}\})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The name "first name" passes, "2nd" and ".Values.x" do not. A placeholder body that starts with
// a colon has an empty name and fails as well.
const QRegularExpression &validNamePattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_ \-]*$)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Words of Go templates: a text that also holds Go template actions (recognisable by a name that is not a
// valid variable name, such as ".Values.x") keeps its "{{if}}" or "{{end}}" for that engine.
const QSet<QString> &reservedTemplateWords() {
    static const QSet<QString> words{
        QStringLiteral("end"),      QStringLiteral("else"),     QStringLiteral("if"),
        QStringLiteral("range"),    QStringLiteral("with"),     QStringLiteral("define"),
        QStringLiteral("block"),    QStringLiteral("template"), QStringLiteral("break"),
        QStringLiteral("continue"),
    };
    return words;
}

QString canonical(const QString &text) {
    return text.normalized(QString::NormalizationForm_C);
}

// A placeholder fused with a neighbouring combining mark is part of a larger user-perceived character and
// is not replaced. Its edges are braces or a backslash, so only the code point just outside each edge can
// join it; a few code units of context decide the boundary exactly.
bool isCharacterBoundary(const QString &text, qsizetype position) {
    if (position <= 0 || position >= text.size())
        return true;
    // Two code units on either side are enough to take in a whole surrogate pair next to the edge;
    // at position 10 of a long text the finder sees units 8 to 11.
    const qsizetype from = std::max<qsizetype>(0, position - 2);
    const qsizetype to = std::min(text.size(), position + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(position - from);
    return finder.isAtBoundary();
}

// Names are looked up by their exact key first; a canonically equivalent key counts too, so a value
// entered for one spelling of a name also fills its other spellings.
class ValueLookup {
public:
    // Keeps a reference, so the hash must outlive the lookup; a temporary must not be passed in.
    explicit ValueLookup(const QHash<QString, QString> &values) : m_values(values) {}

    std::optional<QString> nonEmptyValue(const QString &name) {
        QString value;
        // An exact key ends the search even when its value is empty; the caller then falls back to
        // the placeholder's default, not to another spelling's value.
        if (const auto exact = m_values.constFind(name); exact != m_values.cend())
            value = *exact;
        else
            value = canonicalIndex().value(canonical(name));
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }

private:
    const QHash<QString, QString> &canonicalIndex() {
        // Built only once an exact key is missed, since it normalises the whole hash. Among
        // equivalent keys the first non-empty value met stays, and QHash defines no order for
        // that.
        if (!m_canonicalBuilt) {
            for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
                QString &slot = m_canonical[canonical(it.key())];
                if (slot.isEmpty())
                    slot = it.value();
            }
            m_canonicalBuilt = true;
        }
        return m_canonical;
    }

    const QHash<QString, QString> &m_values;
    QHash<QString, QString> m_canonical;
    bool m_canonicalBuilt = false;
};

// Keeps the first appearance of a name; a later default fills a kept entry that has none.
class VariableCollector {
public:
    void add(const ShellText::TemplateVariable &variable) {
        const QString key = canonical(variable.name);
        const auto seen = m_indexByName.constFind(key);
        if (seen == m_indexByName.cend()) {
            m_indexByName.insert(key, m_variables.size());
            m_variables.append(variable);
            return;
        }
        ShellText::TemplateVariable &kept = m_variables[*seen];
        // The entry is replaced whole, so its spelling comes from the later variable too, while
        // its place in the list stays: "{{a}} {{b}} {{a:1}}" gives a with default 1, then b.
        if (!kept.defaultValue && variable.defaultValue)
            kept = variable;
    }

    QList<ShellText::TemplateVariable> variables() const { return m_variables; }

private:
    QList<ShellText::TemplateVariable> m_variables;
    QHash<QString, qsizetype> m_indexByName;
};

std::optional<QString> homeDirectoryOfUser(const QString &user) {
    // getpwnam_r reads a C string, so a name with a NUL would be cut there and could match a
    // different user.
    if (user.contains(QChar(0)))
        return std::nullopt;
    const QByteArray name = QFile::encodeName(user);
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 where it knows no size; the buffer then starts at 16384 bytes, and the loop
    // below doubles it while the entry does not fit.
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    int result = 0;
    while ((result = getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (result != 0 || found == nullptr || found->pw_dir == nullptr)
        return std::nullopt;
    // pw_dir points into the buffer, so it must be copied out before the return frees it.
    return QFile::decodeName(found->pw_dir);
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The tilde must be expanded first, because inside double quotes the shell leaves it alone.
// Escaping comes last so that it also covers characters from the home path.
QString quotedDirectory(const QString &directory) {
    return ShellText::escapeForShellDoubleQuotes(ShellText::expandTilde(directory));
}

// The directory must arrive already escaped. With && a failed cd keeps the command from running in
// the wrong folder.
QString withDirectory(const QString &quotedDirectory, const QString &command) {
    return QStringLiteral("cd \"") + quotedDirectory + QStringLiteral("\" && ") + command;
}

// Trimmed after the values are in, so "{{x}}" filled with a single blank ends up empty, which
// callers take as nothing to run.
QString substitutedCommand(const CommandItem &item, const QHash<QString, QString> &values) {
    return ShellText::substituteTemplateVariables(item.command, values).trimmed();
}

} // namespace

QString ShellText::expandTilde(const QString &path) {
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    // For "~bob/src" the slash is at 4, the user is the three characters from 1, and "/src" is
    // appended to the home folder. For "~" alone the end is the size, 1, and the user is empty.
    qsizetype endOfUser = path.indexOf(QLatin1Char('/'));
    if (endOfUser < 0)
        endOfUser = path.size();
    const QString user = path.mid(1, endOfUser - 1);
    const std::optional<QString> home = user.isEmpty() ? QDir::homePath() : homeDirectoryOfUser(user);
    if (!home)
        return path;
    return *home + path.mid(endOfUser);
}

bool operator==(const ShellText::TemplateVariable &a, const ShellText::TemplateVariable &b) {
    if (a.defaultValue.has_value() != b.defaultValue.has_value())
        return false;
    if (canonical(a.name) != canonical(b.name))
        return false;
    return !a.defaultValue || canonical(*a.defaultValue) == canonical(*b.defaultValue);
}

// Must mix in just what operator== compares, in canonical form; hashing a raw spelling would give
// equal variables different hashes and break QSet and QHash.
size_t qHash(const ShellText::TemplateVariable &variable, size_t seed) noexcept {
    seed = qHash(canonical(variable.name), seed);
    if (!variable.defaultValue)
        return qHash(false, seed);
    return qHash(canonical(*variable.defaultValue), qHash(true, seed));
}

ShellText::TemplateVariable ShellText::parsePlaceholderBody(const QString &body) {
    const QString trimmed = body.trimmed();
    // Only the first colon separates: "time: 10:30" gives the name "time" and the default "10:30".
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {trimmed, std::nullopt};
    const QString defaultValue = trimmed.mid(colon + 1).trimmed();
    return {trimmed.left(colon).trimmed(),
            defaultValue.isEmpty() ? std::nullopt : std::optional<QString>(defaultValue)};
}

// Takes two passes because a reserved word depends on the whole text: the first learns whether
// some name is invalid, the second decides. In "{{if .x}}{{name}}{{end}}" the name "if .x" is
// invalid, so "end" stays as written while "name" is a variable; in "{{end}}" alone, "end" is a
// variable. Tokens come in rising order without overlap, which substitution relies on.
QList<ShellText::TemplateToken> ShellText::templateTokens(const QString &text) {
    struct Parsed {
        qsizetype location;
        qsizetype length;
        bool escaped;
        bool validName;
        TemplateVariable body;
    };

    QList<Parsed> matches;
    bool allNamesValid = true;
    for (auto it = placeholderPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        Parsed parsed{match.capturedStart(0), match.capturedLength(0), match.hasCaptured(1), false,
                      parsePlaceholderBody(match.captured(2))};
        // Escaped placeholders do not count for the names check: "\{{.x}}" does not make "{{end}}"
        // reserved.
        if (!parsed.escaped) {
            parsed.validName = validNamePattern().match(parsed.body.name).hasMatch();
            allNamesValid = allNamesValid && parsed.validName;
        }
        matches.append(std::move(parsed));
    }

    QList<TemplateToken> tokens;
    tokens.reserve(matches.size());
    for (const Parsed &parsed : std::as_const(matches)) {
        TemplateToken token{parsed.location, parsed.length, std::nullopt, std::nullopt};
        if (parsed.escaped) {
            token.literalReplacement = text.mid(parsed.location + 1, parsed.length - 1);
        } else {
            const QString &name = parsed.body.name;
            // A name may hold blanks, so its first word decides: "range items" is a valid name but
            // counts as "range".
            const qsizetype space = name.indexOf(QLatin1Char(' '));
            const QString firstWord = space < 0 ? name : name.left(space);
            const bool reserved = !allNamesValid && reservedTemplateWords().contains(firstWord);
            if (parsed.validName && !reserved)
                token.variable = parsed.body;
        }
        tokens.append(std::move(token));
    }
    return tokens;
}

QList<ShellText::TemplateVariable> ShellText::templateVariables(const QString &text) {
    VariableCollector collector;
    for (const TemplateToken &token : templateTokens(text)) {
        if (token.variable)
            collector.add(*token.variable);
    }
    return collector.variables();
}

QList<ShellText::TemplateVariable> ShellText::templateVariables(const QList<CommandItem> &commands) {
    // Each text is read on its own, so one command's Go template actions do not hide another's variables.
    VariableCollector collector;
    // Each text already yields unique names; this collector merges across commands, so "{{a}}" in
    // one and "{{a:1}}" in a later one give a single a with default 1.
    for (const CommandItem &item : commands) {
        for (const TemplateVariable &variable : templateVariables(item.command))
            collector.add(variable);
    }
    return collector.variables();
}

QStringList ShellText::templateVariableNames(const QString &text) {
    QStringList names;
    for (const TemplateVariable &variable : templateVariables(text))
        names.append(variable.name);
    return names;
}

QString ShellText::substituteTemplateVariables(const QString &text, const QHash<QString, QString> &values) {
    // Tokens are found once, in the original text, so a value that itself holds "{{b}}" goes in as
    // it is and is not filled in turn.
    const QList<TemplateToken> tokens = templateTokens(text);
    if (tokens.isEmpty())
        return text;

    ValueLookup lookup(values);
    QString result = text;
    // Back to front, so the ranges of the tokens still to come stay where they were found.
    for (auto token = tokens.crbegin(); token != tokens.crend(); ++token) {
        if (!isCharacterBoundary(result, token->location) ||
            !isCharacterBoundary(result, token->location + token->length))
            continue;
        std::optional<QString> replacement;
        if (token->variable) {
            replacement = lookup.nonEmptyValue(token->variable->name);
            if (!replacement)
                replacement = token->variable->defaultValue;
        } else {
            replacement = token->literalReplacement;
        }
        if (replacement)
            result.replace(token->location, token->length, *replacement);
    }
    return result;
}

QString ShellText::escapeForShellDoubleQuotes(const QString &text) {
    // Code unit by code unit: a quote followed by a combining mark still ends a quoted word for the shell.
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8 + 1);
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\\':
        case u'"':
        case u'$':
        case u'`':
            escaped.append(QLatin1Char('\\'));
            break;
        default:
            break;
        }
        escaped.append(character);
    }
    return escaped;
}

std::optional<QString> ShellText::effectiveDirectory(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    // A line break is never part of a folder the user meant: it comes from pasting.
    qsizetype begin = 0;
    qsizetype end = text->size();
    while (begin < end && isLineBreak(text->at(begin)))
        ++begin;
    while (end > begin && isLineBreak(text->at(end - 1)))
        --end;
    const QString unbroken = text->mid(begin, end - begin);
    // Expanded only for the check on disk; what is returned keeps its tilde, and callers expand it
    // when they build the cd.
    const QString expanded = expandTilde(unbroken);
    if (unbroken.trimmed().isEmpty())
        return std::nullopt;
    // A relative path would be looked up from this process's own directory, so only absolute ones
    // qualify. "/srv/data " with a blank at the end stays so if that folder exists, and otherwise
    // becomes "/srv/data".
    if (unbroken != unbroken.trimmed() && QDir::isAbsolutePath(expanded) && QFileInfo(expanded).isDir())
        return unbroken;
    return unbroken.trimmed();
}

ShellText::RunDirectory ShellText::runDirectory(const CommandItem &item,
                                                const std::optional<QString> &inheritedDirectory,
                                                EmptyDirectoryBehavior emptyDirectoryBehavior) {
    using Source = RunDirectory::Source;
    // The order of these checks is the rule itself. Testing the inherited folder before the
    // current session would move a tmux pane run to the ancestor's folder.
    if (const std::optional<QString> own = effectiveDirectory(item.workingDirectory))
        return {Source::own, *own};
    if (keepsCurrentDirectory(item))
        return {Source::currentSession, {}};
    if (const std::optional<QString> inherited = effectiveDirectory(inheritedDirectory))
        return {Source::inherited, *inherited};
    return {Source::emptyDirectoryBehavior, emptyDirectoryBehavior == EmptyDirectoryBehavior::root
                                                ? QStringLiteral("/")
                                                : QStringLiteral("~")};
}

bool ShellText::keepsCurrentDirectory(const CommandItem &item) {
    // The stored mode decides, not the one later fitted to the terminal.
    return item.keepCurrentDirectory && item.executionMode == ExecutionMode::activeWindow &&
           item.targetTerminal == TargetTerminal::tmux && !effectiveDirectory(item.workingDirectory);
}

QString ShellText::shellCommandLine(const CommandItem &item, const std::optional<QString> &inheritedDirectory,
                                    EmptyDirectoryBehavior emptyDirectoryBehavior,
                                    const QHash<QString, QString> &values) {
    const QString command = substitutedCommand(item, values);
    if (command.isEmpty())
        return {};

    const RunDirectory directory = runDirectory(item, inheritedDirectory, emptyDirectoryBehavior);
    switch (directory.source) {
    case RunDirectory::Source::currentSession:
        return command;
    case RunDirectory::Source::own:
    case RunDirectory::Source::inherited:
        return withDirectory(quotedDirectory(directory.path), command);
    case RunDirectory::Source::emptyDirectoryBehavior:
        break;
    }
    // Left unescaped on purpose: the shell itself expands $HOME.
    return withDirectory(directory.path == QLatin1String("/") ? directory.path : QStringLiteral("$HOME"),
                         command);
}

QString ShellText::chainedShellCommand(const QList<CommandItem> &items,
                                       EmptyDirectoryBehavior emptyDirectoryBehavior,
                                       const QHash<QString, QString> &values) {
    if (items.isEmpty())
        return {};

    QStringList parts;
    // The top-most item has no ancestor to inherit from, hence the absent inherited directory.
    const QString first = shellCommandLine(items.first(), std::nullopt, emptyDirectoryBehavior, values);
    if (!first.isEmpty())
        parts.append(first);
    // Later commands run where the previous part left the shell, unless they name a directory themselves.
    for (qsizetype index = 1; index < items.size(); ++index) {
        const CommandItem &item = items.at(index);
        const QString command = substitutedCommand(item, values);
        if (command.isEmpty())
            continue;
        // The empty-directory choice is not applied here, as it would undo the folder the previous
        // part left the shell in.
        const std::optional<QString> own = effectiveDirectory(item.workingDirectory);
        parts.append(own ? withDirectory(quotedDirectory(*own), command) : command);
    }
    // A failing part stops the ones after it. With "make" in "/srv" and then "ls" without a
    // folder, the line is cd "/srv" && make && ls.
    return parts.join(QStringLiteral(" && "));
}
