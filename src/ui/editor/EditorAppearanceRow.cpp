/*
 * Lets the user give a command an icon and a colour, and keeps both controls in step with the
 * model. A pick goes straight to a setter of the model; the controls take their state back in
 * refresh(), which reads the model and does not write to it. The icon menu is refilled when its
 * rows no longer suit the stored name, while the swatches are created once and later just marked
 * as selected or not.
 */
#include "ui/editor/EditorAppearanceRow.h"

#include "core/l10n/L10n.h"
#include "ui/common/Symbols.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// What a screen reader says for a swatch, which shows no text.
QString colorName(const std::optional<CommandColorTag> &tag) {
    if (!tag)
        return L10n::string(QStringLiteral("editor.color.none"));
    // There is no default case, so a compiler can warn when a colour is added to the enum without
    // a name here. A value outside the enum ends at the empty string below.
    switch (*tag) {
    case CommandColorTag::blue:
        return L10n::string(QStringLiteral("editor.color.blue"));
    case CommandColorTag::green:
        return L10n::string(QStringLiteral("editor.color.green"));
    case CommandColorTag::orange:
        return L10n::string(QStringLiteral("editor.color.orange"));
    case CommandColorTag::red:
        return L10n::string(QStringLiteral("editor.color.red"));
    case CommandColorTag::purple:
        return L10n::string(QStringLiteral("editor.color.purple"));
    case CommandColorTag::teal:
        return L10n::string(QStringLiteral("editor.color.teal"));
    case CommandColorTag::pink:
        return L10n::string(QStringLiteral("editor.color.pink"));
    case CommandColorTag::gray:
        return L10n::string(QStringLiteral("editor.color.gray"));
    }
    return {};
}

} // namespace

// The combo box has to exist before the label, because fieldLabel() takes it as an argument. The
// menu's rows and the label's text are left to refresh(), so the row is not ready to show until
// that has run.
EditorAppearanceRow::EditorAppearanceRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(new QComboBox(this)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_icon);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_icon->setObjectName(QStringLiteral("editor.iconPicker"));
    m_icon->setFixedWidth(160);
    row->addWidget(m_icon);

    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(8);
    // "No colour" is an empty optional at the head of the list, so it gets a swatch like the real
    // colours and clears the tag by the same click path.
    QList<std::optional<CommandColorTag>> tags{std::nullopt};
    for (CommandColorTag tag : CommandColorTags::allCases())
        tags.append(tag);
    for (const std::optional<CommandColorTag> &tag : tags) {
        auto *swatch = new ColorSwatch(tag, this);
        swatchRow->addWidget(swatch);
        m_swatches.append(swatch);
        // Clicking the selected colour again keeps it: only "no colour" clears.
        connect(swatch, &ColorSwatch::clicked, &model, [&model, tag] { model.setSelectedColorTag(tag); });
    }
    row->addLayout(swatchRow);
    row->addStretch(1);
    layout->addLayout(row);

    // The first row is added without data, so itemData() gives an invalid QVariant there and the
    // model receives nullopt, meaning automatic. The other rows carry the symbol name as their
    // data.
    connect(m_icon, &QComboBox::activated, &model, [this, &model](int index) {
        const QVariant value = m_icon->itemData(index);
        model.setSelectedIconName(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
}

void EditorAppearanceRow::fillIconPicker(const CommandEditorModel &model) {
    const std::optional<QString> &selected = model.selectedIconName();
    // A stored name outside the twelve is shown as it is, so that nothing replaces it unless the user picks.
    const bool unknown = selected && !CommandEditorModel::iconChoices().contains(*selected);
    // One row for automatic, one for each choice, and one more for an unknown name: with twelve
    // choices that is 13 rows, or 14.
    const int wanted = 1 + int(CommandEditorModel::iconChoices().size()) + (unknown ? 1 : 0);
    // The count alone misses a change from one unknown name to another, which needs 14 rows both
    // times, so the last row's name is compared too.
    if (m_icon->count() != wanted || (unknown && m_icon->itemData(wanted - 1).toString() != *selected)) {
        m_icon->clear();
        m_icon->addItem(QString());
        const QColor tint = Theme::foreground(palette(), Level::primary);
        for (const QString &name : CommandEditorModel::iconChoices())
            m_icon->addItem(Symbols::icon(name, tint), name, name);
        if (unknown)
            m_icon->addItem(Symbols::icon(*selected, tint), *selected, *selected);
    }
    m_icon->setItemText(0, L10n::string(QStringLiteral("editor.field.icon.auto")));
    // An unknown name has its own row by now, so findData() has a row to find for it as well.
    m_icon->setCurrentIndex(selected ? m_icon->findData(*selected) : 0);
}

void EditorAppearanceRow::refresh(const CommandEditorModel &model) {
    const QString text = L10n::string(QStringLiteral("editor.field.appearance"));
    m_label->setText(text);
    m_icon->setAccessibleName(text);
    fillIconPicker(model);
    for (ColorSwatch *swatch : std::as_const(m_swatches)) {
        // Two empty optionals compare equal, so the "no colour" swatch is marked when the model
        // has no tag.
        swatch->setSelected(swatch->tag() == model.selectedColorTag());
        swatch->setAccessibleName(colorName(swatch->tag()));
    }
}
