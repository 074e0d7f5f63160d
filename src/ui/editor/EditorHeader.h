/*
 * Shows a title and an optional parent row; the model comes in with refresh and is not kept
 * between calls.
 */
#pragma once

#include <QLabel>
#include <QWidget>

class CommandEditorModel;
class SymbolView;
class WrappedText;

// The title and, under a parent, "Sub-command of …".
class EditorHeader : public QWidget {
    Q_OBJECT

public:
    explicit EditorHeader(QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);

private:
    QLabel *m_title;
    QWidget *m_parentRow;
    SymbolView *m_parentIcon;
    WrappedText *m_parentLabel;
};
