/*
 * Draws a row's status slot in one of three modes. `show` stores what to draw and schedules a
 * repaint, `setMetrics` fixes the sizes, and `paintEvent` reads both. The running mode is left to
 * a child spinner, which `show` makes visible or hides; the other two are painted here.
 */
#include "ui/popover/list/RowStatusView.h"

#include "ui/common/Spinner.h"
#include "ui/common/Symbols.h"
#include "ui/common/Theme.h"

#include <QPainter>

namespace {

constexpr qreal tileCornerRadius = 6;
constexpr qreal tagTileOpacity = 0.14;
// The small control size of the framework's indeterminate indicator.
constexpr qreal spinnerSide = 16;

} // namespace

RowStatusView::RowStatusView(QWidget *parent) : QWidget(parent), m_spinner(new Spinner(spinnerSide, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->hide();
}

void RowStatusView::show(Mode mode, const QString &symbol, std::optional<CommandColorTag> tag) {
    // An unchanged call costs nothing, which matters for a row refreshed often; spinner visibility
    // depends on the mode alone, so it is still right.
    if (m_mode == mode && m_symbol == symbol && m_tag == tag)
        return;
    m_mode = mode;
    m_symbol = symbol;
    m_tag = tag;
    m_spinner->setVisible(mode == Mode::running);
    update();
}

void RowStatusView::setMetrics(qreal frameSize, qreal iconFontSize, qreal statusMarkFontSize) {
    m_frameSize = frameSize;
    m_iconFontSize = iconFontSize;
    m_statusMarkFontSize = statusMarkFontSize;
    // The slot is a whole number of pixels wide, rounded as in `sizeHint`, so the two agree.
    const int side = qRound(frameSize);
    setFixedSize(side, side);
    const QSize spinner = m_spinner->sizeHint();
    // The spinner is in no layout, so it is centred by hand: a hint of 16 in a slot of 30 starts
    // at 7. It has no proper place until this has run.
    m_spinner->setGeometry(
        QRect(QPoint((side - spinner.width()) / 2, (side - spinner.height()) / 2), spinner));
    update();
}

QSize RowStatusView::sizeHint() const {
    const int side = qRound(m_frameSize);
    return {side, side};
}

void RowStatusView::paintEvent(QPaintEvent *) {
    if (m_mode == Mode::running)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const auto glyph = [&frame](qreal side) {
        QRectF area(QPointF(0, 0), QSizeF(side, side));
        area.moveCenter(frame.center());
        return area;
    };
    if (m_mode == Mode::succeeded) {
        Symbols::paint(painter, glyph(m_statusMarkFontSize), QStringLiteral("checkmark.circle.fill"),
                       Theme::namedColor(Theme::NamedColor::green, palette()));
        return;
    }
    QColor tile = Theme::subtleFillColor(palette());
    QColor foreground = Theme::foreground(palette(), Theme::Foreground::secondary);
    if (m_tag) {
        foreground = Theme::tagColor(*m_tag, palette());
        // The tile is a copy, so lowering its alpha leaves the symbol itself at the tag's full
        // colour.
        tile = foreground;
        tile.setAlphaF(tagTileOpacity);
    }
    RoundedTile::paint(painter, frame, {tileCornerRadius, tile, QColor(), 0});
    // A stored name the set lacks shows the set's generic symbol, never the terminal's symbol in its place.
    Symbols::paint(painter, glyph(m_iconFontSize), m_symbol, foreground);
}
