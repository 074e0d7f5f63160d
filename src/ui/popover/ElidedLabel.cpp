#include "ui/popover/ElidedLabel.h"

#include "ui/common/TextBounds.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <QHash>

#include <cmath>

namespace {

// The lines laid out lately, by text, width and font. The rows a search shows, the rows it hides again when
// it is cleared or shortened and the rows a scroll brings back mostly show lines shown a moment ago, and
// cutting and laying out a line costs more than drawing it.
class RecentLines {
public:
    static RecentLines &instance() {
        static RecentLines lines;
        return lines;
    }

    QStaticText line(const QString &text, const QFont &font, int width) {
        const Key key = keyOf(text, TextBounds::lineLimit(width), font, width);
        if (const auto found = m_lines.constFind(key); found != m_lines.constEnd())
            return *found;
        QStaticText line(TextBounds::elided(QFontMetricsF(font), text, width));
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), font);
        remember(m_lines, key, line);
        return line;
    }

    qreal advance(const QString &text, const QFont &font) {
        const Key key = keyOf(text, TextBounds::hintLimit, font, -1);
        if (const auto found = m_advances.constFind(key); found != m_advances.constEnd())
            return *found;
        const qreal advance = TextBounds::advance(QFontMetricsF(font), text);
        remember(m_advances, key, advance);
        return advance;
    }

private:
    // Only as much of the text as the line or the width reads, so that a text of megabytes is never read
    // whole to find its line.
    struct Key {
        QString head;
        bool cut;
        QFont font;
        int width;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed) {
            return qHashMulti(seed, key.head, key.cut, key.font, key.width);
        }
    };
    static Key keyOf(const QString &text, qsizetype limit, const QFont &font, int width) {
        Key key{{}, false, font, width};
        key.head = TextBounds::head(text, limit, &key.cut);
        return key;
    }
    // A few screens of rows; beyond that the oldest are as likely to come back as any.
    static constexpr qsizetype limit = 512;

    template <typename Value>
    static void remember(QHash<Key, Value> &hash, const Key &key, const Value &value) {
        if (hash.size() >= limit)
            hash.clear();
        hash.insert(key, value);
    }

    QHash<Key, QStaticText> m_lines;
    QHash<Key, qreal> m_advances;
};

} // namespace

ElidedLabel::ElidedLabel(const ThemeColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_shown.setTextFormat(Qt::PlainText);
}

void ElidedLabel::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    m_shownIsCurrent = false;
    setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const ThemeColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QString ElidedLabel::shownText() const {
    return TextBounds::elided(QFontMetricsF(font()), m_text, width());
}

QSize ElidedLabel::sizeHint() const {
    // Rounded up, so a label given its full width never elides for a fraction of a pixel.
    return {int(std::ceil(RecentLines::instance().advance(m_text, font()))) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(m_color.resolve(palette()));
    // A line break would start a second line, which only the full text layout places as before.
    if (m_text.contains(QLatin1Char('\n'))) {
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
        return;
    }
    if (!m_shownIsCurrent) {
        m_shown = RecentLines::instance().line(m_text, font(), width());
        m_shownIsCurrent = true;
    }
    // Centred as one line of the font, as the text layout centres it.
    painter.drawStaticText(QPointF(0, (height() - QFontMetricsF(font()).height()) / 2), m_shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event) {
    m_shownIsCurrent = false;
    QWidget::resizeEvent(event);
}

void ElidedLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        m_shownIsCurrent = false;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
