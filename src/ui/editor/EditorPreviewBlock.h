/*
 * Pairs a small title with the preview line; refresh must run before there is text to show or
 * copy.
 */
#pragma once

#include <QLabel>
#include <QWidget>

class CommandEditorModel;
class WrappedText;

// The shell line the command would run.
class EditorPreviewBlock : public QWidget {
    Q_OBJECT

public:
    explicit EditorPreviewBlock(QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    WrappedText *line() const { return m_line; }

private:
    QLabel *m_title;
    WrappedText *m_line;
};
