#pragma once

#include "core/model/ModelEnums.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// Fonts and colours shared by the popover, the editor and the settings window. Colours are resolved from
// the palette when they are painted, so a switch between a light and a dark desktop redraws correctly.
namespace Theme {

// The text styles that are named without a size; one table for every window.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};
qreal pointSize(TextStyle style);
QFont font(TextStyle style);
// The application font at `pixelSize` (rounded to whole pixels), or the system's fixed-width font.
QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, bool monospaced = false);

// The hierarchical text colours: the palette's window text at falling opacity.
enum class Foreground { primary, secondary, tertiary };
QColor foreground(const QPalette &palette, Foreground level);
// Gives `widget`'s text the secondary colour of `from`, the palette of the part that holds it: that part
// hears of a new palette before the widgets inside it, so it calls this again then.
void tintSecondary(QWidget *widget, const QPalette &from);

// The primary colour at a fixed opacity, and the three fills made from it.
QColor primaryColor(const QPalette &palette, qreal opacity);
constexpr qreal subtleFillOpacity = 0.06;
constexpr qreal selectionFillOpacity = 0.09;
constexpr qreal hairlineStrokeOpacity = 0.1;
QColor subtleFillColor(const QPalette &palette);
QColor selectionFillColor(const QPalette &palette);
QColor hairlineStrokeColor(const QPalette &palette);
QColor accentColor(const QPalette &palette);
QColor windowBackground(const QPalette &palette);
bool isDark(const QPalette &palette);

// The named system colours, each with a light and a dark variant.
enum class NamedColor { red, orange, yellow, green, teal, blue, purple, pink, gray };
QColor namedColor(NamedColor color, const QPalette &palette);
QColor tagColor(CommandColorTag tag, const QPalette &palette);

} // namespace Theme

// A colour as the interface names it (secondary, red, the accent), turned into a QColor only when painted.
class ThemeColor {
public:
    enum class Kind { foreground, named, accent, white, fixed };

    static ThemeColor primary() { return ThemeColor(Theme::Foreground::primary); }
    static ThemeColor secondary() { return ThemeColor(Theme::Foreground::secondary); }
    static ThemeColor tertiary() { return ThemeColor(Theme::Foreground::tertiary); }
    static ThemeColor named(Theme::NamedColor color);
    static ThemeColor tag(CommandColorTag tag);
    static ThemeColor accent();
    static ThemeColor white();
    static ThemeColor fixed(const QColor &color);

    ThemeColor() : ThemeColor(Theme::Foreground::primary) {}
    explicit ThemeColor(Theme::Foreground level) : m_kind(Kind::foreground), m_foreground(level) {}

    QColor resolve(const QPalette &palette) const;
    friend bool operator==(const ThemeColor &, const ThemeColor &) = default;

private:
    Kind m_kind;
    Theme::Foreground m_foreground = Theme::Foreground::primary;
    Theme::NamedColor m_named = Theme::NamedColor::gray;
    QColor m_fixed;
};
