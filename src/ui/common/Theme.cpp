/*
 * Turns style and colour names into concrete fonts and QColors. Text colours and fills come down
 * to primaryColor(), which fades the palette's window text, while named colours pick a light or
 * dark variant through isDark(). A ThemeColor stores just the choice, and resolve() passes it to
 * the matching Theme function with the palette given at that moment. Nothing here caches a result,
 * so a new palette takes effect at the next call.
 */
#include "ui/common/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <cmath>

namespace Theme {

qreal pointSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return 10;
    }
    return 13;
}

QFont font(TextStyle style) {
    // The table's numbers go in as pixel sizes. Headline and body are both 13, so weight alone
    // tells them apart.
    return font(pointSize(style), style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont font(qreal pixelSize, QFont::Weight weight, bool monospaced) {
    QFont result = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    // Rounded first, then held to at least 1, since Qt rejects a pixel size of zero or less: 12.5
    // becomes 13, and 0.3 rounds to 0 and becomes 1.
    result.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    result.setWeight(weight);
    return result;
}

QColor foreground(const QPalette &palette, Foreground level) {
    switch (level) {
    case Foreground::primary:
        return palette.color(QPalette::WindowText);
    case Foreground::secondary:
        return primaryColor(palette, 0.62);
    case Foreground::tertiary:
        return primaryColor(palette, 0.38);
    }
    return palette.color(QPalette::WindowText);
}

// The colour is taken from `from` because the widget's own window text may already be faded:
// fading it again would give 0.62 * 0.62, about 0.38, the tertiary level. The widget's other
// palette roles stay as they are.
void tintSecondary(QWidget *widget, const QPalette &from) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, foreground(from, Foreground::secondary));
    widget->setPalette(palette);
}

QColor primaryColor(const QPalette &palette, qreal opacity) {
    QColor color = palette.color(QPalette::WindowText);
    // Scales the alpha the palette colour already has instead of replacing it: a text colour at
    // 0.5 faded by 0.62 ends at 0.31.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor subtleFillColor(const QPalette &palette) {
    return primaryColor(palette, subtleFillOpacity);
}

QColor selectionFillColor(const QPalette &palette) {
    return primaryColor(palette, selectionFillOpacity);
}

QColor hairlineStrokeColor(const QPalette &palette) {
    return primaryColor(palette, hairlineStrokeOpacity);
}

QColor accentColor(const QPalette &palette) {
    return palette.color(QPalette::Highlight);
}

QColor windowBackground(const QPalette &palette) {
    return palette.color(QPalette::Window);
}

// Judged by contrast, not by a fixed threshold: the palette is dark when its window is darker than
// its text. Equal lightness counts as light.
bool isDark(const QPalette &palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor namedColor(NamedColor color, const QPalette &palette) {
    struct Pair {
        QRgb light;
        QRgb dark;
    };
    // Indexed by the value of NamedColor, so the rows must keep that enum's order, red first and
    // gray last.
    static constexpr Pair table[] = {
        {qRgb(255, 59, 48), qRgb(255, 69, 58)},     {qRgb(255, 149, 0), qRgb(255, 159, 10)},
        {qRgb(230, 184, 0), qRgb(255, 214, 10)},    {qRgb(40, 167, 69), qRgb(48, 209, 88)},
        {qRgb(36, 160, 184), qRgb(64, 200, 224)},   {qRgb(0, 122, 255), qRgb(10, 132, 255)},
        {qRgb(175, 82, 222), qRgb(191, 90, 242)},   {qRgb(255, 45, 85), qRgb(255, 55, 95)},
        {qRgb(142, 142, 147), qRgb(152, 152, 157)},
    };
    const Pair &pair = table[static_cast<int>(color)];
    return QColor::fromRgb(isDark(palette) ? pair.dark : pair.light);
}

QColor tagColor(CommandColorTag tag, const QPalette &palette) {
    return ThemeColor::tag(tag).resolve(palette);
}

} // namespace Theme

ThemeColor ThemeColor::named(Theme::NamedColor color) {
    ThemeColor result;
    result.m_kind = Kind::named;
    result.m_named = color;
    return result;
}

ThemeColor ThemeColor::tag(CommandColorTag tag) {
    // Indexed by the tag's numeric value: 0 gives blue, 7 gives gray. A new or reordered
    // CommandColorTag needs the matching change here.
    static constexpr Theme::NamedColor byTag[] = {Theme::NamedColor::blue,   Theme::NamedColor::green,
                                                  Theme::NamedColor::orange, Theme::NamedColor::red,
                                                  Theme::NamedColor::purple, Theme::NamedColor::teal,
                                                  Theme::NamedColor::pink,   Theme::NamedColor::gray};
    return named(byTag[static_cast<int>(tag)]);
}

ThemeColor ThemeColor::accent() {
    ThemeColor result;
    result.m_kind = Kind::accent;
    return result;
}

ThemeColor ThemeColor::white() {
    ThemeColor result;
    result.m_kind = Kind::white;
    return result;
}

ThemeColor ThemeColor::fixed(const QColor &color) {
    ThemeColor result;
    result.m_kind = Kind::fixed;
    result.m_fixed = color;
    return result;
}

// White and fixed colours ignore the palette; the other kinds follow it.
QColor ThemeColor::resolve(const QPalette &palette) const {
    switch (m_kind) {
    case Kind::foreground:
        return Theme::foreground(palette, m_foreground);
    case Kind::named:
        return Theme::namedColor(m_named, palette);
    case Kind::accent:
        return Theme::accentColor(palette);
    case Kind::white:
        return Qt::white;
    case Kind::fixed:
        return m_fixed;
    }
    return Theme::foreground(palette, Theme::Foreground::primary);
}
