#include "core/store/ProjectImport.h"
#include "core/l10n/L10n.h"

#include "core/storage/StorageFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace CommandItems {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringView trimmedBlanksAndTabs(QStringView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(line.at(begin)))
        ++begin;
    while (end > begin && blank(line.at(end - 1)))
        --end;
    return line.sliced(begin, end - begin);
}

// The text of the first of `names` that exists in the folder, in the order the tool itself looks for them;
// absent when none exists or the first one cannot be read. A byte that is not UTF-8 (a Latin-1 name in a
// comment) becomes a replacement character: the tool reads such files, so the import does too.
std::optional<QString> firstExistingText(const QString &folder, const QStringList &names) {
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        const auto bytes = StorageFormat::readBytes(path, StorageFormat::Source::anyFile);
        if (!bytes)
            return std::nullopt;
        return QString::fromUtf8(*bytes);
    }
    return std::nullopt;
}

// How one kind of file marks its names beyond the pattern.
struct NameRules {
    // just's quiet recipes are written "@name:".
    bool quietPrefix = false;
    // just hides recipes whose attribute lines say "private".
    bool privateAttribute = false;
};

bool marksPrivate(QStringView attributeLine) {
    // "[private]", "[private, no-cd]", "[no-cd, private]": one of the comma-separated names.
    const QStringView inside = attributeLine.sliced(1, attributeLine.size() - 2);
    for (const QStringView part : inside.tokenize(u','))
        if (part.trimmed() == u"private")
            return true;
    return false;
}

// One name found at the start of a line, with what follows it up to the end of that line.
struct ScannedName {
    QString name;
    QString rest;
};

// The names that `regex` captures at the start of top-level lines, in order of first appearance, without
// `skipping` and without repeats; indented lines are recipe bodies and never count. The scan stops at the
// `limit`th name: nothing past it is needed, and a large file is not scanned to its end.
QList<ScannedName> scanNames(const QString &text, const QRegularExpression &regex,
                             const QStringList &skipping, const NameRules &rules, qsizetype limit) {
    QList<ScannedName> names;
    if (!regex.isValid())
        return names;
    QSet<QString> taken;
    bool privateRecipe = false;
    qsizetype start = 0;
    const QStringView all(text);
    while (start <= all.size() && names.size() < limit) {
        qsizetype end = start;
        while (end < all.size() && !isLineBreak(all.at(end)))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        start = end + 1;
        if (line.startsWith(u' ') || line.startsWith(u'\t'))
            continue;
        QStringView trimmed = trimmedBlanksAndTabs(line);
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (rules.privateAttribute && trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // Attributes stand on lines of their own before the recipe they belong to.
            privateRecipe = privateRecipe || marksPrivate(trimmed);
            continue;
        }
        const bool hidden = privateRecipe;
        privateRecipe = false;
        if (rules.quietPrefix && trimmed.startsWith(u'@'))
            trimmed = trimmed.sliced(1);
        if (trimmed.startsWith(u'.') || trimmed.startsWith(u'@'))
            continue;
        const QRegularExpressionMatch match = regex.match(trimmed);
        if (!match.hasMatch() || !match.hasCaptured(1))
            continue;
        const QString name = match.captured(1);
        if (hidden || skipping.contains(name) || taken.contains(name))
            continue;
        taken.insert(name);
        names.append({name, trimmed.sliced(match.capturedEnd(1)).toString()});
    }
    return names;
}

// Characters that zsh takes literally, in a login shell and an interactive one alike; "=" only after the
// start, where it would make the word the path of a command.
bool isPlainShellWord(const QString &text) {
    if (text.startsWith(u'='))
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
               QStringView(u"_:.@/+=,-").contains(c);
    });
}

QString shellWord(const QString &text) {
    if (isPlainShellWord(text))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QList<ProjectEntry> prefixedEntries(const QList<ScannedName> &names, const QString &tool) {
    QList<ProjectEntry> entries;
    for (const ScannedName &scanned : names) {
        const QString command = tool + QLatin1Char(' ') + shellWord(scanned.name);
        entries.append({command, command});
    }
    return entries;
}

// The end of a quoted text, a backquoted expression or a parenthesised one that opens at `from`; the whole
// rest when it never closes.
qsizetype endOfGroup(QStringView text, qsizetype from) {
    const QChar open = text.at(from);
    if (open == u'\'' || open == u'"' || open == u'`') {
        for (qsizetype i = from + 1; i < text.size(); ++i) {
            if (open == u'"' && text.at(i) == u'\\')
                ++i;
            else if (text.at(i) == open)
                return i + 1;
        }
        return text.size();
    }
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = endOfGroup(text, i) - 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')' && --depth == 0) {
            return i + 1;
        }
    }
    return text.size();
}

// The parameters of a just recipe that a run must be given: those without a default, and "+name", which
// takes one value or more. "*name" may take none. `parameters` is the recipe line after its name; the
// parameters end at the first colon outside a default.
QStringList requiredRecipeParameters(QStringView parameters) {
    QStringList required;
    qsizetype i = 0;
    const auto isNameCharacter = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; };
    while (i < parameters.size()) {
        const QChar c = parameters.at(i);
        if (c == u':')
            break;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        bool optional = false;
        if (c == u'+' || c == u'*') {
            optional = c == u'*';
            ++i;
        }
        if (i < parameters.size() && parameters.at(i) == u'$')
            ++i;
        const qsizetype nameStart = i;
        while (i < parameters.size() && isNameCharacter(parameters.at(i)))
            ++i;
        if (i == nameStart)
            return required;
        const QString name = parameters.sliced(nameStart, i - nameStart).toString();
        if (i < parameters.size() && parameters.at(i) == u'=') {
            optional = true;
            ++i;
            if (i < parameters.size() && QStringView(u"'\"`(").contains(parameters.at(i))) {
                i = endOfGroup(parameters, i);
            } else {
                while (i < parameters.size() && !parameters.at(i).isSpace() && parameters.at(i) != u':')
                    ++i;
            }
        }
        if (!optional)
            required.append(name);
    }
    return required;
}

} // namespace

QString packageRunner(const QString &folder) {
    static const QList<std::pair<QString, QString>> lockFiles = {
        {QStringLiteral("pnpm-lock.yaml"), QStringLiteral("pnpm run")},
        {QStringLiteral("yarn.lock"), QStringLiteral("yarn")},
        {QStringLiteral("bun.lock"), QStringLiteral("bun run")},
        {QStringLiteral("bun.lockb"), QStringLiteral("bun run")},
    };
    for (const auto &[file, runner] : lockFiles) {
        if (QFileInfo::exists(QDir(folder).filePath(file)))
            return runner;
    }
    return QStringLiteral("npm run");
}

std::expected<QList<ProjectEntry>, StorageError> packageScripts(const QString &folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("package.json"));
    if (!QFileInfo::exists(path))
        return QList<ProjectEntry>{};
    const auto bytes = StorageFormat::readBytes(path, StorageFormat::Source::anyFile);
    if (!bytes)
        return std::unexpected(bytes.error());

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(StorageError{QStringLiteral("package.json: ") +
                                            L10n::format("error.json.at_offset", parseError.errorString(),
                                                         QString::number(parseError.offset))});
    const QJsonValue scriptsValue = document.object().value(QStringLiteral("scripts"));
    if (!document.isObject() || !scriptsValue.isObject())
        return QList<ProjectEntry>{};
    const QJsonObject scripts = scriptsValue.toObject();

    struct Script {
        QString key;
        QString name;
    };
    QList<Script> ordered;
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        const QString name = it.key().trimmed();
        // npm's convention for comments in a JSON file: a key that starts with "//" is no script.
        if (name.isEmpty() || name.startsWith(QLatin1String("//")) || !it.value().isString())
            continue;
        ordered.append({it.key(), name});
    }
    std::sort(ordered.begin(), ordered.end(), [](const Script &a, const Script &b) {
        return a.name != b.name ? a.name < b.name : a.key < b.key;
    });

    const QString runner = packageRunner(folder);
    QList<ProjectEntry> entries;
    for (const Script &script : std::as_const(ordered))
        entries.append({script.name, runner + QLatin1Char(' ') + shellWord(script.name)});
    return entries;
}

QList<ProjectEntry> makefileTargets(const QString &folder) {
    // ":=", "::=" and ":::=" assign a variable; "::" alone is a double-colon rule.
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z0-9][A-Za-z0-9_.-]*)\s*:(?!:*=))"));
    static const QStringList skipped = {QStringLiteral("PHONY"), QStringLiteral("DEFAULT_GOAL"),
                                        QStringLiteral("SUFFIXES")};
    // GNU make's own order: a GNUmakefile beside the Makefile is the one make runs.
    const std::optional<QString> text = firstExistingText(
        folder, {QStringLiteral("GNUmakefile"), QStringLiteral("makefile"), QStringLiteral("Makefile")});
    if (!text)
        return {};
    return prefixedEntries(scanNames(*text, pattern, skipped, NameRules{}, maximumProjectCommands),
                           QStringLiteral("make"));
}

QList<ProjectEntry> justfileRecipes(const QString &folder) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([A-Za-z0-9][A-Za-z0-9_-]*)(?:\s+[^:\n]+)?\s*:(?!=))"));
    static const QStringList skipped = {QStringLiteral("set"), QStringLiteral("alias"),
                                        QStringLiteral("export"), QStringLiteral("import"),
                                        QStringLiteral("mod")};
    const std::optional<QString> text = firstExistingText(
        folder, {QStringLiteral("justfile"), QStringLiteral(".justfile"), QStringLiteral("Justfile")});
    if (!text)
        return {};
    QList<ProjectEntry> entries;
    for (const ScannedName &recipe :
         scanNames(*text, pattern, skipped, NameRules{.quietPrefix = true, .privateAttribute = true},
                   maximumProjectCommands)) {
        // A required parameter left out makes just refuse the run; as a placeholder it is asked for first.
        const QString name = QStringLiteral("just ") + shellWord(recipe.name);
        QString command = name;
        for (const QString &parameter : requiredRecipeParameters(recipe.rest))
            command += QStringLiteral(" {{") + parameter + QStringLiteral("}}");
        entries.append({name, command});
    }
    return entries;
}

std::expected<std::optional<CommandItem>, StorageError> importedProjectFolder(const QString &folder,
                                                                              TargetTerminal targetTerminal) {
    auto scripts = packageScripts(folder);
    if (!scripts)
        return std::unexpected(scripts.error());
    const QList<ProjectEntry> entries = *scripts + makefileTargets(folder) + justfileRecipes(folder);

    QList<CommandItem> children;
    QSet<QString> takenCommands;
    for (const ProjectEntry &entry : entries) {
        if (children.size() >= maximumProjectCommands)
            break;
        const QString command = entry.command.trimmed();
        if (command.isEmpty() || takenCommands.contains(command))
            continue;
        takenCommands.insert(command);
        CommandItem child;
        child.name = entry.name;
        child.command = command;
        child.targetTerminal = targetTerminal;
        child.executionMode = ExecutionMode::activeWindow;
        child.keepCurrentDirectory = true;
        children.append(child);
    }
    if (children.isEmpty())
        return std::optional<CommandItem>{};

    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString lastComponent = QFileInfo(path).fileName();
    CommandItem project;
    project.name = lastComponent.isEmpty() ? QStringLiteral("Project") : lastComponent;
    project.command = QStringLiteral("pwd");
    project.workingDirectory = path;
    project.targetTerminal = targetTerminal;
    project.executionMode = ExecutionMode::newTab;
    project.keepCurrentDirectory = false;
    project.subcommands = children;
    project.iconName = QStringLiteral("shippingbox");
    project.colorTag = CommandColorTag::blue;
    return std::optional<CommandItem>{project};
}

} // namespace CommandItems
