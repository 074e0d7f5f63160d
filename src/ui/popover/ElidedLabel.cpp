#include "ui/popover/ElidedLabel.h"

#include "ui/common/TextBounds.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QStaticText>

#include <cmath>

namespace {

// The lines drawn lately, by text, size, font and colour, and the widths of texts. The rows a search shows,
// the rows it hides again when it is cleared or shortened and the rows a scroll brings back mostly show
// lines shown a moment ago, and cutting, laying out and drawing a line costs more than copying it.
class RecentLines {
public:
    static RecentLines &instance() {
        static RecentLines lines;
        return lines;
    }

    // The line as a picture of the label's height, its text drawn where the label would draw it. Copying a
    // picture costs a fraction of drawing its glyphs one by one, and a list draws the same lines again and
    // again as a search narrows and is cleared.
    QPixmap line(const QString &text, const QFont &font, QSize size, const QColor &color, qreal ratio) {
        const Key key = keyOf(text, TextBounds::lineLimit(size.width()), font, size, color.rgba(), ratio);
        if (const QPixmap *found = m_lines.object(key))
            return *found;
        QStaticText line(TextBounds::elided(QFontMetricsF(font), text, size.width()));
        line.setTextFormat(Qt::PlainText);
        line.prepare(QTransform(), font);
        // A glyph may reach a little past the advance; never past the label.
        const int width = std::min(size.width(), int(std::ceil(line.size().width())) + 2);
        QPixmap picture;
        if (width > 0 && size.height() > 0) {
            picture = QPixmap(QSizeF(QSizeF(width, size.height()) * ratio).toSize());
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setFont(font);
            painter.setPen(color);
            // Centred as one line of the font, as the text layout centres it.
            painter.drawStaticText(QPointF(0, (size.height() - QFontMetricsF(font).height()) / 2), line);
        }
        const qsizetype kilobytes = qsizetype(picture.width()) * picture.height() * 4 / 1024;
        m_lines.insert(key, new QPixmap(picture), std::max<qsizetype>(1, kilobytes));
        return picture;
    }

    qreal advance(const QString &text, const QFont &font) {
        const Key key = keyOf(text, TextBounds::hintLimit, font, {-1, -1}, 0, 1);
        if (const auto found = m_advances.constFind(key); found != m_advances.constEnd())
            return *found;
        const qreal advance = TextBounds::advance(QFontMetricsF(font), text);
        // A few screens of rows; beyond that the oldest are as likely to come back as any.
        if (m_advances.size() >= 512)
            m_advances.clear();
        m_advances.insert(key, advance);
        return advance;
    }

private:
    // Only as much of the text as the line or the width reads, so that a text of megabytes is never read
    // whole to find its line.
    struct Key {
        QString head;
        bool cut;
        QFont font;
        QSize size;
        QRgb color;
        qreal ratio;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed) {
            return qHashMulti(seed, key.head, key.cut, key.font, key.size.width(), key.size.height(),
                              key.color, key.ratio);
        }
    };
    static Key keyOf(const QString &text, qsizetype limit, const QFont &font, QSize size, QRgb color,
                     qreal ratio) {
        Key key{{}, false, font, size, color, ratio};
        key.head = TextBounds::head(text, limit, &key.cut);
        return key;
    }

    // Pictures of a few screens of rows, in kilobytes.
    QCache<Key, QPixmap> m_lines{4096};
    QHash<Key, qreal> m_advances;
};

} // namespace

ElidedLabel::ElidedLabel(const ThemeColor &color, QWidget *parent) : QWidget(parent), m_color(color) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    m_shownIsCurrent = false;
    setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
    // A layout reads no width from a label whose width it ignores, and the height comes from the font alone:
    // the rows of a list change their texts at every key without laying themselves out again.
    if (sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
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
    const QColor color = m_color.resolve(palette());
    // A line break would start a second line, which only the full text layout places as before.
    if (m_text.contains(QLatin1Char('\n'))) {
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (!m_shownIsCurrent || m_shownColor != color || m_shownRatio != ratio) {
        m_shown = RecentLines::instance().line(m_text, font(), size(), color, ratio);
        m_shownColor = color;
        m_shownRatio = ratio;
        m_shownIsCurrent = true;
    }
    painter.drawPixmap(0, 0, m_shown);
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
