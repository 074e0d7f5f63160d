#pragma once

#include "core/model/ModelEnums.h"
#include "ui/popover/PopoverBannerActions.h"

#include <QString>

class HotKeyManager;
class NoticeSection;
class QWidget;
struct RunningBackgroundJob;

// The banners and notices between the search bar and the list, each one full-width section. They are made
// afresh whenever what they show changes, and keep their widgets through a change of scale, language or
// palette; their buttons call the banner actions.
namespace PopoverBannerViews {

// The view of one banner the popover shows.
NoticeSection *view(const PopoverBanner &banner, PopoverBannerActions &actions, UIScale scale,
                    QWidget *parent);

NoticeSection *errorBanner(const ErrorBannerContent &content, PopoverBannerActions &actions, UIScale scale,
                           QWidget *parent);
NoticeSection *backgroundJobRow(const RunningBackgroundJob &job, PopoverBannerActions &actions, UIScale scale,
                                QWidget *parent);
NoticeSection *lastOutputPanel(const QString &output, bool copied, PopoverBannerActions &actions,
                               UIScale scale, QWidget *parent);
NoticeSection *welcomeBanner(const HotKeyManager *hotKeys, PopoverBannerActions &actions, UIScale scale,
                             QWidget *parent);
NoticeSection *shellProfileNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent);
NoticeSection *accessibilityNotice(PopoverBannerActions &actions, UIScale scale, QWidget *parent);
NoticeSection *tmuxNotice(const QString &session, PopoverBannerActions &actions, UIScale scale,
                          QWidget *parent);

// Gives a banner made here the sizes, texts and colours of `banner` at `scale` now in force, keeping its
// widgets; false, leaving it as it was, when `banner` needs other widgets than it has.
bool update(QWidget *view, const PopoverBanner &banner, UIScale scale);
// The same for the welcome notice.
void updateWelcome(QWidget *view, UIScale scale);

} // namespace PopoverBannerViews
