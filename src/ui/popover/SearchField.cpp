#include "ui/popover/SearchField.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <cmath>

namespace {

// The line edit's own margins around its line, inside the contents rectangle.
constexpr int horizontalMargin = 2;

// Where the top of a static text of `text` goes in a line of `height` so that its baseline lies where the
// line edit draws its placeholder: centred in the line by the height of the text as laid out, which a
// script drawn in a fallback font (Japanese, Chinese, Korean) makes taller than the field's own font.
qreal placeholderTop(const QString &text, const QFont &font, int height) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return 0;
    // As the painter places a line of text in a rectangle: the font's leading above it, then the line.
    const qreal above = std::ceil(QFontMetricsF(font).leading());
    const qreal baseline = (height - (above + line.ascent() + line.descent())) / 2 + above + line.ascent();
    // A static text keeps its lines' leading above the baseline.
    return baseline - line.ascent() - std::max<qreal>(0, line.leading());
}

} // namespace

SearchField::SearchField(QWidget *parent) : QLineEdit(parent) {}

void SearchField::setHint(const QString &hint) {
    if (m_hint == hint)
        return;
    m_hint = hint;
    m_shown = {};
    update();
}

void SearchField::inputMethodEvent(QInputMethodEvent *event) {
    // Text being composed takes the hint's place as typed text does.
    m_composing = !event->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(event);
}

QRect SearchField::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

void SearchField::paintEvent(QPaintEvent *event) {
    QLineEdit::paintEvent(event);
    if (!m_hint.isEmpty() && text().isEmpty() && !m_composing) {
        const QRect area = textArea();
        const int width = area.width() - 2 * horizontalMargin;
        const QFontMetrics metrics(font());
        if (!(m_shown.font == font()) || m_shown.width != width) {
            m_shown.font = font();
            m_shown.width = width;
            m_shown.height = std::max(metrics.boundingRect(m_hint).height(), metrics.height());
            const QString elided = metrics.elidedText(m_hint, Qt::ElideRight, width);
            m_shown.line.setText(elided);
            m_shown.line.setTextFormat(Qt::PlainText);
            m_shown.line.prepare(QTransform(), font());
            m_shown.top = placeholderTop(elided, font(), m_shown.height);
        }
        // The line edit's line, centred in the text area.
        const int lineTop = area.y() + (area.height() - m_shown.height + 1) / 2;
        const QPointF at(area.x() + horizontalMargin, lineTop + m_shown.top);
        QPainter painter(this);
        painter.setClipRect(area);
        painter.setPen(palette().placeholderText().color());
        painter.drawStaticText(at, m_shown.line);
    }
}
