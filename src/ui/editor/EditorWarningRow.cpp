/*
 * Shows the model's current warning as icon, text and, for one kind of warning, a button that
 * calls back into the model. refresh() derives everything from a single reading of the warning, so
 * icon, colour and button agree with each other.
 */
#include "ui/editor/EditorWarningRow.h"

#include "accessibility/Announcer.h"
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

EditorWarningRow::EditorWarningRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(captionSymbol("exclamationmark.triangle.fill", this)), m_text(plainLabel(this)),
      m_button(new QPushButton(this)) {
    auto *layout = bareRow(this, 6);
    m_text->setObjectName(QStringLiteral("editor.warningText"));
    m_text->setFont(textFont(Text::caption2));
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("editor.accessibilityButton"));
    m_button->setFont(textFont(Text::caption));
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    layout->addSpacing(4);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, &model, &CommandEditorModel::requestAccessibility);
}

void EditorWarningRow::refresh(const CommandEditorModel &model) {
    const CommandEditorModel::Warning warning = model.warning();
    setVisible(warning != CommandEditorModel::Warning::none);
    m_text->setText(model.warningText());
    // The text is read back from the label, so it has to be set first. With no warning an empty
    // string is passed, whatever warningText() returned.
    Announcer::follow(m_text, warning == CommandEditorModel::Warning::none ? QString() : m_text->text());
    // A missing terminal is the one case in orange with the triangle; the rest share the secondary
    // colour and the hand.
    const bool missing = warning == CommandEditorModel::Warning::terminalMissing;
    const ThemeColor color = missing ? ThemeColor::named(Theme::NamedColor::orange) : ThemeColor::secondary();
    setTextColor(m_text, color);
    m_icon->setName(missing ? QStringLiteral("exclamationmark.triangle.fill")
                            : QStringLiteral("hand.raised.fill"));
    m_icon->setColor(color);
    // Visible only for the warning that its click can act on.
    m_button->setVisible(warning == CommandEditorModel::Warning::accessibility);
    m_button->setText(L10n::string(QStringLiteral("editor.warning.accessibility_button")));
    m_button->setAccessibleName(m_button->text());
}
