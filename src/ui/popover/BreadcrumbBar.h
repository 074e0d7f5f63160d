#pragma once

#include "ui/common/Appearance.h"
#include "ui/common/HoverButton.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class PopoverController;
class QHBoxLayout;
class QScrollArea;

// The trail of folders above the list, with its back and run-all buttons. It follows the folder shown and the
// tree by itself; where the user goes from it is its owner's to carry out.
class BreadcrumbBar : public QWidget, public AppearanceFollower {
    Q_OBJECT

public:
    explicit BreadcrumbBar(PopoverController &controller, QWidget *parent = nullptr);

    HoverButton *backButton() const { return m_back; }
    // The root crumb first, then one per folder along the path.
    QList<HoverButton *> crumbs() const;
    // Null while the folder has fewer than two sub-commands.
    HoverButton *runAllButton() const { return m_runAll; }
    void applyAppearance(const Appearance &appearance) override;

Q_SIGNALS:
    void backChosen();
    void rootChosen();
    // The crumb of the folder at `depth` along the path, 0 being the outermost.
    void crumbChosen(qsizetype depth);
    void runAllChosen();

private:
    void refresh();

    PopoverController &m_controller;
    QWidget *m_backSlot;
    HoverButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_trail;
    QPointer<HoverButton> m_runAll;
    QHBoxLayout *m_row;
};
