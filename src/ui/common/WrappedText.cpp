#include "ui/common/WrappedText.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <cmath>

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
    setAccessibleName(text);
    m_shown.clear();
    fitHeight();
}

void WrappedText::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    m_shown.clear();
    fitHeight();
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
}

TextBounds::Wrapping WrappedText::wrapping(int width) const {
    // A pixel or two narrower than the text's own layout: a line too many, never one too few.
    return TextBounds::wrapped(m_text, font(), std::max(1, width - 2),
                               m_maxLines > 0 ? m_maxLines : screenfulLines());
}

QStringList WrappedText::shownLines(int width) const {
    return wrapping(width).lines;
}

int WrappedText::screenfulLines() const {
    // Text without a limit stops where its screen would: no more is ever seen.
    const QScreen *shownOn = screen();
    const qreal lineSpacing = QFontMetricsF(font()).lineSpacing();
    if (!shownOn || lineSpacing <= 0)
        return fallbackLines;
    return std::max(1, int(shownOn->geometry().height() / lineSpacing));
}

int WrappedText::shownLineCount(int width) const {
    return std::max<int>(1, int(shownLines(width).size()));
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

QMimeData *WrappedText::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (m_shown.size() >= m_text.size() || cursor.selectionEnd() < document()->characterCount() - 1)
        return QPlainTextEdit::createMimeDataFromSelection();
    auto *data = new QMimeData;
    data->setText(cursor.selection().toPlainText() + m_text.mid(m_shown.size()));
    return data;
}

void WrappedText::fitHeight() {
    const QMargins margins = contentsMargins();
    const int lineWidth = width() - margins.left() - margins.right();
    const TextBounds::Wrapping wrapped = wrapping(lineWidth);
    const QStringList &lines = wrapped.lines;
    // A label shows just its lines, the last one cut with an ellipsis when more follows. A selectable text
    // holds the text as it stands as far as it shows, and a line more to fill its last line; a copy
    // reaching the end of that takes the rest from the text. It only grows, so that a narrower text keeps
    // its selection.
    QString shown;
    if (textInteractionFlags() == Qt::NoTextInteraction) {
        shown = lines.join(QLatin1Char('\n'));
    } else {
        const qsizetype needed = wrapped.cut ? wrapped.end + TextBounds::lineLimit(lineWidth) : m_text.size();
        shown = m_shown.size() >= needed ? m_shown : TextBounds::head(m_text, needed);
    }
    if (shown != m_shown || document()->isEmpty() != shown.isEmpty()) {
        m_shown = shown;
        setPlainText(shown);
    }
    // Fixed to the lines shown at the current width, so that a layout without height-for-width support
    // (a form row) still gives the text its lines.
    const int height =
        int(std::ceil(QFontMetricsF(font()).lineSpacing() * std::max<qsizetype>(1, lines.size()))) +
        margins.top() + margins.bottom() + 1;
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
    verticalScrollBar()->setValue(0);
}
