#pragma once

#include "core/model/ModelEnums.h"

#include <QWidget>

class HoverButton;
class PopoverOperations;
class QLabel;
class SymbolView;

// What the list region shows for a level without commands: at the top level with ways to fill the tree
// (add, import a project folder, load the examples), inside a folder with the add button only.
class CommandListEmptyState : public QWidget {
    Q_OBJECT

public:
    // The popover's operations must outlive the view; the add button adds to the level shown.
    explicit CommandListEmptyState(PopoverOperations &popover, QWidget *parent = nullptr);

    void setTopLevel(bool topLevel);
    void setScale(UIScale scale);
    void retranslate();
    // Takes the subtitle's colour from the palette now in force.
    void retint();

    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

private:
    PopoverOperations &m_popover;
    bool m_topLevel = true;
    QLabel *m_title;
    QLabel *m_subtitle;
    HoverButton *m_add;
    QWidget *m_topLevelButtons;
    HoverButton *m_importProject;
    HoverButton *m_loadExamples;
};
