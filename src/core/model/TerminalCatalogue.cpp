/*
 * Answers what each terminal is called, where its application lies, whether it can be used and
 * which execution modes it takes. Finding an application starts from its bundle identifier and
 * falls back to a file name in fixed folders, while tmux is found as an executable at fixed paths.
 * The overloads without a lookup or path list pass in the system's own and share the same logic.
 * Adding a terminal means extending each switch over TargetTerminal here.
 */
#include "core/model/TerminalCatalogue.h"

#include "core/l10n/L10n.h"
#include "platform/WorkspaceLookup.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The isFile test is needed because directories usually carry the execute permission too.
// QFileInfo follows symbolic links, so a link to an executable file passes and a dangling one does
// not.
bool isExecutableFile(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString displayName(TargetTerminal terminal) {
    switch (terminal) {
    case TargetTerminal::terminalApp:
        // Application names are literals and stay the same in every language; only the background
        // entry goes through L10n.
        return QStringLiteral("Terminal");
    case TargetTerminal::iTerm2:
        return QStringLiteral("iTerm2");
    case TargetTerminal::ghostty:
        return QStringLiteral("Ghostty");
    case TargetTerminal::kitty:
        return QStringLiteral("kitty");
    case TargetTerminal::wezterm:
        return QStringLiteral("WezTerm");
    case TargetTerminal::tmux:
        return QStringLiteral("tmux");
    case TargetTerminal::background:
        return L10n::string("terminal.background");
    }
    return {};
}

std::optional<QString> bundleIdentifier(TargetTerminal terminal) {
    switch (terminal) {
    case TargetTerminal::terminalApp:
        return QStringLiteral("com.apple.Terminal");
    case TargetTerminal::iTerm2:
        return QStringLiteral("com.googlecode.iterm2");
    case TargetTerminal::ghostty:
        return QStringLiteral("com.mitchellh.ghostty");
    case TargetTerminal::kitty:
        return QStringLiteral("net.kovidgoyal.kitty");
    case TargetTerminal::wezterm:
        return QStringLiteral("com.github.wez.wezterm");
    case TargetTerminal::tmux:
    case TargetTerminal::background:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> applicationFileName(TargetTerminal terminal) {
    switch (terminal) {
    case TargetTerminal::terminalApp:
        // Relative to an applications folder, not a bare name: Terminal sits one level down, in
        // Utilities.
        return QStringLiteral("Utilities/Terminal.app");
    case TargetTerminal::iTerm2:
        return QStringLiteral("iTerm.app");
    case TargetTerminal::ghostty:
        return QStringLiteral("Ghostty.app");
    case TargetTerminal::kitty:
        return QStringLiteral("kitty.app");
    case TargetTerminal::wezterm:
        return QStringLiteral("WezTerm.app");
    case TargetTerminal::tmux:
    case TargetTerminal::background:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> applicationURL(TargetTerminal terminal) {
    return applicationURL(terminal, WorkspaceLookup::system());
}

std::optional<QString> applicationURL(TargetTerminal terminal, const WorkspaceLookup &workspace) {
    const std::optional<QString> identifier = bundleIdentifier(terminal);
    const std::optional<QString> fileName = applicationFileName(terminal);
    // Leaves early for tmux and background, which have no application bundle, so both optionals
    // can be dereferenced below.
    if (!identifier || !fileName)
        return std::nullopt;
    // A path from the lookup is returned as it is, without checking here that it exists; the
    // folders below are tried only when the lookup finds nothing.
    if (std::optional<QString> registered = workspace.applicationPath(*identifier))
        return registered;

    // The order decides between several copies: one in the shared folder wins over one in the
    // user's home.
    const QStringList folders{QStringLiteral("/Applications"), QStringLiteral("/System/Applications"),
                              QDir::homePath() + QStringLiteral("/Applications")};
    for (const QString &folder : folders) {
        // For Terminal the second folder gives "/System/Applications/Utilities/Terminal.app".
        const QString path = folder + u'/' + *fileName;
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

bool isInstalled(TargetTerminal terminal) {
    return isInstalled(terminal, WorkspaceLookup::system());
}

// Tests each terminal by what running it needs: an application bundle, the tmux executable, or
// nothing at all.
bool isInstalled(TargetTerminal terminal, const WorkspaceLookup &workspace) {
    switch (terminal) {
    // Answered without looking at the disk, so this can be true for Terminal even when
    // applicationURL finds no path for it.
    case TargetTerminal::terminalApp:
    case TargetTerminal::background:
        return true;
    case TargetTerminal::tmux:
        return TargetTerminals::tmuxExecutablePath().has_value();
    case TargetTerminal::iTerm2:
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty:
    case TargetTerminal::wezterm:
        return applicationURL(terminal, workspace).has_value();
    }
    return false;
}

// Returns references to shared static lists, so the result stays valid after the call and costs no
// copy.
const QList<ExecutionMode> &supportedExecutionModes(TargetTerminal terminal) {
    // The order inside these lists matters: normalizedExecutionMode falls back to the first entry.
    static const QList<ExecutionMode> all{ExecutionMode::newTab, ExecutionMode::newWindow,
                                          ExecutionMode::activeWindow};
    static const QList<ExecutionMode> windowOnly{ExecutionMode::newWindow};
    static const QList<ExecutionMode> tabOrWindow{ExecutionMode::newTab, ExecutionMode::newWindow};
    static const QList<ExecutionMode> none;
    switch (terminal) {
    case TargetTerminal::terminalApp:
    case TargetTerminal::iTerm2:
    case TargetTerminal::tmux:
        return all;
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty:
        return windowOnly;
    case TargetTerminal::wezterm:
        return tabOrWindow;
    case TargetTerminal::background:
        return none;
    }
    return none;
}

// Ghostty with newTab becomes newWindow and WezTerm with activeWindow becomes newTab, while
// WezTerm with newWindow is left alone.
ExecutionMode normalizedExecutionMode(TargetTerminal terminal, ExecutionMode mode) {
    const QList<ExecutionMode> &supported = supportedExecutionModes(terminal);
    // A background run has no mode at all, so there is nothing to replace it with.
    if (supported.isEmpty() || supported.contains(mode))
        return mode;
    return supported.first();
}

// The order is the priority: with tmux in both of the first two places, the one under
// "/opt/homebrew" is used.
const QStringList &TargetTerminals::tmuxCandidatePaths() {
    static const QStringList paths{QStringLiteral("/opt/homebrew/bin/tmux"),
                                   QStringLiteral("/usr/local/bin/tmux"),
                                   QStringLiteral("/opt/local/bin/tmux"), QStringLiteral("/usr/bin/tmux")};
    return paths;
}

std::optional<QString> TargetTerminals::tmuxExecutablePath() {
    return tmuxExecutablePath(tmuxCandidatePaths());
}

// Returns the first candidate that is an executable file and skips entries that are missing or
// cannot be run; an empty list gives nullopt.
std::optional<QString> TargetTerminals::tmuxExecutablePath(const QStringList &candidates) {
    for (const QString &candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

TargetTerminal TargetTerminals::preferredDefault() {
    return preferredDefault(WorkspaceLookup::system());
}

TargetTerminal TargetTerminals::preferredDefault(const WorkspaceLookup &workspace) {
    // Only iTerm2 is looked for. Terminal is the answer in every other case, without a check, so
    // there is always a default.
    return applicationURL(TargetTerminal::iTerm2, workspace) ? TargetTerminal::iTerm2
                                                             : TargetTerminal::terminalApp;
}

// Each mode has three texts, for display, short and helper, under keys with matching endings; a
// new mode needs all three. The keys for activeWindow say "active", so they can't be built from
// the raw value.
QString displayName(ExecutionMode mode) {
    switch (mode) {
    case ExecutionMode::newTab:
        return L10n::string("execution_mode.new_tab.display");
    case ExecutionMode::newWindow:
        return L10n::string("execution_mode.new_window.display");
    case ExecutionMode::activeWindow:
        return L10n::string("execution_mode.active.display");
    }
    return {};
}

QString shortName(ExecutionMode mode) {
    switch (mode) {
    case ExecutionMode::newTab:
        return L10n::string("execution_mode.new_tab.short");
    case ExecutionMode::newWindow:
        return L10n::string("execution_mode.new_window.short");
    case ExecutionMode::activeWindow:
        return L10n::string("execution_mode.active.short");
    }
    return {};
}

QString helperText(ExecutionMode mode) {
    switch (mode) {
    case ExecutionMode::newTab:
        return L10n::string("execution_mode.new_tab.helper");
    case ExecutionMode::newWindow:
        return L10n::string("execution_mode.new_window.helper");
    case ExecutionMode::activeWindow:
        return L10n::string("execution_mode.active.helper");
    }
    return {};
}
