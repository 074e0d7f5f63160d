/*
 * Builds the editor's title with a caption row for the parent beneath it, and fills both from the
 * model. The constructor sets up layout, fonts and object names but no text, so the header stays
 * blank until refresh has run once. A later change in the model shows after the next refresh.
 */
#include "ui/editor/EditorHeader.h"

#include "core/l10n/L10n.h"
#include "ui/common/BareRow.h"
#include "ui/common/Symbols.h"
#include "ui/common/WrappedText.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"
#include "ui/editor/EditorRowParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace EditorLook;
using namespace EditorRowParts;

EditorHeader::EditorHeader(QWidget *parent)
    : QWidget(parent), m_title(plainLabel(this)), m_parentRow(new QWidget(this)),
      m_parentIcon(captionSymbol("arrow.triangle.branch", m_parentRow)),
      m_parentLabel(new WrappedText(2, ThemeColor::secondary(), m_parentRow)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_title->setObjectName(QStringLiteral("editor.title"));
    m_title->setFont(textFont(Text::title3, QFont::DemiBold));
    layout->addWidget(m_title);

    auto *parentLayout = bareRow(m_parentRow, 4);
    m_parentLabel->setObjectName(QStringLiteral("editor.parentLabel"));
    m_parentLabel->setFont(textFont(Text::caption));
    parentLayout->addWidget(m_parentIcon, 0, Qt::AlignTop);
    parentLayout->addWidget(m_parentLabel, 1);
    layout->addWidget(m_parentRow);
}

void EditorHeader::refresh(const CommandEditorModel &model) {
    m_title->setText(model.title());
    const std::optional<QString> parent = model.parentLabel();
    // Hiding the row rather than emptying its label takes the icon away too and leaves no gap,
    // since a box layout skips hidden widgets.
    m_parentRow->setVisible(parent.has_value());
    m_parentLabel->setText(parent.value_or(QString()));
}
