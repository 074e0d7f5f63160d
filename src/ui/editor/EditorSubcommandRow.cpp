/*
 * Shows how many sub-commands the edited command has, beside a button that asks the model for
 * another. The constructor sets up what is fixed, and refresh() fills in texts, visibility and the
 * enabled state, so it must run before the row is of use.
 */
#include "ui/editor/EditorSubcommandRow.h"

#include "core/l10n/L10n.h"
#include "ui/common/BareRow.h"
#include "ui/common/Symbols.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"
#include "ui/editor/EditorRowParts.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace EditorLook;
using namespace EditorRowParts;

EditorSubcommandRow::EditorSubcommandRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(captionSymbol("arrow.triangle.branch", this)), m_count(plainLabel(this)),
      m_add(new QPushButton(this)) {
    auto *layout = bareRow(this, 4);
    // Replaces the margins bareRow left, so it has to come after that call.
    layout->setContentsMargins(0, 2, 0, 2);
    m_count->setObjectName(QStringLiteral("editor.subcommandCount"));
    m_count->setFont(textFont(Text::caption));
    setLevel(m_count, Level::secondary);
    m_add->setObjectName(QStringLiteral("editor.addSubcommandButton"));
    m_add->setFont(textFont(Text::caption));
    layout->addWidget(m_icon);
    layout->addWidget(m_count);
    layout->addStretch(1);
    layout->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, &model, &CommandEditorModel::addSubcommand);
}

void EditorSubcommandRow::refresh(const CommandEditorModel &model) {
    const std::optional<QString> count = model.subcommandCountText();
    // No count hides the add button too, as it lives in this row.
    setVisible(count.has_value());
    m_count->setText(count.value_or(QString()));
    m_add->setText(L10n::string(QStringLiteral("editor.subcommands.add")));
    m_add->setAccessibleName(m_add->text());
    m_add->setEnabled(model.canSave());
}
