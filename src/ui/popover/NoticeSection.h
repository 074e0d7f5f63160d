#pragma once

#include "core/model/ModelEnums.h"
#include "ui/common/Theme.h"

#include <QWidget>

class HoverButton;
class QHBoxLayout;
class QLabel;
class SymbolView;

// The look shared by the popover's notices and error banners: a full-width row on a faint fill with a
// divider along its top, 16 in from the left, 12 from the right, 8 above and below.
class NoticeSection : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal fillOpacity = 0.03;
    static constexpr int rowSpacing = 12;

    explicit NoticeSection(QWidget *parent = nullptr);

    // The row the section's pieces go in, left to right.
    QHBoxLayout *row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};

// The small pieces every notice is made of.
namespace NoticePieces {

// A leading symbol in the notice icon size, in a slot of the icon frame's width.
SymbolView *bannerIcon(const QString &symbol, const ThemeColor &color, UIScale scale, QWidget *parent);
// The 20-pixel close button with its "xmark".
HoverButton *dismissButton(UIScale scale, QWidget *parent);
// A 20-pixel icon button such as the copy buttons.
HoverButton *smallIconButton(const QString &symbol, UIScale scale, QWidget *parent);
// Give the pieces above the sizes of another scale, and the close button its name in the language in force.
void restyleBannerIcon(SymbolView *icon, UIScale scale);
void restyleSmallIconButton(HoverButton *button, UIScale scale);
void restyleDismissButton(HoverButton *button, UIScale scale);
// More lines than any notice shows on a screen: a text that would wrap beyond is cut there.
inline constexpr int wrapLineLimit = 40;
// Plain text (never markup), wrapped to the width it gets; never cut vertically unless `maxLines` is set,
// and never beyond wrapLineLimit lines.
QLabel *textLabel(const QString &text, const QFont &font, const ThemeColor &color, QWidget *parent,
                  int maxLines = 0);
// One line, cut at its end when it does not fit.
QLabel *singleLineLabel(const QString &text, const QFont &font, const ThemeColor &color, QWidget *parent);
// Gives a label made by textLabel or singleLineLabel another text, font and colour, wrapped or cut at the
// width it has. The colour is resolved against `from`, the palette of the notice holding the label: the
// label's own keeps the colour it was given before.
void restyle(QLabel *label, const QString &text, const QFont &font, const ThemeColor &color,
             const QPalette &from);
// A column of lines 2 apart, aligned to the leading edge.
QWidget *textColumn(const QList<QWidget *> &lines, QWidget *parent);
// The least space between a notice's text, which takes what is left of the row, and its buttons.
void addSpacer(QHBoxLayout *row);

} // namespace NoticePieces
