#pragma once

#include "ui/common/Theme.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// The project's own monochrome symbols, looked up by the names the command tree and the views use
// ("terminal", "bolt.fill"). Every symbol is drawn in the colour it is painted with. A name the set does not
// hold is drawn as one generic symbol, so a stored icon name from elsewhere never leaves a hole.
namespace Symbols {

inline constexpr auto genericName = "questionmark.square.dashed";
// The tray's symbol; the application icon proper is appIcon().
inline constexpr auto statusItemName = "terminal.fill";

bool has(const QString &name);
// The names the set holds, sorted.
QStringList names();
// Paints the symbol fitted into `rect`, keeping its square shape, in `color`.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol at `side` device-independent pixels, in `color`, for a screen of `devicePixelRatio`.
QPixmap pixmap(const QString &name, qreal side, const QColor &color, qreal devicePixelRatio = 1.0);
// An icon tinted with `color`, sharp at any size.
QIcon icon(const QString &name, const QColor &color);
// The symbol in `color` inside an `outline` of about a sixteenth of its size, drawn at the common tray
// sizes: a light symbol outlined in a dark colour reads on dark and light backgrounds alike.
QIcon outlinedIcon(const QString &name, const QColor &color, const QColor &outline);
// The full-colour application icon, for the popover's header and the windows.
QIcon appIcon();
QString appIconResource();

} // namespace Symbols

// A symbol as a widget: a square slot of `slotWidth` (or the glyph size) with the glyph centred, painted in a
// colour resolved at paint time. Used for banner icons, badges and labels.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    explicit SymbolView(const QString &name, qreal glyphSize,
                        const ThemeColor &color = ThemeColor::secondary(), QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    ThemeColor color() const { return m_color; }
    void setColor(const ThemeColor &color);
    void setGlyphSize(qreal size);
    // A fixed width for the slot; 0 makes it as wide as the glyph.
    void setSlotWidth(qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_glyphSize;
    ThemeColor m_color;
    qreal m_slotWidth = 0;
};
