/*
 * Builds the editor's header, warning, sub-command, preview and button rows from a few local
 * helpers and a self-painted box. The constructors fix what stays the same: layout, fonts, object
 * names and, where a row has buttons, the connections from their clicks to the model. Translated
 * texts and the model's values arrive only with refresh(), so a row has nothing useful to show
 * until that has run once. A click changes nothing in the row itself; the new state comes back
 * through the next refresh().
 */
#include "ui/editor/EditorRows.h"

#include "core/l10n/L10n.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Symbols.h"
#include "ui/common/WrappedText.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// The layout installs itself on the owner, which therefore must not have a layout yet. Margins are
// zeroed so that a row lines up with its neighbours; a caller wanting some sets them afterwards.
QHBoxLayout *rowLayout(QWidget *owner, int spacing) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A small symbol in front of a line of caption text.
SymbolView *captionSymbol(const char *name, QWidget *parent) {
    return new SymbolView(QString::fromLatin1(name), 11, ThemeColor::secondary(), parent);
}

// A plain-text label: user data never turns into markup.
QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    // Qt's default format guesses whether a text is markup; with this one a name such as <b>x</b>
    // appears with its tags as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Draws its rounded background itself, so that the fill follows the palette at paint time.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint and not kept. setAlphaF replaces the alpha the
        // colour came with, so the fill has 8 % opacity whatever the palette says.
        QColor fill = Theme::foreground(palette(), Level::secondary);
        fill.setAlphaF(0.08f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, fill);
    }
};

} // namespace

// The initialisers depend on the order of the members: m_parentRow must exist before the icon and
// the label that take it as their parent.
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

    // Icon and label sit in a widget of their own, so hiding that one widget removes both and the
    // column closes the gap.
    auto *parentLayout = rowLayout(m_parentRow, 4);
    m_parentLabel->setObjectName(QStringLiteral("editor.parentLabel"));
    m_parentLabel->setFont(textFont(Text::caption));
    parentLayout->addWidget(m_parentIcon, 0, Qt::AlignTop);
    parentLayout->addWidget(m_parentLabel, 1);
    layout->addWidget(m_parentRow);
}

void EditorHeader::refresh(const CommandEditorModel &model) {
    m_title->setText(model.title());
    // No value means there is no parent to name: the row is hidden and its label emptied, so no
    // earlier parent's name lingers.
    const std::optional<QString> parent = model.parentLabel();
    m_parentRow->setVisible(parent.has_value());
    m_parentLabel->setText(parent.value_or(QString()));
}

// The model is taken non-const because the button calls into it; refresh() needs only to read.
EditorWarningRow::EditorWarningRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(captionSymbol("exclamationmark.triangle.fill", this)), m_text(plainLabel(this)),
      m_button(new QPushButton(this)) {
    auto *layout = rowLayout(this, 6);
    m_text->setObjectName(QStringLiteral("editor.warningText"));
    m_text->setFont(textFont(Text::caption2));
    m_text->setWordWrap(true);
    m_button->setObjectName(QStringLiteral("editor.accessibilityButton"));
    m_button->setFont(textFont(Text::caption));
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    // The text takes all spare width and wraps, while the icon stays level with its first line.
    layout->addWidget(m_text, 1);
    layout->addSpacing(4);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, &model, &CommandEditorModel::requestAccessibility);
}

void EditorWarningRow::refresh(const CommandEditorModel &model) {
    const CommandEditorModel::Warning warning = model.warning();
    setVisible(warning != CommandEditorModel::Warning::none);
    m_text->setText(model.warningText());
    // Only terminalMissing gets the orange triangle. Any other value, none included, takes the
    // secondary colour and the hand; for none that does not show, as the row is hidden.
    const bool missing = warning == CommandEditorModel::Warning::terminalMissing;
    const ThemeColor color = missing ? ThemeColor::named(Theme::NamedColor::orange) : ThemeColor::secondary();
    setTextColor(m_text, color);
    m_icon->setName(missing ? QStringLiteral("exclamationmark.triangle.fill")
                            : QStringLiteral("hand.raised.fill"));
    m_icon->setColor(color);
    // The button belongs to the Accessibility warning alone; a missing terminal shows text without
    // an action.
    m_button->setVisible(warning == CommandEditorModel::Warning::accessibility);
    m_button->setText(L10n::string(QStringLiteral("editor.warning.accessibility_button")));
    m_button->setAccessibleName(m_button->text());
}

EditorSubcommandRow::EditorSubcommandRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(captionSymbol("arrow.triangle.branch", this)), m_count(plainLabel(this)),
      m_add(new QPushButton(this)) {
    auto *layout = rowLayout(this, 4);
    // Replaces the zero margins from rowLayout with 2 pixels above and below.
    layout->setContentsMargins(0, 2, 0, 2);
    m_count->setObjectName(QStringLiteral("editor.subcommandCount"));
    m_count->setFont(textFont(Text::caption));
    setLevel(m_count, Level::secondary);
    m_add->setObjectName(QStringLiteral("editor.addSubcommandButton"));
    m_add->setFont(textFont(Text::caption));
    layout->addWidget(m_icon);
    layout->addWidget(m_count);
    // The stretch keeps icon and count at the left and pushes the button to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, &model, &CommandEditorModel::addSubcommand);
}

void EditorSubcommandRow::refresh(const CommandEditorModel &model) {
    const std::optional<QString> count = model.subcommandCountText();
    // Without a count the whole row goes, the add button with it.
    setVisible(count.has_value());
    m_count->setText(count.value_or(QString()));
    m_add->setText(L10n::string(QStringLiteral("editor.subcommands.add")));
    m_add->setAccessibleName(m_add->text());
    // Adding is tied to the same condition as the Save button, so both are enabled or disabled
    // together.
    m_add->setEnabled(model.canSave());
}

// Takes no model, since it forwards no action: the line can be selected but not edited.
EditorPreviewBlock::EditorPreviewBlock(QWidget *parent)
    : QWidget(parent), m_title(plainLabel(this)), m_line(new WrappedText(2, ThemeColor::secondary(), this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title->setFont(textFont(Text::caption2, QFont::Medium));
    setLevel(m_title, Level::secondary);
    layout->addWidget(m_title);

    auto *box = new RoundedBox(this);
    // The line is added to the box's layout, which makes the box its parent in place of the block.
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    m_line->setObjectName(QStringLiteral("editor.previewText"));
    m_line->setFont(monospaced(11));
    // At most two lines, breaking anywhere in a long word; a copy takes the whole line as it runs.
    m_line->setSelectable(true);
    boxLayout->addWidget(m_line);
    layout->addWidget(box);
}

void EditorPreviewBlock::refresh(const CommandEditorModel &model) {
    const QString line = model.previewCommand();
    // An empty command hides title and box together, so no empty box is left standing.
    setVisible(!line.isEmpty());
    m_title->setText(L10n::string(QStringLiteral("editor.preview.title")));
    m_line->setText(line);
    // Reads the title back from the label, so the title must have been set first.
    m_line->setAccessibleDescription(m_title->text());
}

EditorButtonBar::EditorButtonBar(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_cancel(new QPushButton(this)),
      m_save(new HoverButton(HoverProminentButtonStyle{14, 5, 6}, this)) {
    auto *layout = rowLayout(this, 8);
    m_cancel->setObjectName(QStringLiteral("editor.cancelButton"));
    m_save->setObjectName(QStringLiteral("editor.saveButton"));
    // The window's default action: Return anywhere but in the command field, and Ctrl+Return, press it.
    m_save->setFont(m_cancel->font());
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
    // Only Save depends on canSave(); Cancel is left enabled, so an incomplete command can still
    // be abandoned.
    m_save->setEnabled(model.canSave());
}
