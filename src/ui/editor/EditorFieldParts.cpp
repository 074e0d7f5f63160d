#include "ui/editor/EditorFieldParts.h"

#include <QLineEdit>
#include <QSignalBlocker>

void setFieldText(QLineEdit *field, const QString &text) {
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}
