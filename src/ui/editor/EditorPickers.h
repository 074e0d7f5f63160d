#pragma once

#include "core/model/ModelEnums.h"

#include <QAbstractButton>
#include <QList>
#include <QRadioButton>
#include <QWidget>

#include <optional>

class CommandEditorModel;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;

// The pickers of the editor. Each reacts only to the user's picking (activated, clicked), never to its
// own value changing, so loading a session runs none of the rules meant for the user.

// The terminal menu and, where the terminal offers two modes or more, the mode segments.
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

// A 16-point round colour swatch; the selected one carries a check mark. A radio button, so that the
// swatches read as one choice and the arrow keys move it.
class ColorSwatch : public QRadioButton {
    Q_OBJECT

public:
    // No tag: the "no colour" swatch.
    ColorSwatch(std::optional<CommandColorTag> tag, QWidget *parent = nullptr);
    const std::optional<CommandColorTag> &tag() const { return m_tag; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return {16, 16}; }

protected:
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    std::optional<CommandColorTag> m_tag;
};

// The icon menu (automatic, the twelve symbols, and a stored name outside them) and the colour swatches.
class EditorAppearanceRow : public QWidget {
    Q_OBJECT

public:
    explicit EditorAppearanceRow(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QComboBox *iconPicker() const { return m_icon; }
    const QList<ColorSwatch *> &swatches() const { return m_swatches; }

private:
    void fillIconPicker(const CommandEditorModel &model);

    QLabel *m_label;
    QComboBox *m_icon;
    QList<ColorSwatch *> m_swatches;
};
