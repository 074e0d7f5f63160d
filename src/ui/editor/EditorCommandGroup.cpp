/*
 * Edits the command text and shows which variables the model finds in it. Typing goes to the model
 * through textChanged; refresh() brings back the model's text, the note about removed characters
 * and the variable names. The editor's text is replaced only when it differs from the model's,
 * with signals blocked, so a refresh does not come back as an edit. The chips are rebuilt only
 * when the list of names changes.
 */
#include "ui/editor/EditorCommandGroup.h"

#include "core/l10n/L10n.h"
#include "ui/common/FlowLayout.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// Plain text is forced because QLabel would otherwise guess the format and could read a text with
// tags in it as markup.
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
    VariableChip(const QString &name, QWidget *parent)
        : QLabel(parent), m_full(QStringLiteral("{{") + name + QStringLiteral("}}")) {
        setTextFormat(Qt::PlainText);
        setText(m_full);
        setAccessibleName(m_full);
        setFont(monospaced(11));
        setLevel(this, Level::secondary);
        setContentsMargins(4, 2, 4, 2);
    }

    // Measured from the full text, not from the shown one: a chip that was cut would otherwise ask
    // for its cut width and not grow back. A text 56 pixels wide asks for 56 + 4 + 4 + 1 = 65.
    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        return {fontMetrics().horizontalAdvance(m_full) + margins.left() + margins.right() + 1,
                QLabel::sizeHint().height()};
    }
    // A chip may shrink until just the braces and the ellipsis are left. The min() keeps the
    // minimum from exceeding the preferred width when the full text is the narrower one.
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
        const QString shown =
            fontMetrics().elidedText(m_full, Qt::ElideMiddle, width() - margins.left() - margins.right());
        // Setting the text makes a label ask for a new layout, so it is done only when the cut
        // really changes.
        if (shown != text())
            setText(shown);
    }
    void paintEvent(QPaintEvent *event) override {
        {
            // The inner block ends this painter before QLabel opens its own, since a widget can
            // have just one active painter. The fill comes first so that the text lands on top of
            // it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(path, Theme::subtleFillColor(palette()));
        }
        QLabel::paintEvent(event);
    }

private:
    QString m_full;
};

} // namespace

// Members are initialised in the order the header declares them. m_detectedRow must stay ahead of
// m_chipLayout and m_detected there, because both are built on it.
EditorCommandGroup::EditorCommandGroup(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_editor(new CommandTextEdit(this)), m_hint(captionLine(this, Level::secondary)),
      m_detectedRow(new QWidget(this)), m_chipLayout(new FlowLayout(m_detectedRow, 6, 4)),
      m_detected(captionLine(m_detectedRow, Level::secondary)),
      m_escapeHint(captionLine(this, Level::tertiary)), m_nulNote(captionLine(this, Level::secondary)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_editor);
    layout->addWidget(m_label);
    layout->addWidget(m_editor);
    m_hint->setObjectName(QStringLiteral("editor.variablesHint"));
    layout->addWidget(m_hint);
    m_detected->setWordWrap(false);
    // The caption must remain the first item of this layout: showVariables() keeps item 0 and
    // clears the rest.
    m_chipLayout->addWidget(m_detected);
    layout->addWidget(m_detectedRow);
    m_escapeHint->setObjectName(QStringLiteral("editor.variablesEscapeHint"));
    layout->addWidget(m_escapeHint);
    m_nulNote->setObjectName(QStringLiteral("editor.nulRemovedNote"));
    m_nulNote->setVisible(false);
    layout->addWidget(m_nulNote);
    // textChanged also fires for a refresh; the refresh blocks it, so only typing reaches the model.
    connect(m_editor, &QPlainTextEdit::textChanged, &model,
            [this, &model] { model.setCommand(m_editor->toPlainText()); });
}

void EditorCommandGroup::refresh(const CommandEditorModel &model) {
    m_label->setText(L10n::string(QStringLiteral("editor.field.command")));
    m_editor->setAccessibleName(m_label->text());
    if (const QString shown = m_editor->toPlainText(); shown != model.command()) {
        // Characters the form dropped (NUL) vanish under the cursor; any other new text starts over.
        const int cursor = m_editor->textCursor().position();
        // The NULs before the cursor tell how far it has to move back. With "ab", NUL, "cd" and
        // the cursor at 3, one NUL precedes it, so it lands at 2, still between b and c.
        const QString before = shown.left(cursor);
        const bool dropped = QString(shown).remove(QChar::Null) == model.command();
        const QSignalBlocker blocker(m_editor);
        // setPlainText() also puts the cursor at the start and clears the undo history, which is
        // why equal text is left alone.
        m_editor->setPlainText(model.command());
        if (dropped) {
            QTextCursor place = m_editor->textCursor();
            place.setPosition(cursor - int(before.count(QChar::Null)));
            m_editor->setTextCursor(place);
        }
    }
    m_nulNote->setText(L10n::string(QStringLiteral("editor.field.command.nul_removed")));
    m_nulNote->setVisible(model.removedNulCharacters());
    m_hint->setText(L10n::string(QStringLiteral("editor.variables.hint.v2")));
    m_detected->setText(L10n::string(QStringLiteral("editor.variables.detected")));
    m_escapeHint->setText(L10n::string(QStringLiteral("editor.variables.escape_hint")));
    showVariables(model.variableNames());
}

// Visibility is set before the early return, because the first call with no names matches the
// empty m_shownNames and still has to hide the row.
void EditorCommandGroup::showVariables(const QStringList &names) {
    m_hint->setVisible(names.isEmpty());
    m_detectedRow->setVisible(!names.isEmpty());
    m_escapeHint->setVisible(!names.isEmpty());
    if (names == m_shownNames)
        return;
    m_shownNames = names;
    // The chips follow the "Variables:" text, on as many rows as they need.
    while (m_chipLayout->count() > 1) {
        // takeAt() hands over the layout item but does not delete its widget, so both are deleted
        // here. With two chips the count goes from 3 to 1 in two passes.
        QLayoutItem *item = m_chipLayout->takeAt(1);
        delete item->widget();
        delete item;
    }
    for (const QString &name : names)
        m_chipLayout->addWidget(new VariableChip(name, m_detectedRow));
}
