#include "ui/common/WrappedText.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <cmath>
#include <limits>

WrappedText::WrappedText(int maxLines, const ThemeColor &color, QWidget *parent)
    : QPlainTextEdit(parent), m_maxLines(maxLines), m_color(color) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSelectable(false);
    applyColor();
}

void WrappedText::setColor(const ThemeColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void WrappedText::applyColor() {
    // Resolved from the palette the text would have by itself, so that a change of the desktop's palette
    // resolves the colour anew rather than from the colour set before.
    m_applyingColor = true;
    QPalette palette = this->palette();
    const QColor resolved = m_color.resolve(QApplication::palette(this));
    palette.setColor(QPalette::Text, resolved);
    palette.setColor(QPalette::WindowText, resolved);
    setPalette(palette);
    m_applyingColor = false;
}

void WrappedText::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    setPlainText(text);
    setAccessibleName(text);
    fitHeight();
}

void WrappedText::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

int WrappedText::shownLineCount(int width) const {
    // Laid out only as far as the lines shown: a long text costs no more than a short one.
    int count = 0;
    const qsizetype limit = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QTextBlock block = document()->begin(); block.isValid() && count < limit; block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid() && count < limit;
             line = layout.createLine()) {
            // A pixel or two narrower than the text's own layout: a line too many, never one too few.
            line.setLineWidth(std::max(1, width - 2));
            ++count;
        }
        layout.endLayout();
    }
    return std::max(1, count);
}

int WrappedText::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int lines = shownLineCount(width - margins.left() - margins.right());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * lines)) + margins.top() + margins.bottom() + 1;
}

QSize WrappedText::sizeHint() const {
    // As wide as the place it is given; the height follows the width.
    const int width = QPlainTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize WrappedText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, heightForWidth(fontMetrics().averageCharWidth() * 4)};
}

void WrappedText::resizeEvent(QResizeEvent *event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        fitHeight();
}

void WrappedText::changeEvent(QEvent *event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
    else if (event->type() == QEvent::PaletteChange && !m_applyingColor)
        applyColor();
}

void WrappedText::wheelEvent(QWheelEvent *event) {
    event->ignore();
}

void WrappedText::fitHeight() {
    // Fixed to the lines shown at the current width, so that a layout without height-for-width support
    // (a form row) still gives the text its lines.
    const int height = heightForWidth(width());
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
    verticalScrollBar()->setValue(0);
}
