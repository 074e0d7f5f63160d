#pragma once

#include "ui/editor/ColorSwatch.h"

#include <QList>
#include <QWidget>

class CommandEditorModel;
class QComboBox;
class QLabel;

// The icon menu (automatic, the twelve symbols, and a stored name outside them) and the colour swatches.
// Reacts only to the user's picking (activated, clicked), never to its own value changing, so loading a
// session runs none of the rules meant for the user.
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
