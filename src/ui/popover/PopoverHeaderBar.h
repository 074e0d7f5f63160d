#pragma once

#include "ui/common/HoverButton.h"

#include <QWidget>

class PopoverController;
class QLabel;

// The top of the popover: the application's icon and name, and the settings button. It follows the scale
// and the language by itself.
class PopoverHeaderBar : public QWidget {
    Q_OBJECT

public:
    explicit PopoverHeaderBar(PopoverController &controller, QWidget *parent = nullptr);

    HoverButton *settingsButton() const { return m_settings; }

private:
    void refresh();

    PopoverController &m_controller;
    QLabel *m_icon;
    QLabel *m_title;
    HoverButton *m_settings;
};
