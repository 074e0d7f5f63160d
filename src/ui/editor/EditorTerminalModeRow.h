#pragma once

#include "core/model/ModelEnums.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class CommandEditorModel;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;

// The terminal menu and, where the terminal offers two modes or more, the mode segments.
// Reacts only to the user's picking (activated, clicked), never to its own value changing, so loading a
// session runs none of the rules meant for the user.
class EditorTerminalModeRow : public QWidget {
    Q_OBJECT

public:
    explicit EditorTerminalModeRow(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QComboBox *terminalPicker() const { return m_terminal; }
    // The mode segments on offer now, in order.
    QList<QAbstractButton *> modeButtons() const;
    // Where Tab goes after the last mode segment; the segments are remade with the terminal and put
    // between the picker and this widget each time.
    void setTabSuccessor(QWidget *successor) { m_tabSuccessor = successor; }

private:
    void rebuildModes(const CommandEditorModel &model);

    QLabel *m_terminalLabel;
    QComboBox *m_terminal;
    QWidget *m_modeColumn;
    QLabel *m_modeLabel;
    QWidget *m_segments;
    QHBoxLayout *m_segmentLayout;
    QButtonGroup *m_modeGroup;
    QList<ExecutionMode> m_shownModes;
    QWidget *m_tabSuccessor = nullptr;
};
