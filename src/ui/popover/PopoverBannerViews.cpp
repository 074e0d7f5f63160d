#include "ui/popover/PopoverBannerViews.h"

#include "core/l10n/L10n.h"
#include "core/runner/BackgroundJobs.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Spinner.h"
#include "ui/common/Symbols.h"
#include "ui/popover/NoticeSection.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>

#include <variant>

using namespace NoticePieces;

Q_LOGGING_CATEGORY(outputLog, "zorvane.popover.output", QtInfoMsg)

namespace {

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

QString text(const char *key) {
    return L10n::string(QString::fromLatin1(key));
}

QFont firstLineFont(UIScale scale) {
    return Theme::font(bodyFontSize(scale), QFont::Medium);
}

QFont secondLineFont(UIScale scale, bool monospaced = false) {
    return Theme::font(smallFontSize(scale), QFont::Normal, monospaced);
}

NoticeSection *section(const char *name, QWidget *parent) {
    auto *result = new NoticeSection(parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// The trailing close button, wired to `dismiss`.
template <typename Dismiss> void addDismiss(NoticeSection *section, UIScale scale, Dismiss dismiss) {
    HoverButton *button = dismissButton(scale, section);
    button->setObjectName(section->objectName() + QStringLiteral(".dismissButton"));
    QObject::connect(button, &QAbstractButton::clicked, section, dismiss);
    section->row()->addWidget(button, 0, Qt::AlignTop);
}

HoverButton *prominentBannerButton(const QString &title, UIScale scale, QWidget *parent) {
    auto *button = new HoverButton(HoverProminentButtonStyle{8, 4, 6}, parent);
    button->setText(title);
    button->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
    return button;
}

// The button sits 6 below the text above it.
QWidget *withSpaceAbove(QWidget *button, QWidget *parent) {
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(button, 0, Qt::AlignLeft);
    button->setParent(holder);
    return holder;
}

} // namespace

namespace PopoverBannerViews {

NoticeSection *errorBanner(const ErrorBannerContent &content, PopoverBannerActions &actions, UIScale scale,
                           QWidget *parent) {
    NoticeSection *banner = section("popover.errorBanner", parent);
    banner->row()->addWidget(bannerIcon(QStringLiteral("exclamationmark.triangle.fill"),
                                        ThemeColor::named(Theme::NamedColor::orange), scale, banner),
                             0, Qt::AlignTop);
    QList<QWidget *> lines{textLabel(content.message, firstLineFont(scale), ThemeColor::primary(), banner)};
    if (content.detail)
        lines.append(textLabel(*content.detail, secondLineFont(scale), ThemeColor::secondary(), banner));
    if (content.offersAutomationSettings) {
        HoverButton *open = prominentBannerButton(text("popover.open_settings"), scale, banner);
        open->setObjectName(QStringLiteral("popover.openSettingsButton"));
        QObject::connect(open, &QAbstractButton::clicked, &actions,
                         &PopoverBannerActions::openAutomationSettings);
        lines.append(withSpaceAbove(open, banner));
    }
    if (content.shellProfileAction) {
        HoverButton *turnOn = prominentBannerButton(*content.shellProfileAction, scale, banner);
        turnOn->setObjectName(QStringLiteral("popover.errorActionButton"));
        QObject::connect(turnOn, &QAbstractButton::clicked, &actions,
                         &PopoverBannerActions::turnOnShellProfile);
        lines.append(withSpaceAbove(turnOn, banner));
    }
    banner->row()->addWidget(textColumn(lines, banner), 1, Qt::AlignTop);
    addSpacer(banner->row());
    const ErrorBannerContent::Source source = content.source;
    addDismiss(banner, scale, [&actions, source] { actions.dismissError(source); });
    return banner;
}

NoticeSection *backgroundJobRow(const RunningBackgroundJob &job, PopoverBannerActions &actions, UIScale scale,
                                QWidget *parent) {
    NoticeSection *row = section("popover.backgroundJob", parent);
    auto *spinner = new Spinner(16, row);
    spinner->setFixedWidth(qRound(iconFrameSize(scale)));
    row->row()->addWidget(spinner, 0, Qt::AlignVCenter);
    row->row()->addWidget(
        textColumn({singleLineLabel(job.name, firstLineFont(scale), ThemeColor::primary(), row),
                    singleLineLabel(text("popover.background_running"), secondLineFont(scale),
                                    ThemeColor::secondary(), row)},
                   row),
        1, Qt::AlignVCenter);
    addSpacer(row->row());
    HoverPillButtonStyle stopStyle;
    stopStyle.tint = ThemeColor::named(Theme::NamedColor::red);
    stopStyle.baseOpacity = 0.14;
    stopStyle.hoverOpacity = 0.24;
    stopStyle.borderOpacity = 0;
    auto *stop = new HoverButton(stopStyle, row);
    stop->setObjectName(QStringLiteral("popover.backgroundStopButton"));
    stop->setText(text("popover.background_stop"));
    stop->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
    stop->setForeground(ThemeColor::named(Theme::NamedColor::red));
    const QUuid id = job.id;
    QObject::connect(stop, &QAbstractButton::clicked, &actions,
                     [&actions, id] { actions.stopBackgroundJob(id); });
    row->row()->addWidget(stop, 0, Qt::AlignVCenter);
    return row;
}

NoticeSection *lastOutputPanel(const QString &output, bool copied, PopoverBannerActions &actions,
                               UIScale scale, QWidget *parent) {
    // Tests from outside see what the panel shows by its digest: output may hold what must not be logged.
    qCDebug(outputLog).noquote()
        << "background output shown, sha256"
        << QCryptographicHash::hash(output.toUtf8(), QCryptographicHash::Sha256).toHex();
    NoticeSection *panel = section("popover.lastOutput", parent);
    panel->row()->addWidget(bannerIcon(QStringLiteral("bolt.fill"), ThemeColor::secondary(), scale, panel), 0,
                            Qt::AlignTop);
    QLabel *shown = textLabel(output, secondLineFont(scale, true), ThemeColor::secondary(), panel, 4);
    shown->setObjectName(QStringLiteral("popover.lastOutput.text"));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->row()->addWidget(textColumn({textLabel(text("popover.background_output.title"),
                                                  firstLineFont(scale), ThemeColor::primary(), panel),
                                        shown},
                                       panel),
                            1, Qt::AlignTop);
    addSpacer(panel->row());
    HoverButton *copy =
        smallIconButton(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), scale, panel);
    copy->setObjectName(QStringLiteral("popover.copyOutputButton"));
    if (copied)
        copy->setForeground(ThemeColor::named(Theme::NamedColor::green));
    setHint(copy, text(copied ? "popover.background_output.copied" : "popover.background_output.copy"));
    QObject::connect(copy, &QAbstractButton::clicked, &actions,
                     [&actions, output] { actions.copyBackgroundOutput(output); });
    panel->row()->addWidget(copy, 0, Qt::AlignTop);
    addDismiss(panel, scale, [&actions] { actions.dismissLastOutput(); });
    return panel;
}

NoticeSection *welcomeBanner(const HotKeyManager *hotKeys, PopoverBannerActions &actions, UIScale scale,
                             QWidget *parent) {
    NoticeSection *banner = section("popover.welcomeBanner", parent);
    banner->row()->addWidget(
        bannerIcon(QStringLiteral("menubar.arrow.up.rectangle"), ThemeColor::secondary(), scale, banner), 0,
        Qt::AlignTop);
    banner->row()->addWidget(textColumn({textLabel(text("popover.welcome.title"), firstLineFont(scale),
                                                   ThemeColor::primary(), banner),
                                         textLabel(PopoverBanners::welcomeHotKeyLine(hotKeys),
                                                   secondLineFont(scale), ThemeColor::secondary(), banner),
                                         textLabel(text("popover.welcome.reopen"), secondLineFont(scale),
                                                   ThemeColor::secondary(), banner)},
                                        banner),
                             1, Qt::AlignTop);
    addSpacer(banner->row());
    addDismiss(banner, scale, [&actions] { actions.dismissWelcome(); });
    return banner;
}

NoticeSection *shellProfileNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent) {
    NoticeSection *notice = section("popover.shellProfileNotice", parent);
    notice->row()->addWidget(
        bannerIcon(QStringLiteral("checkmark.circle"), ThemeColor::secondary(), scale, notice), 0,
        Qt::AlignTop);
    notice->row()->addWidget(
        textLabel(text("popover.shell_profile.enabled"), firstLineFont(scale), ThemeColor::primary(), notice),
        1, Qt::AlignTop);
    addSpacer(notice->row());
    addDismiss(notice, scale, [&actions] { actions.dismissShellProfileNotice(); });
    return notice;
}

NoticeSection *accessibilityNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent) {
    NoticeSection *notice = section("popover.accessibilityNotice", parent);
    notice->row()->addWidget(
        bannerIcon(QStringLiteral("hand.raised"), ThemeColor::secondary(), scale, notice), 0, Qt::AlignTop);
    auto *grant = new HoverButton(HoverPillButtonStyle{}, notice);
    grant->setObjectName(QStringLiteral("popover.grantAccessibilityButton"));
    grant->setText(text("popover.accessibility_fallback.button"));
    grant->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
    QObject::connect(grant, &QAbstractButton::clicked, &actions, &PopoverBannerActions::grantAccessibility);
    notice->row()->addWidget(textColumn({textLabel(text("popover.accessibility_fallback.title"),
                                                   firstLineFont(scale), ThemeColor::primary(), notice),
                                         textLabel(text("popover.accessibility_fallback.subtitle.v2"),
                                                   secondLineFont(scale), ThemeColor::secondary(), notice),
                                         withSpaceAbove(grant, notice)},
                                        notice),
                             1, Qt::AlignTop);
    addSpacer(notice->row());
    addDismiss(notice, scale, [&actions] { actions.dismissAccessibilityNotice(); });
    return notice;
}

NoticeSection *tmuxNotice(const QString &session, PopoverBannerActions &actions, UIScale scale,
                          QWidget *parent) {
    NoticeSection *notice = section("popover.tmuxNotice", parent);
    notice->row()->addWidget(
        bannerIcon(QStringLiteral("rectangle.split.2x2"), ThemeColor::secondary(), scale, notice), 0,
        Qt::AlignTop);
    QLabel *attach = textLabel(PopoverBanners::tmuxAttachCommand(session), secondLineFont(scale, true),
                               ThemeColor::secondary(), notice);
    attach->setObjectName(QStringLiteral("popover.tmuxNotice.command"));
    attach->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notice->row()->addWidget(
        textColumn({textLabel(L10n::format(QStringLiteral("popover.tmux_detached.title"), session),
                              firstLineFont(scale), ThemeColor::primary(), notice),
                    attach},
                   notice),
        1, Qt::AlignTop);
    addSpacer(notice->row());
    HoverButton *copy = smallIconButton(QStringLiteral("doc.on.doc"), scale, notice);
    copy->setObjectName(QStringLiteral("popover.copyTmuxButton"));
    setHint(copy, text("popover.tmux_detached.copy"));
    QObject::connect(copy, &QAbstractButton::clicked, &actions,
                     [&actions, session] { actions.copyTmuxAttachCommand(session); });
    notice->row()->addWidget(copy, 0, Qt::AlignTop);
    addDismiss(notice, scale, [&actions] { actions.dismissTmuxNotice(); });
    return notice;
}

NoticeSection *view(const PopoverBanner &banner, PopoverBannerActions &actions, UIScale scale,
                    QWidget *parent) {
    using Banner = PopoverBanner;
    return std::visit(
        Overloaded{
            [&](const ErrorBannerContent &error) { return errorBanner(error, actions, scale, parent); },
            [&](const RunningBackgroundJob &job) { return backgroundJobRow(job, actions, scale, parent); },
            [&](const Banner::LastOutput &output) {
                return lastOutputPanel(output.text, output.copied, actions, scale, parent);
            },
            [&](const Banner::ShellProfileNotice &) { return shellProfileNotice(actions, scale, parent); },
            [&](const Banner::AccessibilityNotice &) { return accessibilityNotice(actions, scale, parent); },
            [&](const Banner::TmuxNotice &tmux) { return tmuxNotice(tmux.session, actions, scale, parent); }},
        banner.content);
}

} // namespace PopoverBannerViews
