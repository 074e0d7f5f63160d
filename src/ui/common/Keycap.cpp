#include "ui/common/Keycap.h"

#include "ui/common/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <cmath>

namespace {

struct PreparedLabel {
    QStaticText text;
    qreal advance = 0;
};

// Key labels measured and shaped once for the process: the rows show the same few ("Ctrl+1" to "Ctrl+9"),
// and every change of the list hands them from row to row.
PreparedLabel prepared(const QString &label, const QFont &font) {
    static QHash<std::pair<QString, QFont>, PreparedLabel> labels;
    const std::pair key(label, font);
    if (const auto found = labels.constFind(key); found != labels.constEnd())
        return *found;
    // A language or scale change brings a new handful; the old ones are not shown again soon.
    if (labels.size() >= 64)
        labels.clear();
    PreparedLabel entry;
    entry.text.setText(label);
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.prepare(QTransform(), font);
    entry.advance = QFontMetricsF(font).horizontalAdvance(label);
    labels.insert(key, entry);
    return entry;
}

} // namespace

Keycap::Keycap(const QString &label, qreal fontSize, QWidget *parent)
    : QWidget(parent), m_label(label), m_fontSize(fontSize) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(Theme::font(fontSize, QFont::Medium, true));
    setAccessibleName(label);
}

void Keycap::setLabel(const QString &label) {
    if (m_label == label)
        return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Keycap::setFontSize(qreal size) {
    m_fontSize = size;
    setFont(Theme::font(size, QFont::Medium, true));
    updateGeometry();
}

QSize Keycap::sizeHint() const {
    const QFontMetricsF metrics(font());
    const qreal width = std::max(prepared(m_label, font()).advance + 2 * horizontalPadding, m_fontSize + 8);
    const qreal height = std::max(metrics.height(), m_fontSize + 6);
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void Keycap::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    RoundedTile::paint(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                       {cornerRadius, Theme::subtleFillColor(palette()), Theme::hairlineStrokeColor(palette()), 1});
    painter.setPen(Theme::foreground(palette(), Theme::Foreground::secondary));
    // Centred as a text drawn into the whole key would be: by its advance, on the font's line box.
    const PreparedLabel label = prepared(m_label, font());
    const QPointF at((width() - label.advance) / 2, (height() - QFontMetricsF(font()).height()) / 2);
    painter.drawStaticText(at, label.text);
}
