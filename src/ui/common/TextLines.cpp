#include "ui/common/TextLines.h"

#include "ui/common/TextBounds.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <cmath>

namespace {

// Only as much of the text as the line or the width reads, so that a text of megabytes is never read whole
// to find its line.
struct Key {
    QString head;
    bool cut;
    QFont font;
    QSize size;
    QRgb color;
    qreal ratio;
    bool centred;
    friend bool operator==(const Key &, const Key &) = default;
    friend size_t qHash(const Key &key, size_t seed) {
        return qHashMulti(seed, key.head, key.cut, key.font, key.size.width(), key.size.height(), key.color,
                          key.ratio, key.centred);
    }
};

Key keyOf(const QString &text, qsizetype limit, const QFont &font, QSize size = {-1, -1}, QRgb color = 0,
          qreal ratio = 1, bool centred = false) {
    Key key{{}, false, font, size, color, ratio, centred};
    key.head = TextBounds::line(text, limit, &key.cut);
    return key;
}

// Pictures of a few screens of rows, in kilobytes; the least recently shown go first.
QCache<Key, QPixmap> &pictures() {
    static QCache<Key, QPixmap> cache(4096);
    return cache;
}

QHash<Key, qreal> &advances() {
    static QHash<Key, qreal> hash;
    return hash;
}

} // namespace

qreal TextLines::advance(const QString &text, const QFont &font) {
    const Key key = keyOf(text, TextBounds::hintLimit, font);
    QHash<Key, qreal> &known = advances();
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    const qreal advance = TextBounds::advance(QFontMetricsF(font), text);
    // A few screens of rows; beyond that the oldest are as likely to come back as any.
    if (known.size() >= 512)
        known.clear();
    known.insert(key, advance);
    return advance;
}

QPixmap TextLines::picture(const QString &text, const QFont &font, QSize size, const QColor &color,
                           qreal ratio, Qt::Alignment alignment) {
    const bool centred = alignment.testFlag(Qt::AlignHCenter);
    const Key key =
        keyOf(text, TextBounds::lineLimit(size.width()), font, size, color.rgba(), ratio, centred);
    if (const QPixmap *found = pictures().object(key))
        return *found;
    const QFontMetricsF metrics(font);
    const QString shown = TextBounds::elided(metrics, text, size.width());
    QStaticText line(shown);
    line.setTextFormat(Qt::PlainText);
    line.prepare(QTransform(), font);
    // Centred by what shows: a cut text fills the width rather than starting left of it.
    const QPointF at(centred ? (size.width() - advance(shown, font)) / 2 : 0,
                     (size.height() - metrics.height()) / 2);
    // A glyph may reach a little past the advance; never past the size.
    const int width = std::min(size.width(), int(std::ceil(at.x() + line.size().width())) + 2);
    QPixmap drawn;
    if (width > 0 && size.height() > 0) {
        drawn = QPixmap(QSizeF(QSizeF(width, size.height()) * ratio).toSize());
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawStaticText(at, line);
    }
    const qsizetype kilobytes = qsizetype(drawn.width()) * drawn.height() * 4 / 1024;
    pictures().insert(key, new QPixmap(drawn), std::max<qsizetype>(1, kilobytes));
    return drawn;
}
