#pragma once

#include "ui/common/Appearance.h"
#include "ui/common/HoverButton.h"

#include <QWidget>

class PopoverController;
class SearchField;

// The search field, which filters the level shown, with its clear button. It follows the state's search
// text and focus by itself.
class SearchBar : public QWidget, public AppearanceFollower {
    Q_OBJECT

public:
    explicit SearchBar(PopoverController &controller, QWidget *parent = nullptr);

    SearchField *field() const { return m_field; }
    HoverButton *clearButton() const { return m_clear; }
    void applyAppearance(const Appearance &appearance) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void followText();
    void applyFocus();

    PopoverController &m_controller;
    QWidget *m_glyph;
    SearchField *m_field;
    HoverButton *m_clear;
};
