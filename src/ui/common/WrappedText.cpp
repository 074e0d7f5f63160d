#include "ui/common/WrappedText.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QScrollBar>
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

QStringList WrappedText::shownLines(int width) const {
    // Laid out only as far as the lines shown, on a part of each paragraph no longer than those lines can
    // hold (a character takes a pixel at least): a long text costs no more than a short one.
    const int lineWidth = std::max(1, width - 2);
    const qsizetype limit = m_maxLines > 0 ? m_maxLines : std::numeric_limits<int>::max();
    const qsizetype bound = m_maxLines > 0 ? (m_maxLines + 1) * qsizetype(lineWidth) + 1 : m_text.size();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetricsF metrics(font());
    QStringList lines;
    // Where the last line shown starts: its paragraph (as far as it can show) and the place in it.
    QString lastParagraph;
    qsizetype lastStart = 0;
    bool more = false;
    for (qsizetype start = 0; start <= m_text.size() && !more;) {
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = m_text.size();
        if (lines.size() == limit) {
            more = true;
            break;
        }
        const QString paragraph = m_text.mid(start, std::min(end - start, bound));
        if (paragraph.isEmpty()) {
            lines.append(QString());
            lastParagraph.clear();
            lastStart = 0;
        }
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = paragraph.isEmpty() ? QTextLine() : layout.createLine(); line.isValid();
             line = layout.createLine()) {
            // A pixel or two narrower than the text's own layout: a line too many, never one too few.
            line.setLineWidth(lineWidth);
            if (lines.size() == limit) {
                more = true;
                break;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
            lastParagraph = paragraph;
            lastStart = line.textStart();
        }
        layout.endLayout();
        start = end + 1;
    }
    if (more) {
        // The last line shown takes the rest of its paragraph, cut with an ellipsis (seen where the text is
        // not selectable; a selectable text keeps all of it, to copy it as it is).
        const QString rest = lastParagraph.size() - lastStart > lines.last().size()
                                 ? lastParagraph.mid(lastStart)
                                 : lines.last() + QStringLiteral("\u2026");
        lines.last() = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
    }
    return lines;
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

void WrappedText::fitHeight() {
    const QMargins margins = contentsMargins();
    const QStringList lines = shownLines(width() - margins.left() - margins.right());
    // A selectable text holds all of it, so that a copy is exact; a label shows just its lines, the last
    // one cut with an ellipsis when more follows.
    const QString shown =
        textInteractionFlags() == Qt::NoTextInteraction ? lines.join(QLatin1Char('\n')) : m_text;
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
