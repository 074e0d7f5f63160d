/*
 * Shows the model's preview command in a tinted, rounded box under a small title. The constructor
 * builds the box and refresh supplies the texts, hiding the whole block when there is no command
 * to preview.
 */
#include "ui/editor/EditorPreviewBlock.h"

#include "core/l10n/L10n.h"
#include "ui/common/WrappedText.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"
#include "ui/editor/EditorRowParts.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace EditorLook;
using namespace EditorRowParts;

namespace {

// Draws its rounded background itself, so that the fill follows the palette at paint time.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The alpha is replaced, not multiplied, so the tint has 8 percent opacity whatever the
        // grey's own alpha is.
        QColor fill = Theme::foreground(palette(), Level::secondary);
        fill.setAlphaF(0.08f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, fill);
    }
};

} // namespace

EditorPreviewBlock::EditorPreviewBlock(QWidget *parent)
    : QWidget(parent), m_title(plainLabel(this)), m_line(new WrappedText(2, ThemeColor::secondary(), this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title->setFont(textFont(Text::caption2, QFont::Medium));
    setLevel(m_title, Level::secondary);
    layout->addWidget(m_title);

    auto *box = new RoundedBox(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    m_line->setObjectName(QStringLiteral("editor.previewText"));
    m_line->setFont(monospaced(11));
    // At most two lines, breaking anywhere in a long word; a copy takes the whole line as it runs.
    m_line->setSelectable(true);
    // Adding the line to this layout moves it from the block to the box, which then owns it and
    // draws behind it.
    boxLayout->addWidget(m_line);
    layout->addWidget(box);
}

void EditorPreviewBlock::refresh(const CommandEditorModel &model) {
    const QString line = model.previewCommand();
    setVisible(!line.isEmpty());
    m_title->setText(L10n::string(QStringLiteral("editor.preview.title")));
    m_line->setText(line);
    // Taken from the title label, so it has to follow the title's setText or a screen reader would
    // get the old text.
    m_line->setAccessibleDescription(m_title->text());
}
