/*
 * Offers the two ways to end an edit and hands both clicks to the model, which decides what saving
 * and cancelling do. The way back is refresh(), which sets the texts in the current language and
 * enables Save according to the model; it has to run after a change that affects canSave(), or the
 * button keeps its old state.
 */
#include "ui/editor/EditorButtonBar.h"

#include "core/l10n/L10n.h"
#include "ui/common/BareRow.h"
#include "ui/common/HoverButton.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace EditorLook;

EditorButtonBar::EditorButtonBar(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_cancel(new QPushButton(this)),
      m_save(new HoverButton(HoverProminentButtonStyle{14, 5, 6}, this)) {
    auto *layout = bareRow(this, 8);
    m_cancel->setObjectName(QStringLiteral("editor.cancelButton"));
    m_save->setObjectName(QStringLiteral("editor.saveButton"));
    // The window's default action: Return anywhere but in the command field, and Ctrl+Return, press it.
    m_save->setFont(m_cancel->font());
    // Save is drawn in its own style, so it borrows Cancel's font and takes Cancel's height as its
    // minimum to keep the two in line.
    m_save->setMinimumHeight(m_cancel->sizeHint().height());
    layout->addWidget(m_cancel);
    layout->addStretch(1);
    layout->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, &model, &CommandEditorModel::cancel);
    connect(m_save, &HoverButton::clicked, &model, &CommandEditorModel::save);
}

void EditorButtonBar::refresh(const CommandEditorModel &model) {
    m_cancel->setText(L10n::string(QStringLiteral("editor.button.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_save->setText(L10n::string(QStringLiteral("editor.button.save")));
    m_save->setAccessibleName(m_save->text());
    m_save->setEnabled(model.canSave());
}
