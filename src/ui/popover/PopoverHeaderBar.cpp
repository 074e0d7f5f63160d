/*
 * Lays out the icon, the name and the settings button, and opens the settings window on a click.
 * Whatever depends on the scale or the language is set in one refresh, which the constructor runs
 * once and a change of appearance runs again. A change of palette alone does nothing here.
 */
#include "ui/popover/PopoverHeaderBar.h"

#include "app/WindowRouter.h"
#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/BareRow.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/Symbols.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QHBoxLayout>
#include <QLabel>

PopoverHeaderBar::PopoverHeaderBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_icon(new QLabel(this)), m_title(new QLabel(this)),
      m_settings(new HoverButton(HoverIconButtonStyle::standard(26), this)) {
    setObjectName(QStringLiteral("popover.header"));
    QHBoxLayout *row = bareRow(this, 12);
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setAccessibleName(QString());
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);
    // The product's name as written; it has no translation.
    m_title->setText(QStringLiteral("Zorvane"));
    m_title->setTextFormat(Qt::PlainText);
    row->addWidget(m_title);
    row->addStretch(1);
    m_settings->setObjectName(QStringLiteral("popover.settingsButton"));
    m_settings->setSymbol(QStringLiteral("gearshape"));
    m_settings->setForeground(ThemeColor::secondary());
    row->addWidget(m_settings);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        // The environment may have no router; the click then does nothing.
        if (WindowRouter *router = m_controller.state().environment().router)
            router->openWindow(QString::fromLatin1(WindowRouter::settingsWindowID));
    });
    // Comes last, because the refresh adjusts the spacing of the layout built above.
    refresh();
}

void PopoverHeaderBar::applyAppearance(const Appearance &appearance) {
    if (appearance.changed & Appearance::sizesOrTexts)
        refresh();
}

void PopoverHeaderBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    // The icon is drawn a little larger than its slot, so it overhangs the slot on every side.
    const int side = qRound(appIconSize(scale));
    m_icon->setFixedSize(side, side);
    // The pixmap is asked for at the widget's device pixel ratio, so the icon stays sharp on dense
    // screens.
    m_icon->setPixmap(Symbols::appIcon().pixmap(QSize(side, side), devicePixelRatioF()));
    // Takes the overhang on one side off the gap, so the name keeps its distance from the slot
    // rather than from the larger icon. An icon of 30 in a slot of 26 overhangs by 2 on each side,
    // which leaves a spacing of 10.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()))
        row->setSpacing(12 - qRound((appIconSize(scale) - iconFrameSize(scale)) / 2));
    m_title->setFont(Theme::font(titleFontSize(scale), QFont::DemiBold));
    m_settings->setButtonStyle(HoverIconButtonStyle::standard(barButtonSize(scale)));
    m_settings->setFont(Theme::font(iconFontSize(scale)));
    m_settings->setSymbolSize(iconFontSize(scale));
    setHint(m_settings, L10n::string(QStringLiteral("popover.settings.help")));
}
