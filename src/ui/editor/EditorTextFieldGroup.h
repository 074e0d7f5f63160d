/*
 * Declares a labelled text field that knows nothing of the value it edits; a Spec supplies the
 * names, keys and accessors.
 */
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class CommandEditorModel;

// A label over a one-line field: the name and the tmux target.
class EditorTextFieldGroup : public QWidget {
    Q_OBJECT

public:
    struct Spec {
        // Only the pointers are kept, and the two keys are read at each refresh, so the strings
        // must outlive the widget.
        const char *objectName;
        const char *labelKey;
        const char *placeholderKey;
        bool monospaced = false;
        std::function<QString(const CommandEditorModel &)> value;
        std::function<void(CommandEditorModel &, const QString &)> edit;
    };

    EditorTextFieldGroup(CommandEditorModel &model, Spec spec, QWidget *parent = nullptr);
    void refresh(const CommandEditorModel &model);
    QLineEdit *field() const { return m_field; }

private:
    Spec m_spec;
    QLabel *m_label;
    QLineEdit *m_field;
};
