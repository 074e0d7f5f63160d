#pragma once

#include "ui/common/Appearance.h"
#include "ui/common/HoverButton.h"

#include <QWidget>

class PopoverController;
class QLabel;

// The top of the popover: the application's icon and name, and the settings button.
class PopoverHeaderBar : public QWidget, public AppearanceFollower {
    Q_OBJECT

public:
    explicit PopoverHeaderBar(PopoverController &controller, QWidget *parent = nullptr);

    HoverButton *settingsButton() const { return m_settings; }
    void applyAppearance(const Appearance &appearance) override;

private:
    void refresh();

    PopoverController &m_controller;
    QLabel *m_icon;
    QLabel *m_title;
    HoverButton *m_settings;
};
