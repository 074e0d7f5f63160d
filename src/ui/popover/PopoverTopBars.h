#pragma once

#include "ui/common/HoverButtonStyle.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class PopoverController;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

// The top of the popover: the header with the application's icon, name and settings button; the trail of
// folders with its back and run-all buttons; the search field. Each follows the state, the store, the scale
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

class BreadcrumbBar : public QWidget {
    Q_OBJECT

public:
    explicit BreadcrumbBar(PopoverController &controller, QWidget *parent = nullptr);

    HoverButton *backButton() const { return m_back; }
    // The root crumb first, then one per folder along the path.
    QList<HoverButton *> crumbs() const;
    // Null while the folder has fewer than two sub-commands.
    HoverButton *runAllButton() const { return m_runAll; }

private:
    void refresh();
    void runAll();

    PopoverController &m_controller;
    QWidget *m_backSlot;
    HoverButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_trail;
    QPointer<HoverButton> m_runAll;
    QHBoxLayout *m_row;
};

class SearchBar : public QWidget {
    Q_OBJECT

public:
    explicit SearchBar(PopoverController &controller, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    HoverButton *clearButton() const { return m_clear; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void followText();
    void applyFocus();

    PopoverController &m_controller;
    QWidget *m_glyph;
    QLineEdit *m_field;
    HoverButton *m_clear;
};
