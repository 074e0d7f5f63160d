/*
 * Builds the list of banners from what the store holds at the moment of the call, and finds in
 * such a list the words a screen reader is given for one topic. Nothing is kept between calls. The
 * list is put together from the run or storage error, the external error, the jobs and the
 * notices, in display order. For speech, the same list is walked and each banner is mapped to a
 * topic and a text, or to nothing when its kind stays quiet.
 */
#include "ui/popover/PopoverBanners.h"

#include "app/GlobalHotKeyPreset.h"
#include "app/HotKeyManager.h"
#include "core/l10n/L10n.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"

namespace PopoverBanners {

namespace {

// The missing-command advice applies only while the shell profile is off. With exit code 127 and
// the profile already on, turning it on is no remedy, so the error's own recovery suggestion is
// used instead.
ErrorBannerContent runErrorContent(const TerminalRunnerError &error, bool loadShellProfile) {
    ErrorBannerContent content;
    content.source = ErrorBannerContent::Source::run;
    content.message = error.errorDescription();
    const auto *failed = error.as<TerminalRunnerError::BackgroundCommandFailed>();
    // `failed` is null for every other kind of error, so it is tested before its exit code is
    // read.
    if (failed && failed->exitCode == commandNotFoundExitCode && !loadShellProfile) {
        content.detail = L10n::string(QStringLiteral("error.command_not_found.recovery"));
        content.shellProfileAction = L10n::string(QStringLiteral("popover.shell_profile.turn_on"));
        return content;
    }
    content.detail = error.recoverySuggestion();
    content.offersAutomationSettings =
        error.kind() == TerminalRunnerError::Kind::automationPermissionDenied ||
        error.kind() == TerminalRunnerError::Kind::automationConsentRequired;
    return content;
}

// Inherits the call operator of each lambda, so std::visit can choose among them by the type the
// variant holds.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// Without a second text there is no trailing line break: "a" and "b" give "a\nb", while "a" alone
// stays "a".
QString lines(const QString &first, const std::optional<QString> &second) {
    return second ? first + QLatin1Char('\n') + *second : first;
}

// The topic of a banner that is spoken, with what is said.
std::optional<std::pair<QLatin1StringView, QString>> spoken(const PopoverBanner &banner) {
    using Said = std::optional<std::pair<QLatin1StringView, QString>>;
    // The last lambda takes any type, but an overload that names the exact type wins over it.
    // Running jobs, the last output and the shell profile notice therefore end in nullopt, and so
    // would a new kind of banner until it gets a lambda of its own.
    return std::visit(
        Overloaded{[](const ErrorBannerContent &error) -> Said {
                       // Indexed by the value of Source, so the order must match the enum:
                       // external is 2 and gives "external". A new source needs an entry here. The
                       // array is static because the returned view points at the text without
                       // copying it.
                       static constexpr const char *topics[] = {"run", "storage", "external"};
                       return std::pair{QLatin1StringView(topics[int(error.source)]),
                                        lines(error.message, error.detail)};
                   },
                   [](const PopoverBanner::AccessibilityNotice &) -> Said {
                       return std::pair{
                           QLatin1StringView("accessibility"),
                           lines(L10n::string(QStringLiteral("popover.accessibility_fallback.title")),
                                 L10n::string(QStringLiteral("popover.accessibility_fallback.subtitle.v2")))};
                   },
                   [](const PopoverBanner::TmuxNotice &tmux) -> Said {
                       return std::pair{
                           QLatin1StringView("tmux"),
                           lines(L10n::format(QStringLiteral("popover.tmux_detached.title"), tmux.session),
                                 tmuxAttachCommand(tmux.session))};
                   },
                   [](const auto &) -> Said { return std::nullopt; }},
        banner.content);
}

} // namespace

std::optional<ErrorBannerContent> runOrStorageError(const CommandStore &store) {
    // The profile setting is read now, not when the command ran, so turning the profile on also
    // changes the advice for an error that is still set.
    if (store.lastError())
        return runErrorContent(*store.lastError(), store.loadShellProfile());
    if (store.storageErrorMessage())
        return ErrorBannerContent{
            // Filled by position, so the values follow the field order of ErrorBannerContent: no
            // detail, no automation settings, no shell profile button.
            ErrorBannerContent::Source::storage, *store.storageErrorMessage(), {}, false, {}};
    return std::nullopt;
}

std::optional<ErrorBannerContent> externalError(const CommandStore &store) {
    if (!store.externalErrorMessage())
        return std::nullopt;
    return ErrorBannerContent{
        ErrorBannerContent::Source::external, *store.externalErrorMessage(), {}, false, {}};
}

QList<PopoverBanner> shown(const CommandStore &store, bool copiedBackgroundOutput) {
    QList<PopoverBanner> banners;
    if (std::optional<ErrorBannerContent> error = runOrStorageError(store))
        banners.append({std::move(*error)});
    if (std::optional<ErrorBannerContent> error = externalError(store))
        banners.append({std::move(*error)});
    for (const RunningBackgroundJob &job : store.runningBackgroundJobs())
        banners.append({job});
    // Only the presence of an output counts, so an empty text still gets its banner. Whether it
    // was copied is not read from the store; the caller passes it in.
    if (const std::optional<QString> &output = store.lastBackgroundOutput())
        banners.append({PopoverBanner::LastOutput{*output, copiedBackgroundOutput}});
    if (store.shellProfileEnabledNotice())
        banners.append({PopoverBanner::ShellProfileNotice{}});
    if (store.accessibilityFallbackNotice())
        banners.append({PopoverBanner::AccessibilityNotice{}});
    if (const std::optional<QString> &session = store.tmuxDetachedSession())
        banners.append({PopoverBanner::TmuxNotice{*session}});
    return banners;
}

QString welcomeHotKeyLine(const HotKeyManager *hotKeys) {
    // A missing manager and one whose hot key is not registered give the same line, so a key that
    // would do nothing is not advertised.
    if (hotKeys && hotKeys->isRegistered())
        return L10n::format(QStringLiteral("popover.welcome.hotkey"), displayName(hotKeys->selectedPreset()));
    return L10n::string(QStringLiteral("popover.welcome.no_hotkey"));
}

QString tmuxAttachCommand(const QString &session) {
    return QStringLiteral("tmux attach -t ") + session;
}

// The first match is enough, since a list from shown() holds at most one banner for each spoken
// topic. While a run error hides a storage message, the topic "storage" gives an empty text.
QString spokenText(const QList<PopoverBanner> &banners, const char *topic) {
    for (const PopoverBanner &banner : banners)
        if (const auto said = spoken(banner); said && said->first == QLatin1StringView(topic))
            return said->second;
    return {};
}

} // namespace PopoverBanners
