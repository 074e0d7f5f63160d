/*
 * Builds the text inputs of the editor form: simple one-line fields, the command with its
 * variables, and the working directory. They share one cycle: an edit by the user calls a setter
 * of the model, and refresh() copies the model's state and the translated texts back into the
 * widgets. Text is written back only when it differs, with signals blocked, so the cycle does not
 * feed itself and the cursor stays put while the user types.
 */
#include "ui/editor/EditorFields.h"

#include "core/l10n/L10n.h"
#include "ui/common/FlowLayout.h"
#include "ui/common/HoverButton.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// Makes the small wrapping lines under the command field. The format is fixed to plain text, so a
// tag-like piece of a translation appears as typed.
QLabel *captionLine(QWidget *parent, Level level) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(Text::caption2));
    label->setWordWrap(true);
    setLevel(label, level);
    return label;
}

// One "{{name}}" on a faint rounded field; the name is shown exactly as written, cut with an ellipsis when
// the row has no room for all of it.
class VariableChip : public QLabel {
public:
    // The accessible name is set once from the full text, so a screen reader still gets the whole
    // name after the visible text has been cut.
    VariableChip(const QString &name, QWidget *parent)
        : QLabel(parent), m_full(QStringLiteral("{{") + name + QStringLiteral("}}")) {
        setTextFormat(Qt::PlainText);
        setText(m_full);
        setAccessibleName(m_full);
        setFont(monospaced(11));
        setLevel(this, Level::secondary);
        setContentsMargins(4, 2, 4, 2);
    }

    // The width is that of the uncut text plus the margins and one spare pixel. At 80 pixels of
    // text the chip asks for 89; resizeEvent() then takes off 8 for the margins and has 81 left,
    // enough to show it whole.
    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right() + 1,
                QLabel::sizeHint().height()};
    }
    // The least width leaves room for "{{…}}", so the braces still mark a heavily cut chip as a
    // variable. A full text narrower than that keeps its own width as the minimum.
    QSize minimumSizeHint() const override {
        const QString least = QStringLiteral("{{\u2026}}");
        const QMargins margins = contentsMargins();
        return {std::min(sizeHint().width(),
                         fontMetrics().horizontalAdvance(least) + margins.left() + margins.right() + 1),
                QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QMargins margins = contentsMargins();
        // The cut starts from m_full each time, so a chip that becomes wider regains the letters
        // it had lost. Cutting in the middle keeps both pairs of braces.
        const QString shown =
            fontMetrics().elidedText(m_full, Qt::ElideMiddle, width() - margins.left() - margins.right());
        if (shown != text())
            setText(shown);
    }
    void paintEvent(QPaintEvent *event) override {
        {
            // This painter must be finished before the base class paints the text, because Qt does
            // not allow two active painters on one widget; the enclosing block sees to that.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(path, Theme::subtleFillColor(palette()));
        }
        QLabel::paintEvent(event);
    }

private:
    // The uncut text, from which the width and each new cut are worked out; text() may hold a
    // shortened form.
    QString m_full;
};

} // namespace

// Calling setText() with equal text would still move the cursor to the end and drop the undo
// history, hence the comparison. The blocker keeps textChanged from reaching listeners for a
// change the user did not make.
void setFieldText(QLineEdit *field, const QString &text) {
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

// One class serves several fields: the spec supplies the object name, the text keys and the two
// functions that read and write the model. The parameter is moved into m_spec, so the body must
// use the member and not the emptied parameter.
EditorTextFieldGroup::EditorTextFieldGroup(CommandEditorModel &model, Spec spec, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec)), m_field(new QLineEdit(this)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_field);
    m_field->setObjectName(QString::fromLatin1(m_spec.objectName));
    if (m_spec.monospaced)
        m_field->setFont(monospaced(13));
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    // The handler runs long after construction, so it captures this and reads the function from
    // m_spec, which lives as long as the field's parent.
    connect(m_field, &QLineEdit::textEdited, &model,
            [this, &model](const QString &text) { m_spec.edit(model, text); });
}

void EditorTextFieldGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QString::fromLatin1(m_spec.labelKey)));
    m_field->setPlaceholderText(L10n::string(QString::fromLatin1(m_spec.placeholderKey)));
    m_field->setAccessibleName(m_label->text());
    // The spec's value() must read the same property that its edit() writes; otherwise a refresh
    // would replace what the user has just typed.
    setFieldText(m_field, m_spec.value(model));
}

CommandTextEdit::CommandTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("editor.commandEditor"));
    setTabChangesFocus(true);
    setFont(monospaced(12));
    setFixedHeight(82);
    document()->setDocumentMargin(6);
    // A fixed example, the same in every language.
    setPlaceholderText(QCoreApplication::translate("CommandEditor", "npm run dev"));
}

// The chip layout and the caption are both built on m_detectedRow, so that member has to be
// declared, and thereby initialised, before them.
EditorCommandGroup::EditorCommandGroup(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_editor(new CommandTextEdit(this)), m_hint(captionLine(this, Level::secondary)),
      m_detectedRow(new QWidget(this)), m_chipLayout(new FlowLayout(m_detectedRow, 6, 4)),
      m_detected(captionLine(m_detectedRow, Level::secondary)),
      m_escapeHint(captionLine(this, Level::tertiary)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_editor);
    layout->addWidget(m_label);
    layout->addWidget(m_editor);
    m_hint->setObjectName(QStringLiteral("editor.variablesHint"));
    layout->addWidget(m_hint);
    // The caption shares its line with the chips, so it must not wrap as the hints do. It is also
    // item 0 of the layout, which showVariables() relies on.
    m_detected->setWordWrap(false);
    m_chipLayout->addWidget(m_detected);
    layout->addWidget(m_detectedRow);
    m_escapeHint->setObjectName(QStringLiteral("editor.variablesEscapeHint"));
    layout->addWidget(m_escapeHint);
    // textChanged also fires for a refresh; the refresh blocks it, so only typing reaches the model.
    connect(m_editor, &QPlainTextEdit::textChanged, &model,
            [this, &model] { model.setCommand(m_editor->toPlainText()); });
}

void EditorCommandGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QStringLiteral("editor.field.command")));
    m_editor->setAccessibleName(m_label->text());
    // While the user types, the model normally holds the same text already and nothing is
    // replaced. A different text, such as that of another command, starts with the cursor at the
    // beginning and an empty undo history.
    if (m_editor->toPlainText() != model.command()) {
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(model.command());
    }
    m_hint->setText(L10n::string(QStringLiteral("editor.variables.hint.v2")));
    m_detected->setText(L10n::string(QStringLiteral("editor.variables.detected")));
    m_escapeHint->setText(L10n::string(QStringLiteral("editor.variables.escape_hint")));
    // The names come from the model, so they are shown last, once the editor holds the text they
    // belong to.
    showVariables(model.variableNames());
}

// Shows either the hint on writing a variable or the detected names with the escape hint, not
// both. The visibility is settled first because unchanged names, including the empty list at the
// start, return early.
void EditorCommandGroup::showVariables(const QStringList &names) {
    m_hint->setVisible(names.isEmpty());
    m_detectedRow->setVisible(!names.isEmpty());
    m_escapeHint->setVisible(!names.isEmpty());
    if (names == m_shownNames)
        return;
    m_shownNames = names;
    // The chips follow the "Variables:" text, on as many rows as they need.
    while (m_chipLayout->count() > 1) {
        // Taking the item out first leaves the layout with no reference to the chip about to be
        // deleted. Index 1 is right on each pass, since the later items move up.
        QLayoutItem *item = m_chipLayout->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (const QString &name : names)
        m_chipLayout->addWidget(new VariableChip(name, m_detectedRow));
}

// The label is created in the body because it needs the finished field; the other widgets come
// from the initialiser list.
EditorDirectoryGroup::EditorDirectoryGroup(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)),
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
    // Only the field has a stretch factor, so the buttons keep their own widths when the window
    // gives more room.
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    row->addWidget(m_choose);
    layout->addLayout(row);

    connect(m_field, &QLineEdit::textEdited, &model, &CommandEditorModel::setWorkingDirectory);
    // Clearing goes through the model, so the field empties and the button hides when refresh()
    // next runs, not in the click itself.
    connect(m_clear, &HoverButton::clicked, &model, &CommandEditorModel::clearDirectory);
    connect(m_choose, &QPushButton::clicked, &model, &CommandEditorModel::chooseDirectory);
}

void EditorDirectoryGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QStringLiteral("editor.field.directory")));
    m_field->setAccessibleName(m_label->text());
    m_field->setPlaceholderText(model.directoryPlaceholder());
    // This is how a path from the folder dialog reaches the field. The text the user is typing is
    // equal to the model's and stays untouched.
    setFieldText(m_field, model.workingDirectory());
    const QString clearHelp = L10n::string(QStringLiteral("editor.field.directory.clear_help"));
    m_clear->setToolTip(clearHelp);
    m_clear->setAccessibleName(clearHelp);
    // The button takes part in the row only while the model says there is something to clear.
    m_clear->setVisible(model.showsClearDirectory());
    m_choose->setText(L10n::string(QStringLiteral("editor.field.directory.choose")));
    m_choose->setAccessibleName(m_choose->text());
}
