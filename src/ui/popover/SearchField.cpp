#include "ui/popover/SearchField.h"

#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The line edit's own margins around its line, inside the contents rectangle.
constexpr int horizontalMargin = 2;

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
            m_shown.line.setText(metrics.elidedText(m_hint, Qt::ElideRight, width));
            m_shown.line.setTextFormat(Qt::PlainText);
            m_shown.line.prepare(QTransform(), font());
        }
        // The line edit's line, centred in the text area, with the text centred in the line.
        const int lineTop = area.y() + (area.height() - m_shown.height + 1) / 2;
        const QPointF at(area.x() + horizontalMargin, lineTop + (m_shown.height - metrics.height()) / 2.0);
        QPainter painter(this);
        painter.setClipRect(area);
        painter.setPen(palette().placeholderText().color());
        painter.drawStaticText(at, m_shown.line);
    }
}
