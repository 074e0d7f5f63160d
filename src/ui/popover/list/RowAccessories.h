#pragma once

#include "core/model/ModelEnums.h"
#include "ui/popover/list/RowContent.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class HoverButton;
class Keycap;
class SymbolView;

// The trailing slot of a row's title line: the badges, and in their place while the row is hovered, the
// row's buttons. Both layers always count for the size, so the title does not move when they swap.
class RowAccessories : public QWidget {
    Q_OBJECT

public:
    explicit RowAccessories(QWidget *parent = nullptr);

    void setScale(UIScale scale);
    void showBadges(const RowContent::Badges &badges);
    // `name` gives the buttons their per-command object names.
    void showButtons(const QString &name, const RowContent::Buttons &buttons);
    void setHovered(bool hovered);
    // The hint texts are looked up again, as after a change of language.
    void retranslate();

    QWidget *badgeLayer() const { return m_badges; }
    QWidget *buttonLayer() const { return m_buttons; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void browseClicked();
    void moveUpClicked();
    void moveDownClicked();
    void editClicked();
    void deleteClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    HoverButton *makeButton(const QString &symbol, bool destructive, void (RowAccessories::*clicked)());
    void placeLayers();

    QWidget *m_badges;
    QWidget *m_buttons;
    SymbolView *m_confirmation;
    ElidedLabel *m_variables;
    QWidget *m_subcommands;
    SymbolView *m_subcommandSymbol;
    ElidedLabel *m_subcommandCount;
    ElidedLabel *m_terminal;
    SymbolView *m_mode;
    Keycap *m_keycap;
    HoverButton *m_browse;
    HoverButton *m_moveUp;
    HoverButton *m_moveDown;
    HoverButton *m_edit;
    HoverButton *m_delete;
    qreal m_buttonSize = 26;
    // The row name and buttons last shown; none before the first.
    std::optional<QString> m_buttonsName;
    RowContent::Buttons m_shownButtons;
    // The badges last shown; none before the first.
    std::optional<RowContent::Badges> m_shownBadges;
};
