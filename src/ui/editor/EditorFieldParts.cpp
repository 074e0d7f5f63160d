/*
 * Creates the editor's line edits without a practical length limit and updates their text with
 * signals blocked, leaving equal text untouched.
 */
#include "ui/editor/EditorFieldParts.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <limits>

void setFieldText(QLineEdit *field, const QString &text) {
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

QLineEdit *editorLineEdit(QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}
