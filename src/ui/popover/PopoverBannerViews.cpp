/*
 * Builds the popover's notices and restyles them in place. Each factory creates the widgets,
 * connects the buttons to the banner actions, and hands `finished` a closure that sets every size,
 * text and colour; that closure runs once at creation and again from `update` or `updateWelcome`.
 * A shape number computed from the banner tells whether the existing widgets can still show it.
 * Click handlers keep the values captured at creation, so the actions object must outlive the
 * notices, and a notice whose content changes has to be made anew, not just updated.
 */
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

#include <functional>
#include <variant>

using namespace NoticePieces;

// The QtInfoMsg threshold leaves debug messages off until logging rules turn this category on.
Q_LOGGING_CATEGORY(outputLog, "zorvane.popover.output", QtInfoMsg)

namespace {

// Merges one lambda per banner type into a single visitor for std::visit. Deducing Ts without a
// deduction guide relies on C++20 aggregates.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

// Looks the key up on every call. The restyle closures call it instead of storing the result, so a
// restyle after a language change picks up the new texts.
QString text(const char *key) {
    return L10n::string(QString::fromLatin1(key));
}

QFont firstLineFont(UIScale scale) {
    return Theme::font(bodyFontSize(scale), QFont::Medium);
}

// The monospaced variant is for text taken from a terminal or meant for one: the background output
// and the tmux command.
QFont secondLineFont(UIScale scale, bool monospaced = false) {
    return Theme::font(smallFontSize(scale), QFont::Normal, monospaced);
}

// A notice that keeps its widgets through a change of scale, language or palette: `restyle` gives every one
// of them its size, text and colour again, from what the notice shows at the scale in force.
class BannerSection : public NoticeSection {
public:
    using Restyle = std::function<void(const PopoverBanner &banner, UIScale scale)>;

    // The object name has to be set here, before addDismiss derives the close button's name from
    // it.
    BannerSection(const char *name, int shape, QWidget *parent) : NoticeSection(parent), shape(shape) {
        setObjectName(QString::fromLatin1(name));
    }

    // What decides which widgets the notice has; a notice of another shape is made anew.
    const int shape;
    // Empty until `finished` sets it. It holds plain pointers to the notice's own child widgets,
    // which live as long as the notice does.
    Restyle restyle;
};

// The welcome notice is no banner of the list; it has a shape of its own.
constexpr int welcomeShape = -1;

// Numbers the set of widgets a banner needs: its type's index times 8, plus up to three bits for
// optional parts. An error with a detail and a shell profile action but no settings button has
// parts 1 | 4 = 5, so at type index i its shape is i * 8 + 5. Parts never exceed 7, so two types
// cannot share a number; a fourth optional part would need a larger factor.
int shapeOf(const PopoverBanner &banner) {
    int parts = 0;
    // Only the presence of an optional counts, not its text: an engaged but empty detail still has
    // its label.
    if (const auto *error = std::get_if<ErrorBannerContent>(&banner.content))
        parts = (error->detail ? 1 : 0) | (error->offersAutomationSettings ? 2 : 0) |
                (error->shellProfileAction ? 4 : 0);
    else if (const auto *output = std::get_if<PopoverBanner::LastOutput>(&banner.content))
        parts = output->copied ? 1 : 0;
    // The result is never -1, so no banner of the list can be mistaken for the welcome notice.
    return int(banner.content.index()) * 8 + parts;
}

BannerSection *section(const char *name, const PopoverBanner &banner, QWidget *parent) {
    return new BannerSection(name, shapeOf(banner), parent);
}

// Gives the notice its sizes, texts and colours for the first time.
NoticeSection *finished(BannerSection *section, BannerSection::Restyle restyle, const PopoverBanner &banner,
                        UIScale scale) {
    section->restyle = std::move(restyle);
    section->restyle(banner, scale);
    return section;
}

// The popover measures a notice as soon as it is restyled: each layout between its texts and the popover
// forgets the heights it knew now, not on a later turn of the event loop.
void remeasure(BannerSection *section) {
    // The search is recursive, so it also reaches labels inside text columns and the holders made
    // by withSpaceAbove. The section itself is not among its own children and follows separately.
    for (QWidget *part : section->findChildren<QWidget *>())
        part->updateGeometry();
    section->updateGeometry();
}

// Placeholders a notice's restyle fills in.
QLabel *wrapped(QWidget *parent, int maxLines = 0) {
    return textLabel(QString(), QFont(), ThemeColor::primary(), parent, maxLines);
}

QLabel *oneLine(QWidget *parent) {
    return singleLineLabel(QString(), QFont(), ThemeColor::primary(), parent);
}

// The trailing close button, wired to `dismiss`.
template <typename Dismiss> HoverButton *addDismiss(NoticeSection *section, UIScale scale, Dismiss dismiss) {
    HoverButton *button = dismissButton(scale, section);
    button->setObjectName(section->objectName() + QStringLiteral(".dismissButton"));
    QObject::connect(button, &QAbstractButton::clicked, section, dismiss);
    section->row()->addWidget(button, 0, Qt::AlignTop);
    return button;
}

// The font is set along with the title because both can change between two restyles, the title
// with the language and the font with the scale.
void restyleTextButton(HoverButton *button, const QString &title, UIScale scale) {
    button->setText(title);
    button->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
}

HoverButton *prominentBannerButton(QWidget *parent) {
    return new HoverButton(HoverProminentButtonStyle{8, 4, 6}, parent);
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

// Which optional widgets exist is decided once, from `content`, by the same three tests shapeOf
// makes. The two must stay in step, or `update` would accept a banner for which a widget is
// missing.
NoticeSection *errorBanner(const ErrorBannerContent &content, PopoverBannerActions &actions, UIScale scale,
                           QWidget *parent) {
    // A copy wrapped as a banner, because shapeOf and the restyle closure both take a
    // PopoverBanner.
    const PopoverBanner shown{content};
    BannerSection *banner = section("popover.errorBanner", shown, parent);
    SymbolView *icon = bannerIcon(QStringLiteral("exclamationmark.triangle.fill"),
                                  ThemeColor::named(Theme::NamedColor::orange), scale, banner);
    banner->row()->addWidget(icon, 0, Qt::AlignTop);
    QLabel *message = wrapped(banner);
    QList<QWidget *> lines{message};
    // Stays null without a detail; the closure captures the null pointer and skips the label.
    QLabel *detail = content.detail ? wrapped(banner) : nullptr;
    if (detail)
        lines.append(detail);
    HoverButton *open = nullptr;
    if (content.offersAutomationSettings) {
        open = prominentBannerButton(banner);
        open->setObjectName(QStringLiteral("popover.openSettingsButton"));
        QObject::connect(open, &QAbstractButton::clicked, &actions,
                         &PopoverBannerActions::openAutomationSettings);
        lines.append(withSpaceAbove(open, banner));
    }
    HoverButton *turnOn = nullptr;
    if (content.shellProfileAction) {
        turnOn = prominentBannerButton(banner);
        turnOn->setObjectName(QStringLiteral("popover.errorActionButton"));
        QObject::connect(turnOn, &QAbstractButton::clicked, &actions,
                         &PopoverBannerActions::turnOnShellProfile);
        lines.append(withSpaceAbove(turnOn, banner));
    }
    // The stretch of 1 gives the column all the width the icon, spacer and close button leave
    // over.
    banner->row()->addWidget(textColumn(lines, banner), 1, Qt::AlignTop);
    addSpacer(banner->row());
    // Copied out because the click comes long after this call, when the `content` reference may no
    // longer be valid.
    const ErrorBannerContent::Source source = content.source;
    HoverButton *dismiss = addDismiss(banner, scale, [&actions, source] { actions.dismissError(source); });
    return finished(
        banner,
        [=](const PopoverBanner &now, UIScale scale) {
            const auto &error = std::get<ErrorBannerContent>(now.content);
            restyleBannerIcon(icon, scale);
            // The palette is read from the banner at each restyle, so colours follow a palette
            // change.
            restyle(message, error.message, firstLineFont(scale), ThemeColor::primary(), banner->palette());
            if (detail)
                restyle(detail, error.detail.value_or(QString()), secondLineFont(scale),
                        ThemeColor::secondary(), banner->palette());
            if (open)
                restyleTextButton(open, text("popover.open_settings"), scale);
            if (turnOn)
                restyleTextButton(turnOn, error.shellProfileAction.value_or(QString()), scale);
            restyleDismissButton(dismiss, scale);
        },
        shown, scale);
}

// Both lines are single-line labels, so a long job name is cut at its end instead of making the
// row taller.
NoticeSection *backgroundJobRow(const RunningBackgroundJob &job, PopoverBannerActions &actions, UIScale scale,
                                QWidget *parent) {
    const PopoverBanner shown{job};
    BannerSection *row = section("popover.backgroundJob", shown, parent);
    auto *spinner = new Spinner(16, row);
    row->row()->addWidget(spinner, 0, Qt::AlignVCenter);
    QLabel *name = oneLine(row);
    QLabel *running = oneLine(row);
    row->row()->addWidget(textColumn({name, running}, row), 1, Qt::AlignVCenter);
    addSpacer(row->row());
    // Red at low opacity: the fill goes from 0.14 to 0.24 under the pointer, with no border.
    HoverPillButtonStyle stopStyle;
    stopStyle.tint = ThemeColor::named(Theme::NamedColor::red);
    stopStyle.baseOpacity = 0.14;
    stopStyle.hoverOpacity = 0.24;
    stopStyle.borderOpacity = 0;
    auto *stop = new HoverButton(stopStyle, row);
    stop->setObjectName(QStringLiteral("popover.backgroundStopButton"));
    stop->setForeground(ThemeColor::named(Theme::NamedColor::red));
    // Taken by value so that the button still knows its job after the `job` reference is gone. A
    // row for another job therefore has to be made anew, although its shape is the same.
    const QUuid id = job.id;
    QObject::connect(stop, &QAbstractButton::clicked, &actions,
                     [&actions, id] { actions.stopBackgroundJob(id); });
    row->row()->addWidget(stop, 0, Qt::AlignVCenter);
    return finished(
        row,
        [=](const PopoverBanner &now, UIScale scale) {
            // The spinner's slot is as wide as the icon slot of the other notices, so the text
            // starts at the same place in each.
            spinner->setFixedWidth(qRound(iconFrameSize(scale)));
            restyle(name, std::get<RunningBackgroundJob>(now.content).name, firstLineFont(scale),
                    ThemeColor::primary(), row->palette());
            restyle(running, text("popover.background_running"), secondLineFont(scale),
                    ThemeColor::secondary(), row->palette());
            restyleTextButton(stop, text("popover.background_stop"), scale);
        },
        shown, scale);
}

// `copied` is part of the shape, so when it flips `update` returns false and the panel is built
// again with the other symbol and tint. The restyle closure therefore never has to change the copy
// button's icon.
NoticeSection *lastOutputPanel(const QString &output, bool copied, PopoverBannerActions &actions,
                               UIScale scale, QWidget *parent) {
    // Tests from outside see what the panel shows by its digest: output may hold what must not be logged.
    qCDebug(outputLog).noquote()
        << "background output shown, sha256"
        << QCryptographicHash::hash(output.toUtf8(), QCryptographicHash::Sha256).toHex();
    const PopoverBanner shown{PopoverBanner::LastOutput{output, copied}};
    BannerSection *panel = section("popover.lastOutput", shown, parent);
    SymbolView *icon = bannerIcon(QStringLiteral("bolt.fill"), ThemeColor::secondary(), scale, panel);
    panel->row()->addWidget(icon, 0, Qt::AlignTop);
    // Long output is limited to 4 lines on the panel; the copy button below still passes on the
    // whole text.
    QLabel *shownText = wrapped(panel, 4);
    shownText->setObjectName(QStringLiteral("popover.lastOutput.text"));
    shownText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel *title = wrapped(panel);
    // The order on screen is the order of this list, not the order in which the labels were made.
    panel->row()->addWidget(textColumn({title, shownText}, panel), 1, Qt::AlignTop);
    addSpacer(panel->row());
    HoverButton *copy =
        smallIconButton(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), scale, panel);
    copy->setObjectName(QStringLiteral("popover.copyOutputButton"));
    if (copied)
        copy->setForeground(ThemeColor::named(Theme::NamedColor::green));
    // Holds its own copy of the output as it was when the panel was made.
    QObject::connect(copy, &QAbstractButton::clicked, &actions,
                     [&actions, output] { actions.copyBackgroundOutput(output); });
    panel->row()->addWidget(copy, 0, Qt::AlignTop);
    HoverButton *dismiss = addDismiss(panel, scale, [&actions] { actions.dismissLastOutput(); });
    return finished(
        panel,
        [=](const PopoverBanner &now, UIScale scale) {
            const auto &shownOutput = std::get<PopoverBanner::LastOutput>(now.content);
            restyleBannerIcon(icon, scale);
            restyle(title, text("popover.background_output.title"), firstLineFont(scale),
                    ThemeColor::primary(), panel->palette());
            restyle(shownText, shownOutput.text, secondLineFont(scale, true), ThemeColor::secondary(),
                    panel->palette());
            restyleSmallIconButton(copy, scale);
            // Set at each restyle, as the hint is in the language in force.
            setHint(copy, text(shownOutput.copied ? "popover.background_output.copied"
                                                  : "popover.background_output.copy"));
            restyleDismissButton(dismiss, scale);
        },
        shown, scale);
}

// `hotKeys` is used again at each restyle, so an object it points to must live as long as the
// notice.
NoticeSection *welcomeBanner(const HotKeyManager *hotKeys, PopoverBannerActions &actions, UIScale scale,
                             QWidget *parent) {
    // Goes round `section`, because there is no banner from which shapeOf could compute a number.
    auto *banner = new BannerSection("popover.welcomeBanner", welcomeShape, parent);
    SymbolView *icon =
        bannerIcon(QStringLiteral("menubar.arrow.up.rectangle"), ThemeColor::secondary(), scale, banner);
    banner->row()->addWidget(icon, 0, Qt::AlignTop);
    QLabel *title = wrapped(banner);
    QLabel *hotKey = wrapped(banner);
    QLabel *reopen = wrapped(banner);
    banner->row()->addWidget(textColumn({title, hotKey, reopen}, banner), 1, Qt::AlignTop);
    addSpacer(banner->row());
    HoverButton *dismiss = addDismiss(banner, scale, [&actions] { actions.dismissWelcome(); });
    return finished(
        banner,
        [=](const PopoverBanner &, UIScale scale) {
            restyleBannerIcon(icon, scale);
            restyle(title, text("popover.welcome.title"), firstLineFont(scale), ThemeColor::primary(),
                    banner->palette());
            // Asked for anew each time, so the line is rebuilt along with the language.
            restyle(hotKey, PopoverBanners::welcomeHotKeyLine(hotKeys), secondLineFont(scale),
                    ThemeColor::secondary(), banner->palette());
            restyle(reopen, text("popover.welcome.reopen"), secondLineFont(scale), ThemeColor::secondary(),
                    banner->palette());
            restyleDismissButton(dismiss, scale);
        },
        {}, scale);
}

// The single label goes straight into the row, without a text column around it.
NoticeSection *shellProfileNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent) {
    const PopoverBanner shown{PopoverBanner::ShellProfileNotice{}};
    BannerSection *notice = section("popover.shellProfileNotice", shown, parent);
    SymbolView *icon = bannerIcon(QStringLiteral("checkmark.circle"), ThemeColor::secondary(), scale, notice);
    notice->row()->addWidget(icon, 0, Qt::AlignTop);
    QLabel *enabled = wrapped(notice);
    notice->row()->addWidget(enabled, 1, Qt::AlignTop);
    addSpacer(notice->row());
    HoverButton *dismiss = addDismiss(notice, scale, [&actions] { actions.dismissShellProfileNotice(); });
    return finished(
        notice,
        [=](const PopoverBanner &, UIScale scale) {
            restyleBannerIcon(icon, scale);
            restyle(enabled, text("popover.shell_profile.enabled"), firstLineFont(scale),
                    ThemeColor::primary(), notice->palette());
            restyleDismissButton(dismiss, scale);
        },
        shown, scale);
}

// The grant button and the close button both end in dismissAccessibilityNotice, so either one also
// records the dismissal.
NoticeSection *accessibilityNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent) {
    const PopoverBanner shown{PopoverBanner::AccessibilityNotice{}};
    BannerSection *notice = section("popover.accessibilityNotice", shown, parent);
    SymbolView *icon = bannerIcon(QStringLiteral("hand.raised"), ThemeColor::secondary(), scale, notice);
    notice->row()->addWidget(icon, 0, Qt::AlignTop);
    auto *grant = new HoverButton(HoverPillButtonStyle{}, notice);
    grant->setObjectName(QStringLiteral("popover.grantAccessibilityButton"));
    QObject::connect(grant, &QAbstractButton::clicked, &actions, &PopoverBannerActions::grantAccessibility);
    QLabel *title = wrapped(notice);
    QLabel *subtitle = wrapped(notice);
    // The button sits in the column under the subtitle, so it lines up with the text and not with
    // the close button.
    notice->row()->addWidget(textColumn({title, subtitle, withSpaceAbove(grant, notice)}, notice), 1,
                             Qt::AlignTop);
    addSpacer(notice->row());
    HoverButton *dismiss = addDismiss(notice, scale, [&actions] { actions.dismissAccessibilityNotice(); });
    return finished(
        notice,
        [=](const PopoverBanner &, UIScale scale) {
            restyleBannerIcon(icon, scale);
            restyleTextButton(grant, text("popover.accessibility_fallback.button"), scale);
            restyle(title, text("popover.accessibility_fallback.title"), firstLineFont(scale),
                    ThemeColor::primary(), notice->palette());
            restyle(subtitle, text("popover.accessibility_fallback.subtitle.v2"), secondLineFont(scale),
                    ThemeColor::secondary(), notice->palette());
            restyleDismissButton(dismiss, scale);
        },
        shown, scale);
}

// The session name is used twice: the click handler keeps its own copy, while title and command
// are built from the banner given to the restyle.
NoticeSection *tmuxNotice(const QString &session, PopoverBannerActions &actions, UIScale scale,
                          QWidget *parent) {
    const PopoverBanner shown{PopoverBanner::TmuxNotice{session}};
    BannerSection *notice = section("popover.tmuxNotice", shown, parent);
    SymbolView *icon =
        bannerIcon(QStringLiteral("rectangle.split.2x2"), ThemeColor::secondary(), scale, notice);
    notice->row()->addWidget(icon, 0, Qt::AlignTop);
    QLabel *attach = wrapped(notice);
    attach->setObjectName(QStringLiteral("popover.tmuxNotice.command"));
    // Lets the user select part of the command with the mouse, besides copying it whole with the
    // button.
    attach->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel *title = wrapped(notice);
    notice->row()->addWidget(textColumn({title, attach}, notice), 1, Qt::AlignTop);
    addSpacer(notice->row());
    HoverButton *copy = smallIconButton(QStringLiteral("doc.on.doc"), scale, notice);
    copy->setObjectName(QStringLiteral("popover.copyTmuxButton"));
    QObject::connect(copy, &QAbstractButton::clicked, &actions,
                     [&actions, session] { actions.copyTmuxAttachCommand(session); });
    notice->row()->addWidget(copy, 0, Qt::AlignTop);
    HoverButton *dismiss = addDismiss(notice, scale, [&actions] { actions.dismissTmuxNotice(); });
    return finished(
        notice,
        [=](const PopoverBanner &now, UIScale scale) {
            // A reference into `now`, valid only during this call. std::get throws if the banner
            // is of another type, which the shape check in `update` rules out.
            const QString &shownSession = std::get<PopoverBanner::TmuxNotice>(now.content).session;
            restyleBannerIcon(icon, scale);
            restyle(title, L10n::format(QStringLiteral("popover.tmux_detached.title"), shownSession),
                    firstLineFont(scale), ThemeColor::primary(), notice->palette());
            restyle(attach, PopoverBanners::tmuxAttachCommand(shownSession), secondLineFont(scale, true),
                    ThemeColor::secondary(), notice->palette());
            restyleSmallIconButton(copy, scale);
            setHint(copy, text("popover.tmux_detached.copy"));
            restyleDismissButton(dismiss, scale);
        },
        shown, scale);
}

NoticeSection *view(const PopoverBanner &banner, PopoverBannerActions &actions, UIScale scale,
                    QWidget *parent) {
    using Banner = PopoverBanner;
    // Every alternative needs a lambda here, or the visit does not compile, and all must return
    // the same pointer type. A new banner type thus needs a factory, a case here and, if it has
    // optional widgets, bits in shapeOf.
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

bool update(QWidget *view, const PopoverBanner &banner, UIScale scale) {
    // BannerSection declares no Q_OBJECT, so a dynamic_cast tells it from other widgets. A null
    // view gives null and ends in false.
    auto *made = dynamic_cast<BannerSection *>(view);
    // Equal shapes mean the same type and the same optional widgets, which the closure's std::get
    // and captured pointers rely on. This has to come before the restyle, so a refused banner
    // leaves the notice untouched.
    if (!made || made->shape != shapeOf(banner))
        return false;
    made->restyle(banner, scale);
    // After the restyle, since the new fonts and texts are what change the heights.
    remeasure(made);
    return true;
}

void updateWelcome(QWidget *view, UIScale scale) {
    // Any other view, null included, is left alone without a report, unlike `update`, which
    // returns false.
    if (auto *made = dynamic_cast<BannerSection *>(view); made && made->shape == welcomeShape) {
        made->restyle({}, scale);
        remeasure(made);
    }
}

} // namespace PopoverBannerViews
