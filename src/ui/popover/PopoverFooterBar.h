#pragma once

#include "ui/common/Appearance.h"
#include "ui/popover/KeyboardHintsView.h"
#include "ui/popover/PopoverKeyboardHints.h"

#include <QList>
#include <QWidget>

class HoverButton;
class PopoverController;

// The last row of the popover: the button that adds a command where the popover is, the key hints and the
// quit button.
class PopoverFooterBar : public QWidget, public AppearanceFollower {
    Q_OBJECT

public:
    explicit PopoverFooterBar(PopoverController &controller, QWidget *parent = nullptr);

    HoverButton *addButton() const { return m_add; }
    HoverButton *quitButton() const { return m_quit; }
    KeyboardHintsView *hintsView() const { return m_hints; }
    void applyAppearance(const Appearance &appearance) override;

    // The hints for the state as it is now.
    static QList<PopoverKeyboardHints::Hint> keyboardHints(PopoverController &controller);

private:
    void refresh();
    void refreshHints();

    PopoverController &m_controller;
    HoverButton *m_add;
    KeyboardHintsView *m_hints;
    HoverButton *m_quit;
};
