#pragma once

#include <QLabel>
#include <QWidget>

class CommandEditorModel;
class QPushButton;
class SymbolView;

// The missing-terminal warning, or the Accessibility warning with its button.
class EditorWarningRow : public QWidget {
    Q_OBJECT

public:
    explicit EditorWarningRow(CommandEditorModel &model, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QPushButton *accessibilityButton() const { return m_button; }

private:
    SymbolView *m_icon;
    QLabel *m_text;
    QPushButton *m_button;
};
