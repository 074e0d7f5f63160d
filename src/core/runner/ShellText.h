#pragma once

#include "core/model/CommandItem.h"
#include "core/model/ModelEnums.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The text side of a run: template placeholders and the shell line handed to a terminal. Everything here is
// a pure function, safe on any thread. TerminalRunner inherits it, so callers write TerminalRunner::...
//
// A placeholder is "{{name}}" or "{{name:default}}"; a backslash in front ("\{{name}}") stands for the
// braces themselves. Ranges and positions are counted in UTF-16 code units, as QString indexes them.
class ShellText {
public:
    struct TemplateVariable {
        QString name;
        // Absent when the placeholder has no colon or nothing but white space after it.
        std::optional<QString> defaultValue;

        // Canonically equivalent spellings (a precomposed accent or a letter with a combining one) are
        // the same text to the user, so they compare equal and hash alike.
        friend bool operator==(const TemplateVariable &a, const TemplateVariable &b);
    };

    // Unique by name, in order of first appearance; the first default met for a name is kept.
    static QList<TemplateVariable> templateVariables(const QString &text);
    // The same over the command texts of `commands` in order; their sub-commands are not visited.
    static QList<TemplateVariable> templateVariables(const QList<CommandItem> &commands);
    static QStringList templateVariableNames(const QString &text);

    // A value fills a placeholder only when it is non-empty; otherwise the placeholder's own default does,
    // else the placeholder stays as written. Values go in verbatim: neither trimmed nor quoted.
    static QString substituteTemplateVariables(const QString &text, const QHash<QString, QString> &values);

    // "~" and "~/..." take the current user's home folder, "~name/..." that user's; an unknown user leaves
    // the path as it is.
    static QString expandTilde(const QString &path);

    // Backslash, double quote, dollar sign and backquote get a backslash; no quotes are added.
    static QString escapeForShellDoubleQuotes(const QString &text);

    // The folder a directory text names, as the user meant it: line breaks around it are dropped, and a
    // path that exists as a directory that way is used exactly so (a folder may end in a blank); only when
    // it does not are blanks around it trimmed too. Absent for a missing or blank text.
    static std::optional<QString> effectiveDirectory(const std::optional<QString> &text);

    // Where a run of an item changes to, by the one directory rule that the run, the row's directory line
    // and the editor's preview share.
    struct RunDirectory {
        enum class Source { own, currentSession, inherited, emptyDirectoryBehavior };
        Source source = Source::emptyDirectoryBehavior;
        // The folder, tilde not yet expanded; empty for the current session. For the empty-directory
        // behaviour "/" or "~".
        QString path;
    };
    // The item's own folder, else the current session's where the run reaches one, else the inherited one
    // (`inheritedDirectory`, the nearest an ancestor names, as stored), else "/" or "~".
    static RunDirectory runDirectory(const CommandItem &item,
                                     const std::optional<QString> &inheritedDirectory,
                                     EmptyDirectoryBehavior emptyDirectoryBehavior);

    // Whether the item runs in the directory of a window that is already open, with no change of directory.
    // Only tmux's active pane is such a window here: every other run starts a new process, which would
    // otherwise inherit Zorvane's own directory, so it takes the inherited or empty-directory one instead.
    static bool keepsCurrentDirectory(const CommandItem &item);

    // The item's command with its values filled in and prefixed by a change of directory, or "" when the
    // command is blank. `inheritedDirectory` is the nearest directory given by an ancestor, untrimmed.
    static QString shellCommandLine(const CommandItem &item, const std::optional<QString> &inheritedDirectory,
                                    EmptyDirectoryBehavior emptyDirectoryBehavior,
                                    const QHash<QString, QString> &values);
    // `items` runs from the top-most ancestor down to the command run; "" when nothing is left to run.
    static QString chainedShellCommand(const QList<CommandItem> &items,
                                       EmptyDirectoryBehavior emptyDirectoryBehavior,
                                       const QHash<QString, QString> &values);

protected:
    ShellText() = default;
    ~ShellText() = default;

private:
    // One placeholder found in a command text. With neither field set it is left exactly as written.
    struct TemplateToken {
        qsizetype location = 0;
        qsizetype length = 0;
        std::optional<TemplateVariable> variable;
        // For an escaped placeholder: the match without its backslash.
        std::optional<QString> literalReplacement;
    };

    static QList<TemplateToken> templateTokens(const QString &text);
    static TemplateVariable parsePlaceholderBody(const QString &body);
};

size_t qHash(const ShellText::TemplateVariable &variable, size_t seed = 0) noexcept;
