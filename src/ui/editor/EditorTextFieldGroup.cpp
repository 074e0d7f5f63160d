/*
 * Binds one line edit to one value of the model through the functions in its Spec: typing goes out
 * through edit, and refresh() brings the value back through value.
 */
#include "ui/editor/EditorTextFieldGroup.h"

#include "core/l10n/L10n.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorFieldParts.h"
#include "ui/editor/EditorLook.h"

#include <QVBoxLayout>

using namespace EditorLook;

EditorTextFieldGroup::EditorTextFieldGroup(CommandEditorModel &model, Spec spec, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)), m_field(editorLineEdit(this)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_field);
    m_field->setObjectName(QString::fromLatin1(m_spec.objectName));
    if (m_spec.monospaced)
        m_field->setFont(monospaced(13));
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    // textEdited fires for the user's typing but not for setText, so filling the field from the
    // model does not count as an edit.
    connect(m_field, &QLineEdit::textEdited, &model,
            [this, &model](const QString &text) { m_spec.edit(model, text); });
}

void EditorTextFieldGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QString::fromLatin1(m_spec.labelKey)));
    m_field->setPlaceholderText(L10n::string(QString::fromLatin1(m_spec.placeholderKey)));
    m_field->setAccessibleName(m_label->text());
    setFieldText(m_field, m_spec.value(model));
}
