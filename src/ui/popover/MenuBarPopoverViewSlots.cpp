// The popover's slots: the welcome notice, the banners and the folder's question, each filled afresh or
// restyled in place.
#include "ui/popover/MenuBarPopoverView.h"

#include "accessibility/Announcer.h"
#include "core/store/CommandStore.h"
#include "ui/popover/NoticeSection.h"
#include "ui/popover/PopoverBannerViews.h"
#include "ui/popover/PopoverBanners.h"
#include "ui/popover/panels/FolderPanel.h"
#include "ui/popover/panels/PanelFocus.h"

#include <QLayout>

namespace {

// What a slot holds, in the order it shows them.
QList<QWidget *> slotContent(const QWidget *slot) {
    QList<QWidget *> content;
    for (int i = 0; i < slot->layout()->count(); ++i)
        if (QWidget *widget = slot->layout()->itemAt(i)->widget())
            content.append(widget);
    return content;
}

} // namespace

void MenuBarPopoverView::clearSlot(QWidget *slot) {
    while (QLayoutItem *item = slot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void MenuBarPopoverView::fill(QWidget *slot, const QList<QWidget *> &sections) {
    clearSlot(slot);
    for (QWidget *section : sections) {
        slot->layout()->addWidget(section);
        // Shown now rather than on a later turn of the event loop, so the popover never draws a frame without
        // it and its size is right at once.
        section->show();
    }
    slot->setVisible(!sections.isEmpty());
    refreshTabOrder();
}

void MenuBarPopoverView::refreshWelcome() {
    QList<QWidget *> sections;
    if (m_state->store().showWelcomeNotice()) {
        sections.append(PopoverBannerViews::welcomeBanner(m_state->environment().hotKeyManager,
                                                          *m_bannerActions, m_state->store().uiScale(),
                                                          m_welcomeSlot));
    }
    fill(m_welcomeSlot, sections);
}

void MenuBarPopoverView::refreshNavigation() {
    m_breadcrumbSection->setVisible(!m_state->store().navigationPath().isEmpty());
    m_searchSection->setVisible(!m_state->levelItems().isEmpty());
    refreshFolderPanel();
}

void MenuBarPopoverView::refreshFolderPanel() {
    // The old panel goes before the new one exists: two prompts at once would each take the keyboard for
    // the same value from the other without end. The new one takes it back from the state, or by its name.
    const QString focused = PanelFocus::focusedIn(m_folderPanelSlot);
    clearSlot(m_folderPanelSlot);
    const InlinePanel panel = m_state->folderPanel();
    const auto made = [this](const PopoverSectionFactories::Factory &factory) {
        return [this, &factory](QWidget *parent) { return factory(*m_controller, parent); };
    };
    QWidget *content = nullptr;
    if (panel == InlinePanel::confirmation)
        content = FolderPanel::confirmation(made(m_sections.folderConfirmation), m_folderPanelSlot);
    else if (panel == InlinePanel::variables)
        content = FolderPanel::variablePrompt(made(m_sections.folderVariablePrompt), m_folderPanelSlot);
    fill(m_folderPanelSlot, content ? QList<QWidget *>{content} : QList<QWidget *>{});
    if (content)
        PanelFocus::giveBack(content, focused);
}

void MenuBarPopoverView::refreshBanners() {
    const CommandStore &store = m_state->store();
    const UIScale scale = store.uiScale();
    const QList<PopoverBanner> banners = PopoverBanners::shown(store, m_state->copiedBackgroundOutput());
    QList<QWidget *> sections;
    for (const PopoverBanner &banner : banners)
        sections.append(PopoverBannerViews::view(banner, *m_bannerActions, scale, m_bannerSlot));
    fill(m_bannerSlot, sections);
    announceBanners(banners);
    // The banners' own layout is behind the scroll area's fixed height, so the column does not hear of it.
    refreshHeights();
}

void MenuBarPopoverView::announceBanners(const QList<PopoverBanner> &banners) {
    // Banners are made afresh whenever what they show changes: the slot, which stays, remembers what was
    // said.
    for (const char *topic : PopoverBanners::spokenTopics)
        Announcer::follow(m_bannerSlot, topic, PopoverBanners::spokenText(banners, topic));
}

void MenuBarPopoverView::restyleNotices() {
    const UIScale scale = m_state->store().uiScale();
    for (QWidget *welcome : slotContent(m_welcomeSlot))
        PopoverBannerViews::updateWelcome(welcome, scale);
    const QList<PopoverBanner> banners =
        PopoverBanners::shown(m_state->store(), m_state->copiedBackgroundOutput());
    const QList<QWidget *> shown = slotContent(m_bannerSlot);
    bool kept = shown.size() == banners.size();
    for (qsizetype i = 0; kept && i < shown.size(); ++i)
        kept = PopoverBannerViews::update(shown.at(i), banners.at(i), scale);
    // Banners whose content changed meanwhile may need other widgets than they have: those are made anew.
    if (kept)
        announceBanners(banners);
    else
        refreshBanners();
}
