/*
 * Edits the working directory by typing, clearing or choosing a folder. Each of the three calls
 * the model, and none of the handlers writes to the field itself: a cleared or chosen path appears
 * when refresh() copies the model's value into it.
 */
#include "ui/editor/EditorDirectoryGroup.h"

#include "core/l10n/L10n.h"
#include "ui/common/HoverButton.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorFieldParts.h"
#include "ui/editor/EditorLook.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorLook;

EditorDirectoryGroup::EditorDirectoryGroup(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_field(editorLineEdit(this)),
      m_clear(new HoverButton(HoverIconButtonStyle::standard(22), this)), m_choose(new QPushButton(this)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_field);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_field->setObjectName(QStringLiteral("editor.directoryField"));
    m_field->setFont(monospaced(12));
    m_clear->setObjectName(QStringLiteral("editor.clearDirectoryButton"));
    m_clear->setSymbol(QStringLiteral("xmark.circle.fill"));
    m_clear->setSymbolSize(14);
    m_clear->setForeground(ThemeColor::secondary());
    m_choose->setObjectName(QStringLiteral("editor.chooseDirectoryButton"));
    // The stretch gives the spare width to the field, which also takes over the clear button's
    // place while that is hidden.
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    row->addWidget(m_choose);
    layout->addLayout(row);

    // textEdited is not emitted by setText(), so a path that refresh() puts into the field is not
    // sent back to the model.
    connect(m_field, &QLineEdit::textEdited, &model, &CommandEditorModel::setWorkingDirectory);
    connect(m_clear, &HoverButton::clicked, &model, &CommandEditorModel::clearDirectory);
    connect(m_choose, &QPushButton::clicked, &model, &CommandEditorModel::chooseDirectory);
}

void EditorDirectoryGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QStringLiteral("editor.field.directory")));
    m_field->setAccessibleName(m_label->text());
    // The placeholder comes from the model and not from a fixed key, so it is read again on each
    // refresh.
    m_field->setPlaceholderText(model.directoryPlaceholder());
    setFieldText(m_field, model.workingDirectory());
    const QString clearHelp = L10n::string(QStringLiteral("editor.field.directory.clear_help"));
    m_clear->setToolTip(clearHelp);
    m_clear->setAccessibleName(clearHelp);
    m_clear->setVisible(model.showsClearDirectory());
    m_choose->setText(L10n::string(QStringLiteral("editor.field.directory.choose")));
    m_choose->setAccessibleName(m_choose->text());
}
