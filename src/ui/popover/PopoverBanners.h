#pragma once

#include "core/runner/BackgroundJobs.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

class CommandStore;
class HotKeyManager;

// What one error banner shows. The texts are plain; the views never read them as markup.
struct ErrorBannerContent {
    enum class Source { run, storage, external };
    Source source = Source::run;
    QString message;
    std::optional<QString> detail;
    // A permission error: the banner offers the desktop's privacy settings.
    bool offersAutomationSettings = false;
    // A command not found while the shell profile is not loaded: the title of the button that turns it on.
    std::optional<QString> shellProfileAction;

    friend bool operator==(const ErrorBannerContent &, const ErrorBannerContent &) = default;
};

// One banner or notice under the search field, with what it shows.
struct PopoverBanner {
    struct LastOutput {
        QString text;
        bool copied = false;
        friend bool operator==(const LastOutput &, const LastOutput &) = default;
    };
    struct ShellProfileNotice {
        friend bool operator==(const ShellProfileNotice &, const ShellProfileNotice &) = default;
    };
    struct AccessibilityNotice {
        friend bool operator==(const AccessibilityNotice &, const AccessibilityNotice &) = default;
    };
    struct TmuxNotice {
        QString session;
        friend bool operator==(const TmuxNotice &, const TmuxNotice &) = default;
    };

    std::variant<ErrorBannerContent, RunningBackgroundJob, LastOutput, ShellProfileNotice,
                 AccessibilityNotice, TmuxNotice>
        content;
};

// Which banners and notices the popover shows, and what their buttons do. Widget-free.
namespace PopoverBanners {

// Every banner and notice to show, top to bottom: the run or storage error, the error of an outside
// request, one row per running background job, the last background output, then the shell profile, the
// accessibility and the tmux notices.
QList<PopoverBanner> shown(const CommandStore &store, bool copiedBackgroundOutput);

// The exit code of a shell that did not find the command.
inline constexpr int commandNotFoundExitCode = 127;

// The run error, else the storage message: the run error hides the storage message while both are set.
std::optional<ErrorBannerContent> runOrStorageError(const CommandStore &store);
std::optional<ErrorBannerContent> externalError(const CommandStore &store);
// The welcome banner's middle line: the hot key to press, or the tray icon to click without one.
QString welcomeHotKeyLine(const HotKeyManager *hotKeys);
QString tmuxAttachCommand(const QString &session);

// The banners a screen reader is told of, each kind under its own topic: the errors and the notices that
// something went otherwise than asked. Running jobs, output and welcome stay quiet.
inline constexpr const char *spokenTopics[] = {"run", "storage", "external", "accessibility", "tmux"};
// What is said of the banner of `topic` among `banners`; empty while none shows.
QString spokenText(const QList<PopoverBanner> &banners, const char *topic);

} // namespace PopoverBanners
