#pragma once

#include "app/AvailableHeight.h"
#include "app/WindowRouter.h"
#include "ui/common/Appearance.h"
#include "ui/popover/PopoverBannerActions.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverSections.h"
#include "ui/popover/state/PopoverState.h"

#include <QWidget>

#include <memory>
#include <optional>

class DelayScheduler;
class HintOverlay;
class QScrollArea;
class QVBoxLayout;

// The popover's content: every section from the header to the footer in one column at the scale's width,
// each shown exactly while its condition holds, with the hint layer over all of them. Its height is its
// content's; the popover window follows it.
class MenuBarPopoverView : public QWidget, public AvailableRoomTaker {
    Q_OBJECT

public:
    struct Options {
        std::optional<PopoverPreviewState> preview;
        // Empty ones take PopoverSectionFactories::standard()'s.
        PopoverSectionFactories sections;
        PopoverBannerActions::Services bannerServices;
        // The hint delay's clock; Qt timers when absent.
        std::shared_ptr<DelayScheduler> hintScheduler;
    };

    // Every service of `environment` must outlive the view.
    explicit MenuBarPopoverView(const WindowEnvironment &environment, Options options = {},
                                QWidget *parent = nullptr);
    ~MenuBarPopoverView() override;

    PopoverState &state() const { return *m_state; }
    PopoverController &controller() const { return *m_controller; }
    // The controls Tab visits, in the order it visits them: top to bottom, and left to right on a line.
    QList<QWidget *> focusChain() const;
    HintOverlay *hintOverlay() const { return m_hintOverlay; }
    // The widget the list factory made.
    QWidget *commandList() const { return m_commandList; }
    // On a screen narrower or lower than the popover, the view gives up width and the list and banners
    // height rather than reach past the screen's edge.
    void setAvailableWidth(int width) override;
    void setAvailableHeight(int height) override;

protected:
    // Every new layout of the column sizes the list and banners again.
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Typing reaches the search field from wherever the keyboard is, unless a prompt's field holds it.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Installs the key handler and takes the runs and searches handed over while the popover was hidden.
    void showEvent(QShowEvent *event) override;

private:
    // Made once, and kept through every change of scale, language or palette.
    void buildSections();
    // The one way a new scale, language or palette reaches the popover: each section, top to bottom, then
    // the folder's question, the notices and banners in place, and last what the view measures of them.
    void applyAppearance(Appearance::Aspects changed);
    void refreshWidth();
    void refreshWelcome();
    void refreshNavigation();
    void refreshFolderPanel();
    void refreshBanners();
    // The notices and banners shown take the scale, language and palette in force, keeping their widgets.
    void restyleNotices();
    void announceBanners(const QList<PopoverBanner> &banners);
    // The list's height for its rows and questions, and the banners', within the height the window allows.
    void refreshHeights();
    void clearSlot(QWidget *slot);
    void fill(QWidget *slot, const QList<QWidget *> &sections);
    void refreshTabOrder();
    // Hands a typed character to the search field, which takes the keyboard; false when it cannot.
    bool typeIntoSearch(QKeyEvent *event);

    std::unique_ptr<PopoverState> m_state;
    std::unique_ptr<PopoverController> m_controller;
    std::unique_ptr<PopoverBannerActions> m_bannerActions;
    PopoverSectionFactories m_sections;
    // What the factories made, top to bottom: the order a change of appearance reaches them in.
    QList<QWidget *> m_madeSections;
    HintOverlay *m_hintOverlay = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_welcomeSlot = nullptr;
    QWidget *m_breadcrumbSection = nullptr;
    QWidget *m_folderPanelSlot = nullptr;
    QWidget *m_searchSection = nullptr;
    QScrollArea *m_bannerScroll = nullptr;
    QWidget *m_bannerSlot = nullptr;
    QWidget *m_listFrame = nullptr;
    QWidget *m_commandList = nullptr;
    bool m_building = false;
    std::optional<int> m_availableWidth;
    std::optional<int> m_availableHeight;
    bool m_paletteRefreshQueued = false;
};
